// How the websites screen holds up with 10,000 websites: the stand-in (on a thread of its own)
// seeded with 10,000 websites, 50 of them running a task whose message changes every second;
// the screen at 1024 x 750 pages (by scrolling to the end) until every website is listed, then runs 120 refresh ticks
// and one scroll over the whole list. Each step ends when the window has painted what the step
// changed, as it does on screen. The baseline, measured in the same run: a repaint of the same
// cards with nothing changed. With --quick a tenth of the websites, ticks and scroll (the smoke
// run). With SCREENSHOT_DIR set, pictures of the window at the top of the list and after the
// scroll go there. Prints the figures; run by hand.
#include "base/app_globals.h"
#include "support/quiet_screen.h"
#include "base/backend_link.h"
#include "app/dialog_table.h"
#include "app/main_window.h"
#include "common/navigation/navigation.h"
#include "app/route_table.h"
#include "bench_figures.h"
#include "bench_window.h"
#include "seeded_standin.h"
#include "sites/ui/websites_page.h"
#include "sites/website_list_model.h"
#include "support/test_environment.h"

#include <QApplication>
#include <QCoroTask>
#include <QElapsedTimer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// How long a step may take on a busy machine before the run gives up: the screen's first page
// and each next one come back in well under a second on a quiet machine.
constexpr int kWaitBoundMs = 120 * 1000;
// Targets on the slower machine of those measured (the minimal window paints in 23 ms there);
// --targets TICK,SCROLL sets others (4,5.5 on a machine where the list runs 2.5x faster).
constexpr double kTickTargetMs = 10;
constexpr double kScrollP95TargetMs = 16;

void print(const char *what, const std::vector<double> &times)
{
    std::printf("%-40s %6zu  median %.3f ms  p95 %.3f ms  max %.3f ms\n", what, times.size(),
                BenchFigures::median(times), BenchFigures::percentile(times, 95),
                BenchFigures::percentile(times, 100));
}

double residentMb()
{
    return BenchFigures::residentKiB() / 1024.0;
}
} // namespace

int main(int argc, char *argv[])
{
    bool quick = false;
    double tickTargetMs = kTickTargetMs;
    double scrollTargetMs = kScrollP95TargetMs;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--quick") == 0) {
            quick = true;
        } else if (std::strcmp(argv[i], "--targets") == 0 && i + 1 < argc) {
            const QList<QByteArray> targets = QByteArray(argv[++i]).split(',');
            tickTargetMs = targets.value(0).toDouble();
            scrollTargetMs = targets.value(1).toDouble();
        } else {
            std::fprintf(stderr, "usage: %s [--quick] [--targets TICK_MS,SCROLL_P95_MS]\n", argv[0]);
            return 1;
        }
    }
    const int websites = quick ? 1000 : 10000;
    const int withTasks = quick ? 10 : 50;
    const int ticks = quick ? 12 : 120;
    const int repaints = quick ? 20 : 200;
    // Measured against the stand-in alone: the cards fetch no badges from the internet.
    qputenv("BRIVELLO_BADGE_HOST", "");
    QApplication app(argc, argv);
    TestEnvironment environment;
    environment.openSettings();
    QTemporaryDir data;

    const SeededStandin standin(data.path(), websites, withTasks);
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
    if (!BenchWindow::waitFor([&] { return (page = qobject_cast<WebsitesPage *>(currentScreen())) != nullptr; }, kWaitBoundMs))
        return 1;
    if (!BenchWindow::waitFor([&] { return page->isRefreshRunning(); }, kWaitBoundMs))
        return 1;
    WebsiteListModel *model = page->model();

    // Paging: the cost of one append, from the reply to the end of its repaint.
    QElapsedTimer step;
    QObject::connect(model, &QAbstractItemModel::rowsAboutToBeInserted, &app, [&] {
        if (!step.isValid())
            step.start();
    });
    std::vector<double> appendsAt100;
    std::vector<double> appendsAtEnd;
    QScrollBar *bar = page->list()->verticalScrollBar();
    // Connected after the screen's own handler: the rows are placed when it runs.
    QMetaObject::Connection appended = QObject::connect(model, &QAbstractItemModel::rowsInserted, &app, [&] {
        const int listed = model->rowCount();
        BenchWindow::paintPending();
        const double ms = BenchWindow::elapsedMs(step);
        if (listed <= 120)
            appendsAt100.push_back(ms);
        if (listed >= websites - 400)
            appendsAtEnd.push_back(ms);
    });
    while (model->rowCount() < model->total()) {
        const int before = model->rowCount();
        step.invalidate();
        // Scrolling to the end asks for the next page.
        bar->setValue(bar->maximum());
        if (!BenchWindow::waitFor([&] { return model->rowCount() > before; }, kWaitBoundMs))
            break;
    }
    QObject::disconnect(appended);
    std::printf("listed %d of %lld websites, %lld cards alive\n", model->rowCount(), model->total(),
                qint64(page->cards().size()));
    print("page append near 100 listed", appendsAt100);
    print(quick ? "page append near 1,000 listed" : "page append near 10,000 listed", appendsAtEnd);

    // Refresh ticks: from the first change a reply makes to the end of its repaint.
    bar->setValue(0);
    BenchWindow::paintPending();
    const double memoryBefore = residentMb();
    std::vector<double> tickTimes;
    const auto startStep = [&] {
        if (!step.isValid())
            step.start();
    };
    QObject::connect(model, &QAbstractItemModel::dataChanged, &app, startStep);
    QObject::connect(model, &QAbstractItemModel::rowsInserted, &app, startStep);
    for (int i = 0; i < ticks; ++i) {
        BenchWindow::wait(1000 / 4);
        step.invalidate();
        QCoro::waitFor(page->refreshWebsiteList());
        BenchWindow::paintPending();
        if (step.isValid())
            tickTimes.push_back(BenchWindow::elapsedMs(step));
    }
    print("refresh tick, reply to repaint", tickTimes);
    const double memoryAfter = residentMb();
    BenchWindow::savePicture(&window, "websites-list-top");

    // The baseline: the same cards painted again with nothing changed.
    std::vector<double> baseline;
    QWidget *cards = page->list()->widget();
    const QRect shownCards = cards->visibleRegion().boundingRect();
    for (int i = 0; i < repaints; ++i) {
        QElapsedTimer timer;
        timer.start();
        cards->repaint(shownCards);
        baseline.push_back(BenchWindow::elapsedMs(timer));
    }
    print("baseline: repaint of the same cards", baseline);

    // One scroll over the whole list (the first tenth with --quick).
    std::vector<double> scrolls;
    const int end = quick ? bar->maximum() / 10 : bar->maximum();
    for (int value = 0; value < end; value += 120) {
        QElapsedTimer timer;
        timer.start();
        bar->setValue(value);
        BenchWindow::paintPending();
        scrolls.push_back(BenchWindow::elapsedMs(timer));
    }
    print("scroll step of 120 px, repaint", scrolls);
    // A step that scrolls by moving what is already painted must leave what a fresh paint shows.
    // Away from the cards with a task, whose spinners turn between two pictures.
    bar->setValue(std::max(0, end - 3 * 120 + 37));
    BenchWindow::paintPending();
    const qint64 differing = BenchWindow::differingPixels(&window);
    BenchWindow::savePicture(&window, "websites-list-scrolled");
    std::printf("after the scroll, pixels differing from a fresh paint: %lld\n", differing);
    std::printf("resident memory %.1f MB before the ticks, %.1f MB after\n", memoryBefore, memoryAfter);

    const double baselineMedian = BenchFigures::median(baseline);
    BenchFigures::below("refresh tick, median", BenchFigures::median(tickTimes),
                                             tickTargetMs, "ms");
    std::printf("%-46s %10.3f ms  baseline %10.3f ms  ratio %.2fx\n", "", BenchFigures::median(tickTimes),
                baselineMedian, baselineMedian > 0 ? BenchFigures::median(tickTimes) / baselineMedian : 0);
    BenchFigures::below("scroll step of 120 px, p95", BenchFigures::percentile(scrolls, 95),
                                               scrollTargetMs, "ms");
    std::printf("%-46s %10.3f ms  baseline %10.3f ms  ratio %.2fx\n", "", BenchFigures::percentile(scrolls, 95),
                baselineMedian, baselineMedian > 0 ? BenchFigures::percentile(scrolls, 95) / baselineMedian : 0);
    std::printf("the screen after scrolling %s a fresh paint\n", differing == 0 ? "matches" : "DIFFERS FROM");

    QCoro::waitFor(requestBackend(Request{{"method", "api.exit"}}));
    // Figures are for reading; a wrong picture is a fault.
    return differing == 0 ? 0 : 1;
}
