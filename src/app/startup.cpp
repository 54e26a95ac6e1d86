#include "app/startup.h"

#include "base/app_globals.h"
#include "base/backend_process.h"
#include "app/dialog_table.h"
#include "app/first_paint_probe.h"
#include "app/font_preload.h"
#include "app/main_window.h"
#include "common/navigation/navigation.h"
#include "app/route_table.h"
#include "base/settings_store.h"
#include "common/style/app_style.h"
#include "common/overlay/overlay.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QPointer>
#include <QTranslator>

namespace {

// Settings first, then the first screen, then the back-end (not waited for).
QCoro::Task<> startClient(QPointer<MainWindow> window)
{
    co_await loadPreferences();
    if (!window)
        co_return;
    // Until the back-end start has made sure of its back-end, the first screen's requests are not
    // sent: they come back as the transport failure, which the screen retries.
    globals().backendTrust = BackendTrust::Checking;
    buildRootApp(*window);
    startBackend();
}

} // namespace

bool installQtTranslations(QApplication &app)
{
    const QLocale chinese(QLocale::Chinese, QLocale::China);
    QLocale::setDefault(chinese);
    auto *translator = new QTranslator(&app);
    if (!translator->load(chinese, QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}

void configureLoadingOverlay()
{
    setOverlayStyle(OverlayStyle{45, 10});
}

QCoro::Task<> loadPreferences()
{
    if (!globals().settings)
        globals().useSettings(new SettingsStore(SettingsStore::defaultFolder(), QCoreApplication::instance()));
    co_return;
}

void buildRootApp(MainWindow &)
{
    // The first screen lays out text at once.
    FontPreload::awaitRunning();
    installRouteTable();
    installDialogTable();
    resetToRoute(RouteRegistry::homeRoute);
}

int runClient(QApplication &app)
{
    installQtTranslations(app);
    applyAppStyle(app);

    MainWindow window;
    FirstPaintProbe::installFromEnvironment(QStringLiteral("homePage"));
    window.waitUntilReadyToShow();
    configureLoadingOverlay();
    startClient(&window);
    return app.exec();
}
