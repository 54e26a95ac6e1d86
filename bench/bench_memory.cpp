// Resident memory of the client: idle after start-up, after visiting every route once, and
// over 20 more visits of every route, against a plain Qt Widgets window idle after its first
// paint, offscreen. The client runs here in this process through its own start-up steps; the
// stand-in back-end runs as a process of its own (brvhost), so that its records are not
// counted as the client's. Prints the figures.
#include "account/sign_in.h"
#include "account/startup_checks.h"
#include "base/backend_link.h"
#include "app/main_window.h"
#include "common/navigation/navigation.h"
#include "common/navigation/route_registry.h"
#include "app/startup.h"
#include "bench_figures.h"
#include "bench_process.h"
#include "support/quiet_screen.h"
#include "common/style/app_style.h"
#include "common/pictures/remote_pictures.h"

#include <QApplication>
#include <QCoroTask>
#include <QCoroTimer>
#include <QFile>
#include <QHash>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <chrono>
#include <cstdio>
#include <vector>

using namespace std::chrono_literals;

namespace {

// One with --quick (the smoke run that only checks the program runs to its end).
int kVisits = 20;
// The step of the wait for a screen to settle.
constexpr auto kStep = 15ms;
// The idle time after start-up and after signing in.
constexpr auto kIdle = 1000ms;
// The rest after each tour of the routes, before a reading.
constexpr auto kRest = 250ms;

double minimalWindowKiB(const QProcessEnvironment &environment)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start(QStringLiteral(BRIVELLO_MINIMAL_WINDOW_PATH), {QStringLiteral("--idle-rss")});
    if (!process.waitForFinished(30000))
        return 0;
    const QList<QByteArray> lines = process.readAllStandardOutput().split('\n');
    for (const QByteArray &line : lines) {
        if (line.startsWith("rss-kib "))
            return line.mid(8).trimmed().toDouble();
    }
    return 0;
}

// The back-end requests still running.
int requestsInFlight()
{
    int running = 0;
    const auto replies = BackendLink::network().findChildren<QNetworkReply *>(Qt::FindDirectChildrenOnly);
    for (const QNetworkReply *reply : replies) {
        if (reply->isRunning())
            ++running;
    }
    return running;
}

// Waits until the screen just opened has settled: no request of its running for three steps in
// a row (within 3 seconds). A screen that sends a second request once the first is answered is
// idle for a moment in between; a single quiet step would leave it half loaded.
QCoro::Task<> settle()
{
    int quietSteps = 0;
    for (int step = 0; step < 200 && quietSteps < 3; ++step) {
        co_await QCoro::sleepFor(kStep);
        quietSteps = requestsInFlight() == 0 ? quietSteps + 1 : 0;
    }
}

// With --mappings: the resident memory of the process by what it maps (files by name, the rest
// as "[anonymous]" or its kernel name), the largest first.
void printMappings(const char *when)
{
    QFile smaps(QStringLiteral("/proc/self/smaps"));
    if (!smaps.open(QIODevice::ReadOnly))
        return;
    QHash<QByteArray, double> kib;
    QByteArray current;
    const QList<QByteArray> lines = smaps.readAll().split('\n');
    for (const QByteArray &line : lines) {
        if (line.isEmpty())
            continue;
        if (!line.contains(':') || line.indexOf(' ') < line.indexOf(':')) {
            // A mapping's first line: address range, permissions, offset, device, inode, name.
            const QList<QByteArray> fields = line.simplified().split(' ');
            current = fields.size() > 5 ? fields.mid(5).join(' ') : QByteArray("[anonymous]");
        } else if (line.startsWith("Rss:")) {
            kib[current] += line.mid(4).trimmed().split(' ').value(0).toDouble();
        }
    }
    std::vector<std::pair<double, QByteArray>> sorted;
    for (auto it = kib.cbegin(); it != kib.cend(); ++it)
        sorted.emplace_back(it.value(), it.key());
    std::sort(sorted.begin(), sorted.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
#if defined(__GLIBC__)
    // The heap as the C library sees it: what is in use, and what it holds freed.
    const struct mallinfo2 heap = mallinfo2();
    std::printf("  heap %s: in use %.0f KiB, held free %.0f KiB, in mapped chunks %.0f KiB\n", when,
                double(heap.uordblks) / 1024, double(heap.fordblks) / 1024, double(heap.hblkhd) / 1024);
#endif
    std::printf("  pictures held %s: %lld KiB\n", when, qlonglong(RemotePictures::instance().heldKiB()));
    std::printf("  resident by mapping %s (KiB):\n", when);
    for (std::size_t i = 0; i < sorted.size() && i < 40; ++i)
        std::printf("    %8.0f  %s\n", sorted[i].first, sorted[i].second.constData());
}

// Opens every route once; answers how many did not stay on top while they were open.
QCoro::Task<int> visitEveryRoute()
{
    int strayed = 0;
    const QStringList names = RouteRegistry::names();
    for (const QString &name : names) {
        resetToRoute(name);
        co_await settle();
        if (currentRouteName() != name)
            ++strayed;
    }
    co_return strayed;
}

// With --each-route: what each route adds over 10 more visits, each visit followed by a quiet
// route (no screen of its own, no requests), for finding the route that grows.
QCoro::Task<> measureEachRoute()
{
    QuietScreen::install();
    const QString quiet = QuietScreen::route;
    QStringList names = RouteRegistry::names();
    names.removeIf([](const QString &name) { return name.startsWith(QLatin1String("/test/")); });
    std::printf("  growth over 10 visits of each route (KiB):\n");
    for (const QString &name : names) {
        resetToRoute(name);
        co_await settle();
        resetToRoute(quiet);
        co_await settle();
        const double before = BenchFigures::residentKiB();
        for (int i = 0; i < 10; ++i) {
            resetToRoute(name);
            co_await settle();
            resetToRoute(quiet);
            co_await settle();
        }
        std::printf("    %-28s %6.0f\n", qPrintable(name), BenchFigures::residentKiB() - before);
    }
}

QCoro::Task<> measure(QPointer<MainWindow> window, double baselineKiB, int *exitCode)
{
    // The client's own start-up steps (the back-end is already up).
    co_await loadPreferences();
    if (!window)
        co_return;
    buildRootApp(*window);
    co_await QCoro::sleepFor(kIdle);
    const double afterStartup = BenchFigures::residentKiB();
    if (QCoreApplication::arguments().contains(QStringLiteral("--mappings")))
        printMappings("after start-up");
    const QString startScreen = currentRouteName();
    const bool atLogin = co_await BenchProcess::waitForLoginScreen();
    if (!window || !atLogin) {
        QCoreApplication::exit(1);
        co_return;
    }

    // Signed in, as a person would be before visiting the screens.
    const SignInResult signedIn = co_await signIn(QStringLiteral("admin"), QStringLiteral("admin123"));
    if (signedIn.step != SignInStep::SignedIn) {
        std::fprintf(stderr, "sign-in failed: %s\n", qPrintable(signedIn.message));
        QCoreApplication::exit(1);
        co_return;
    }
    acceptUsageAgreement();
    resetToRoute(RouteRegistry::homeRoute);
    co_await QCoro::sleepFor(kIdle);

    const int routes = int(RouteRegistry::names().size());
    // Every reading is taken the same way: after a tour of every route and a short rest.
    std::vector<double> series;
    std::vector<double> anonymous; // the part not mapped from files (libraries, fonts)
    int strayed = 0;
    for (int round = 0; round <= kVisits; ++round) {
        const int more = co_await visitEveryRoute();
        strayed += more;
        co_await QCoro::sleepFor(kRest);
        series.push_back(BenchFigures::residentKiB());
        anonymous.push_back(BenchFigures::residentKiB(0, "RssAnon:"));
        if (round == 0 && QCoreApplication::arguments().contains(QStringLiteral("--mappings")))
            printMappings("after every route once");
    }
    const double afterOneVisit = series.front();
    const double afterVisits = series.back();

    std::printf("resident memory, offscreen (KiB); after start-up the client shows %s\n",
                qPrintable(startScreen));
    std::printf("  minimal window idle after its first paint: %.0f KiB\n", baselineKiB);
    std::printf("  client after the first and each of %d more visits of all %d routes:", kVisits, routes);
    for (const double value : series)
        std::printf(" %.0f", value);
    std::printf("\n  of that anonymous (heap, stacks, images; not mapped from files):");
    for (const double value : anonymous)
        std::printf(" %.0f", value);
    const std::size_t tenBack = series.size() > 10 ? series.size() - 11 : 0;
    std::printf("\n  growth over the last %zu visits: %.0f KiB, anonymous %.0f KiB\n",
                series.size() - 1 - tenBack, series.back() - series[tenBack],
                anonymous.back() - anonymous[tenBack]);
    if (strayed)
        std::printf("  %d route visits left their route while open\n", strayed);
    BenchFigures::compare("idle after start-up (client vs minimal)", afterStartup, baselineKiB, "KiB", 3.0);
    BenchFigures::compare("after every route once (client vs minimal)", afterOneVisit, baselineKiB, "KiB",
                          3.0);
    // No growth: what 20 more visits add stays within allocator noise, 1% of the figure.
    BenchFigures::below(qPrintable(QStringLiteral("growth over %1 visits of every route").arg(kVisits)),
                        afterVisits - afterOneVisit, afterOneVisit / 100, "KiB");
    if (QCoreApplication::arguments().contains(QStringLiteral("--each-route")))
        co_await measureEachRoute();
    *exitCode = 0;
    QCoreApplication::quit();
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir scratch;
    QApplication app(argc, argv);
    if (app.arguments().contains(QStringLiteral("--quick")))
        kVisits = 1;

    const quint16 port = BenchProcess::freePort();
    qputenv("BRIVELLO_BACKEND_PORT", QByteArray::number(port));
    qputenv("BRIVELLO_SETTINGS_DIR", scratch.filePath(QStringLiteral("settings")).toUtf8());
    // Measured against the stand-in alone: the websites list fetches no badges from the internet.
    qputenv("BRIVELLO_BADGE_HOST", "");
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("BRIVELLO_STANDIN_DIR"), scratch.filePath(QStringLiteral("standin")));

    const double baselineKiB = minimalWindowKiB(environment);
    if (baselineKiB <= 0) {
        std::fprintf(stderr, "the minimal window printed no memory figure\n");
        return 1;
    }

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
        measure(&window, baselineKiB, &exitCode);
        app.exec();
    }
    backend.terminate();
    backend.waitForFinished(5000);
    return exitCode;
}
