#pragma once

#include "app/dialog_table.h"
#include "support/quiet_screen.h"
#include "app/main_window.h"
#include "common/navigation/navigation.h"
#include "app/route_table.h"
#include "common/dialogs/dialog_layer.h"
#include "common/overlay/overlay.h"
#include "support/standin_fixture.h"
#include "support/test_environment.h"

#include <QCoreApplication>
#include <QTest>

#include <memory>

// The real main window over the stand-in back-end, with the route and dialog tables installed,
// on the quiet screen (the home screen would authorise first). Keep it alive for the whole test.
class StandinWindowFixture
{
    Q_DISABLE_COPY_MOVE(StandinWindowFixture)

public:
    StandinWindowFixture() = default;

    ~StandinWindowFixture()
    {
        closeAllDialogs();
        dismissOverlay();
        m_window.reset();
        // Let the waits that the closed window completed run to their end while the service
        // still answers.
        flushDeferredDeletes();
    }

    // Starts the service, then shows the window; false when either fails.
    [[nodiscard]] bool start()
    {
        if (!m_standin.start())
            return false;
        installRouteTable();
        QuietScreen::install();
        installDialogTable();
        m_window = std::make_unique<MainWindow>();
        m_window->show();
        if (!QTest::qWaitForWindowExposed(m_window.get()))
            return false;
        resetToRoute(QuietScreen::route);
        return true;
    }

    MainWindow *window() { return m_window.get(); }
    StandinService &service() { return m_standin.service(); }

private:
    StandinFixture m_standin;
    std::unique_ptr<MainWindow> m_window;
};
