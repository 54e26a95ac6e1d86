#include "standin_thread.h"

#include "standin_service.h"

#include <cstdio>

StandinThread::StandinThread(quint16 port, QString dataFolder) : m_port(port), m_dataFolder(std::move(dataFolder))
{
}

void StandinThread::run()
{
    StandinService service(m_dataFolder);
    if (!service.listen(m_port)) {
        std::fprintf(stderr, "brxcore: port %u is taken\n", unsigned(m_port));
        return;
    }
    connect(&service, &StandinService::exitRequested, this, &QThread::quit);
    exec();
}
