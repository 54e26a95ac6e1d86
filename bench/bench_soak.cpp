// Memory over a working day, shortened: the websites screen with 10,000 websites, 50 of them
// running a task whose message changes every second, left alone while its refresh runs. After
// a warm-up, the growth over 1,000 refresh ticks of the client's resident memory and, apart, of
// the stand-in back-end's, which runs as a process of its own (brvhost). The client runs here
// in this process through its own start-up steps and signs in as a person would.
//
// The screen's own timer ticks once a second; the benchmark runs the same refresh (the screen's
// refreshWebsiteList) every --interval-ms (100) so that 1,000 ticks take minutes, not a quarter
// of an hour. The task messages still change once a second. Prints the figures.
#include "account/sign_in.h"
#include "account/startup_checks.h"
#include "app/main_window.h"
#include "app/startup.h"
#include "bench_figures.h"
#include "bench_process.h"
#include "common/style/app_style.h"
#include "common/navigation/navigation.h"
#include "common/navigation/route_registry.h"
#include "sites/ui/websites_page.h"
#include "sites/website_list_model.h"

#include <QApplication>
#include <QCoroTask>
#include <QCoroTimer>
#include <QElapsedTimer>
#include <QPointer>
#include <QProcess>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <vector>

using namespace std::chrono_literals;

namespace {

constexpr int kWebsites = 10000;
constexpr int kWithTasks = 50;
// A reading after each of this many ticks.
constexpr int kReadingEvery = 100;
// How long a start-up step may take on a busy machine before the run gives up (the smoke test's
// own limit is 300 s).
constexpr qint64 kWaitBoundMs = 200 * 1000;

struct Plan
{
    int warmUp = 300;
    int ticks = 1000;
    std::chrono::milliseconds interval = 100ms;
};

struct Reading
{
    double client = 0;
    double clientAnonymous = 0;
    double standin = 0;
    double standinAnonymous = 0;
};

Reading read(qint64 standinPid)
{
    return Reading{BenchFigures::residentKiB(), BenchFigures::residentKiB(0, "RssAnon:"),
                   BenchFigures::residentKiB(standinPid), BenchFigures::residentKiB(standinPid, "RssAnon:")};
}

// Runs ticks refresh ticks of the screen, one every interval; false when the screen went.
QCoro::Task<bool> runTicks(QPointer<WebsitesPage> page, int ticks, std::chrono::milliseconds interval)
{
    for (int i = 0; i < ticks; ++i) {
        co_await QCoro::sleepFor(interval);
        if (!page)
            co_return false;
        co_await page->refreshWebsiteList();
    }
    co_return true;
}

void printSeries(const char *what, const std::vector<Reading> &series, double Reading::*field)
{
    std::printf("  %-34s", what);
    for (const Reading &reading : series)
        std::printf(" %.0f", reading.*field);
    std::printf("\n");
}

QCoro::Task<> measure(QPointer<MainWindow> window, Plan plan, qint64 standinPid, int *exitCode)
{
    co_await loadPreferences();
    if (!window)
        co_return;
    buildRootApp(*window);
    const bool atLogin = co_await BenchProcess::waitForLoginScreen();
    if (!window || !atLogin) {
        QCoreApplication::exit(1);
        co_return;
    }
    const SignInResult signedIn = co_await signIn(QStringLiteral("admin"), QStringLiteral("admin123"));
    if (signedIn.step != SignInStep::SignedIn) {
        std::fprintf(stderr, "sign-in failed: %s\n", qPrintable(signedIn.message));
        QCoreApplication::exit(1);
        co_return;
    }
    acceptUsageAgreement();
    resetToRoute(QStringLiteral("/site/web"));
    // Its first request has the stand-in generate and save its 10,000 websites: seconds.
    QPointer<WebsitesPage> page;
    QElapsedTimer waited;
    waited.start();
    while (window && !(page && page->isRefreshRunning()) && waited.elapsed() < kWaitBoundMs) {
        co_await QCoro::sleepFor(25ms);
        page = qobject_cast<WebsitesPage *>(currentScreen());
    }
    if (!page || !page->isRefreshRunning()) {
        std::fprintf(stderr, "the websites screen did not start its refresh\n");
        QCoreApplication::exit(1);
        co_return;
    }

    QElapsedTimer clock;
    clock.start();
    const bool warmedUp = co_await runTicks(page, plan.warmUp, plan.interval);
    if (!warmedUp) {
        QCoreApplication::exit(1);
        co_return;
    }
    const double warmUpSeconds = double(clock.elapsed()) / 1000;
    std::vector<Reading> series{read(standinPid)};
    clock.restart();
    for (int done = 0; done < plan.ticks;) {
        const int now = std::min(kReadingEvery, plan.ticks - done);
        const bool ticked = co_await runTicks(page, now, plan.interval);
        if (!ticked) {
            QCoreApplication::exit(1);
            co_return;
        }
        done += now;
        series.push_back(read(standinPid));
    }
    const double seconds = double(clock.elapsed()) / 1000;
    const Reading &first = series.front();
    const Reading &last = series.back();

    std::printf("the websites screen with %lld of %lld websites listed, %d running a task, offscreen\n",
                qint64(page->model()->rowCount()), qint64(page->model()->total()), kWithTasks);
    std::printf("  warm-up %d ticks in %.0f s, then %d ticks in %.0f s (one every %lld ms; the screen's "
                "own tick runs too)\n",
                plan.warmUp, warmUpSeconds, plan.ticks, seconds, qint64(plan.interval.count()));
    std::printf("  resident memory (KiB) after the warm-up and after each %d ticks:\n", kReadingEvery);
    printSeries("client", series, &Reading::client);
    printSeries("client, anonymous", series, &Reading::clientAnonymous);
    printSeries("stand-in (brvhost)", series, &Reading::standin);
    printSeries("stand-in, anonymous", series, &Reading::standinAnonymous);
    std::printf("  growth over %d ticks: client %.0f KiB (anonymous %.0f), stand-in %.0f KiB (anonymous %.0f)\n",
                plan.ticks, last.client - first.client, last.clientAnonymous - first.clientAnonymous,
                last.standin - first.standin, last.standinAnonymous - first.standinAnonymous);
    // No growth: what the ticks add stays within allocator noise, 1% of the resident size. Held
    // to it is the anonymous part (heap, stacks): the pages mapped from files (libraries, fonts)
    // come and go with the system's page cache, so on a busy machine the whole figure shrinks.
    const QString ticks = QStringLiteral(" growth, %1 ticks").arg(plan.ticks);
    BenchFigures::below(qPrintable(QStringLiteral("client anonymous") + ticks),
                        last.clientAnonymous - first.clientAnonymous, first.client / 100, "KiB");
    BenchFigures::below(qPrintable(QStringLiteral("stand-in anonymous") + ticks),
                        last.standinAnonymous - first.standinAnonymous, first.standin / 100, "KiB");
    *exitCode = 0;
    QCoreApplication::quit();
}

int option(const QStringList &arguments, const QString &name, int fallback)
{
    const qsizetype at = arguments.indexOf(name);
    bool ok = false;
    const int value = at >= 0 ? arguments.value(at + 1).toInt(&ok) : 0;
    return ok && value >= 0 ? value : fallback;
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir scratch;
    QApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    Plan plan;
    if (arguments.contains(QStringLiteral("--quick"))) {
        plan.warmUp = 5;
        plan.ticks = 20;
    }
    plan.warmUp = option(arguments, QStringLiteral("--warm-up"), plan.warmUp);
    plan.ticks = std::max(1, option(arguments, QStringLiteral("--ticks"), plan.ticks));
    plan.interval = std::chrono::milliseconds(option(arguments, QStringLiteral("--interval-ms"), 100));

    const quint16 port = BenchProcess::freePort();
    qputenv("BRIVELLO_BACKEND_PORT", QByteArray::number(port));
    qputenv("BRIVELLO_SETTINGS_DIR", scratch.filePath(QStringLiteral("settings")).toUtf8());
    // Measured against the stand-in alone: the cards fetch no badges from the internet.
    qputenv("BRIVELLO_BADGE_HOST", "");
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("BRIVELLO_STANDIN_DIR"), scratch.filePath(QStringLiteral("standin")));
    environment.insert(QStringLiteral("BRIVELLO_STANDIN_SITES"), QString::number(kWebsites));
    environment.insert(QStringLiteral("BRIVELLO_STANDIN_SITE_TASKS"), QString::number(kWithTasks));

    QProcess backend;
    if (!BenchProcess::startBackend(backend, environment, port))
        return 1;

    int exitCode = 1;
    {
        // The steps of the client's start-up but the back-end's, which runs apart.
        installQtTranslations(app);
        applyAppStyle(app);
        MainWindow window;
        window.waitUntilReadyToShow();
        configureLoadingOverlay();
        measure(&window, plan, backend.processId(), &exitCode);
        app.exec();
    }
    backend.terminate();
    backend.waitForFinished(5000);
    return exitCode;
}
