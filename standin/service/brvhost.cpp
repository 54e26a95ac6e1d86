// The executable form of the back-end.
#include "standin_service.h"

#include "build_config.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    bool ok = false;
    const int port = qEnvironmentVariableIntValue("BRIVELLO_BACKEND_PORT", &ok);
    StandinService service(StandinService::defaultDataFolder());
    // The range is checked before the cast, since quint16 would wrap 65537 to 1. An unset
    // variable, text that is no number, 0 or a negative value selects the built-in default port
    // instead.
    if (!service.listen(ok && port > 0 && port < 65536 ? quint16(port) : quint16(BuildConfig::defaultBackendPort))) {
        std::fprintf(stderr, "brvhost: the port is taken\n");
        return 1;
    }
    QObject::connect(&service, &StandinService::exitRequested, &app, &QCoreApplication::quit);
    return app.exec();
}
