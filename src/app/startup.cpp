#include "app/startup.h"

#include "app/app_globals.h"
#include "app/backend_process.h"
#include "app/settings_store.h"
#include "build_config.h"

#include <QApplication>
#include <QCoroTask>
#include <QLabel>
#include <QMainWindow>

int runClient(QApplication &app)
{
    globals().settings = new SettingsStore(SettingsStore::defaultFolder(), &app);

    QMainWindow window;
    window.setWindowTitle(QLatin1String(BuildConfig::appName));
    window.resize(1024, 750);
    window.setMinimumSize(1024, 550);
    window.setCentralWidget(new QLabel(QStringLiteral("Brivello"), &window));
    window.show();

    startBackend();
    return app.exec();
}
