// How the websites screen holds up with 10,000 websites: the stand-in (on a thread of its own)
// seeded with 10,000 websites, 50 of them running a task whose message changes every second;
// the screen at 1024 x 750 pages (by scrolling to the end) until every website is listed, then runs 120 refresh ticks
// and one scroll over the whole list. Prints the figures; run by hand.
#include "base/app_globals.h"
#include "support/quiet_screen.h"
#include "base/backend_link.h"
#include "app/dialog_table.h"
#include "app/main_window.h"
#include "common/navigation.h"
#include "app/route_table.h"
#include "seeded_standin.h"
#include "sites/ui/websites_page.h"
#include "sites/website_list_model.h"
#include "support/test_environment.h"

#include <QApplication>
#include <QCoroTask>
#include <QElapsedTimer>
#include <QFile>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {
constexpr int kWebsites = 10000;
constexpr int kWithTasks = 50;
constexpr int kTicks = 120;

double percentile(std::vector<double> times, int percent)
{
    if (times.empty())
        return 0;
    std::sort(times.begin(), times.end());
    return times[std::min(times.size() - 1, times.size() * std::size_t(percent) / 100)];
}

void print(const char *what, const std::vector<double> &times)
{
    std::printf("%-40s %6zu  median %.3f ms  p95 %.3f ms  max %.3f ms\n", what, times.size(), percentile(times, 50),
                percentile(times, 95), percentile(times, 100));
}

double residentMb()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields.at(1).toDouble() * 4096.0 / (1024.0 * 1024.0) : 0;
}

// Lets the posted work run and paints the widget now.
void repaintNow(QWidget *widget)
{
    QCoreApplication::sendPostedEvents();
    widget->repaint();
}
} // namespace

int main(int argc, char *argv[])
{
    // Measured against the stand-in alone: the cards fetch no badges from the internet.
    qputenv("BRIVELLO_BADGE_HOST", "");
    QApplication app(argc, argv);
    TestEnvironment environment;
    environment.openSettings();
    QTemporaryDir data;

    const SeededStandin standin(data.path(), kWebsites, kWithTasks);
    if (standin.port() < 0)
        return 1;
    globals().backendBaseUrl = standin.baseUrl();
    QCoro::waitFor(initBackendSession());

    installRouteTable();
    QuietScreen::install();
    installDialogTable();
    MainWindow window;
    window.resize(1024, 750);
    window.show();
    resetToRoute(QuietScreen::route);
    openRoute(QStringLiteral("/site/web"));
    WebsitesPage *page = nullptr;
    if (!QTest::qWaitFor([&] { return (page = qobject_cast<WebsitesPage *>(currentScreen())) != nullptr; }, 10000))
        return 1;
    if (!QTest::qWaitFor([&] { return page->isRefreshRunning(); }, 10000))
        return 1;
    WebsiteListModel *model = page->model();

    // Paging: the cost of one append, from the reply to the end of its repaint.
    QElapsedTimer step;
    QObject::connect(model, &QAbstractItemModel::rowsAboutToBeInserted, &app, [&] {
        if (!step.isValid())
            step.start();
    });
    std::vector<double> appendsAt100;
    std::vector<double> appendsAt10000;
    QScrollBar *bar = page->list()->verticalScrollBar();
    QWidget *viewport = page->list()->viewport();
    // Connected after the screen's own handler: the rows are placed when it runs.
    QMetaObject::Connection appended = QObject::connect(model, &QAbstractItemModel::rowsInserted, &app, [&] {
        const int listed = model->rowCount();
        QCoreApplication::sendPostedEvents(page);
        viewport->repaint();
        const double ms = double(step.nsecsElapsed()) / 1e6;
        if (listed <= 120)
            appendsAt100.push_back(ms);
        if (listed >= kWebsites - 400)
            appendsAt10000.push_back(ms);
    });
    while (model->rowCount() < model->total()) {
        const int before = model->rowCount();
        step.invalidate();
        // Scrolling to the end asks for the next page.
        bar->setValue(bar->maximum());
        if (!QTest::qWaitFor([&] { return model->rowCount() > before; }, 10000))
            break;
    }
    QObject::disconnect(appended);
    std::printf("listed %d of %lld websites, %lld cards alive\n", model->rowCount(), model->total(),
                qint64(page->cards().size()));
    print("page append near 100 listed", appendsAt100);
    print("page append near 10,000 listed", appendsAt10000);

    // Refresh ticks: from the first change a reply makes to the end of the repaint.
    bar->setValue(0);
    repaintNow(viewport);
    const double memoryBefore = residentMb();
    std::vector<double> ticks;
    const auto startStep = [&] {
        if (!step.isValid())
            step.start();
    };
    QObject::connect(model, &QAbstractItemModel::dataChanged, &app, startStep);
    QObject::connect(model, &QAbstractItemModel::rowsInserted, &app, startStep);
    for (int i = 0; i < kTicks; ++i) {
        QTest::qWait(1000 / 4);
        step.invalidate();
        QCoro::waitFor(page->refreshWebsiteList());
        repaintNow(viewport);
        if (step.isValid())
            ticks.push_back(double(step.nsecsElapsed()) / 1e6);
    }
    print("refresh tick, reply to repaint", ticks);
    const double memoryAfter = residentMb();

    // One scroll over the whole list.
    std::vector<double> scrolls;
    for (int value = 0; value < bar->maximum(); value += 120) {
        QElapsedTimer timer;
        timer.start();
        bar->setValue(value);
        repaintNow(viewport);
        scrolls.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    print("scroll step of 120 px, repaint", scrolls);
    std::printf("resident memory %.1f MB before the ticks, %.1f MB after\n", memoryBefore, memoryAfter);

    QCoro::waitFor(requestBackend(Request{{"method", "api.exit"}}));
    return 0;
}
