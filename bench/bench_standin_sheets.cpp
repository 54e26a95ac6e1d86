// The stand-in's sheet reader against the two hostile workbooks of the article import: one whose
// sheet entry declares 0xFFFFFFFF bytes (and inflates to 70 MB), and one of 100,000 rows each
// with a cell at XFD, the last of 16,384 columns; an ordinary sheet of 2,000 rows is read the
// same way beside them. Each is uploaded and then read by file.excel.head, as the import dialog
// sends them, through the client's own back-end call, against a service running on a thread of
// its own in this process (as the back-end library runs inside the client). For each read: its
// time, and how far this process's peak resident memory grows during it (the peak is reset
// before each read). Prints the figures; run by hand. --rows N sets the hostile sheet's rows,
// --quick makes it 1,000 (the smoke run that only checks the program runs to its end).
#include "articles/article_import_requests.h"
#include "base/app_globals.h"
#include "base/backend_link.h"
#include "bench_figures.h"
#include "seeded_standin.h"
#include "support/test_environment.h"
#include "support/xlsx_fixtures.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

namespace {

constexpr double kTimeLimitMs = 1000;
constexpr double kGrowthLimitKiB = 50 * 1024;

// Resets this process's peak resident memory to what it holds now; false where the system
// cannot.
bool resetPeak()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    return clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
}

struct Reading
{
    double ms = 0;
    double peakGrowthKiB = 0;
    int code = -1;
};

Reading read(const QByteArray &archive)
{
    const BackendReply uploaded = QCoro::waitFor(uploadFile(FilePart{.fileName = QStringLiteral("表.xlsx"), .bytes = archive}));
    if (!uploaded.ok()) {
        std::fprintf(stderr, "upload refused: %s\n", qPrintable(uploaded.msg()));
        std::exit(1);
    }
    const QString path = uploaded.text(QStringLiteral("file"));
    if (!resetPeak())
        std::fprintf(stderr, "the peak resident memory cannot be reset here: the growth is over the run\n");
    const double before = BenchFigures::residentKiB(0, "VmHWM:");
    QElapsedTimer timer;
    timer.start();
    const BackendReply reply = QCoro::waitFor(readExcelHead(path));
    Reading reading;
    reading.ms = double(timer.nsecsElapsed()) / 1e6;
    reading.peakGrowthKiB = BenchFigures::residentKiB(0, "VmHWM:") - before;
    reading.code = reply.code();
    return reading;
}

bool report(const char *what, const Reading &reading, bool refused)
{
    std::printf("%s: code %d (%s; %s expected)\n", what, reading.code, reading.code != 0 ? "refused" : "read",
                refused ? "refused" : "read");
    const QByteArray time = QByteArray(what) + ", time";
    const QByteArray growth = QByteArray(what) + ", peak RSS growth";
    const bool timeMet = BenchFigures::below(time.constData(), reading.ms, kTimeLimitMs, "ms");
    const bool growthMet = BenchFigures::below(growth.constData(), reading.peakGrowthKiB / 1024, kGrowthLimitKiB / 1024, "MB");
    return timeMet && growthMet && refused == (reading.code != 0);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    int rows = 100000;
    const QStringList arguments = app.arguments();
    if (arguments.contains(QStringLiteral("--quick")))
        rows = 1000;
    if (const qsizetype at = arguments.indexOf(QStringLiteral("--rows")); at >= 0)
        rows = arguments.value(at + 1).toInt();
    TestEnvironment environment;
    environment.openSettings();
    QTemporaryDir data;
    const SeededStandin standin(data.path(), 0, 0);
    if (standin.port() < 0) {
        std::fprintf(stderr, "no free port\n");
        return 1;
    }
    globals().backendBaseUrl = standin.baseUrl();
    QCoro::waitFor(initBackendSession());

    // Built before any reading, so that building them is not counted.
    const QByteArray ordinary = XlsxFixtures::ordinaryRows(2000);
    const QByteArray huge = XlsxFixtures::declaringHugeEntry();
    const QByteArray wide = XlsxFixtures::rowsAtXfd(rows);
    std::printf("archives: ordinary %lld bytes, declared 0xFFFFFFFF %lld bytes, %d rows at XFD %lld bytes\n",
                qint64(ordinary.size()), qint64(huge.size()), rows, qint64(wide.size()));
    read(ordinary); // warm-up

    bool met = report("2,000 ordinary rows", read(ordinary), false);
    met = report("an entry declaring 0xFFFFFFFF bytes", read(huge), true) && met;
    const QByteArray wideName = QByteArray::number(rows) + " rows with a cell at XFD";
    met = report(wideName.constData(), read(wide), true) && met;
    std::printf("%s\n", met ? "all targets met" : "SOME TARGETS MISSED");
    QCoro::waitFor(requestBackend(Request{{"method", "api.exit"}}));
    return 0;
}
