// Start-up of the client: from process start to the first painted frame of the home screen
// (settings loaded, root view up; the back-end may still be starting), against a plain Qt
// Widgets window that quits at its first paint, both launched here in turn, offscreen. The
// client reports the frame through its BRIVELLO_FIRST_PAINT marker. Prints the figures.
//
// bench_startup [--runs N]   (N launches of each, default 15, after up to two warm-up launches of each)
#include "bench_figures.h"

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTcpServer>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <vector>

namespace {

qint64 steadyNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

quint16 freePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// Launches program and answers the milliseconds from the launch to its first-paint marker, or
// a negative value when it printed none.
double launch(const QString &program, const QProcessEnvironment &environment)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setProgram(program);
    process.setStandardErrorFile(QProcess::nullDevice());
    const qint64 started = steadyNs();
    process.start();
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        return -1;
    }
    const QList<QByteArray> lines = process.readAllStandardOutput().split('\n');
    for (const QByteArray &line : lines) {
        if (line.startsWith("first-paint-ns "))
            return double(line.mid(15).trimmed().toLongLong() - started) / 1e6;
    }
    return -1;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    int runs = 15;
    const QStringList arguments = app.arguments();
    const qsizetype runsAt = arguments.indexOf(QStringLiteral("--runs"));
    if (runsAt >= 0)
        runs = qMax(1, arguments.value(runsAt + 1).toInt());

    QTemporaryDir scratch;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("BRIVELLO_FIRST_PAINT"), QStringLiteral("quit"));
    // Settings and back-end records of this run only; kept from one launch to the next, as
    // from one day's start to the next.
    environment.insert(QStringLiteral("BRIVELLO_SETTINGS_DIR"), scratch.filePath(QStringLiteral("settings")));
    environment.insert(QStringLiteral("BRIVELLO_STANDIN_DIR"), scratch.filePath(QStringLiteral("standin")));

    const QString client = QStringLiteral(BRIVELLO_CLIENT_PATH);
    const QString minimal = QStringLiteral(BRIVELLO_MINIMAL_WINDOW_PATH);
    std::vector<double> clientTimes;
    std::vector<double> minimalTimes;
    const int warmUps = qMin(runs, 2);
    for (int i = -warmUps; i < runs; ++i) {
        // Each launch gets a port of its own, so that nothing of the last one is in the way.
        environment.insert(QStringLiteral("BRIVELLO_BACKEND_PORT"), QString::number(freePort()));
        // In turn, and each first every other time: on a virtual machine the launches that
        // follow each other can land on cores of different speed, which would favour whichever
        // program always went first.
        double plain = -1;
        double full = -1;
        if (i % 2 == 0) {
            plain = launch(minimal, environment);
            full = launch(client, environment);
        } else {
            full = launch(client, environment);
            plain = launch(minimal, environment);
        }
        if (plain < 0 || full < 0) {
            std::fprintf(stderr, "a launch printed no first-paint marker (%s)\n",
                         plain < 0 ? "minimal" : "client");
            return 1;
        }
        if (i >= 0) {
            minimalTimes.push_back(plain);
            clientTimes.push_back(full);
        }
    }

    std::printf("start-up to the first painted frame, offscreen, %d launches each\n", runs);
    std::printf("  minimal window: median %.1f ms  min %.1f ms  p90 %.1f ms\n",
                BenchFigures::median(minimalTimes), BenchFigures::percentile(minimalTimes, 0),
                BenchFigures::percentile(minimalTimes, 90));
    std::printf("  client:         median %.1f ms  min %.1f ms  p90 %.1f ms\n",
                BenchFigures::median(clientTimes), BenchFigures::percentile(clientTimes, 0),
                BenchFigures::percentile(clientTimes, 90));
    BenchFigures::compare("start-up median (client vs minimal window)", BenchFigures::median(clientTimes),
                          BenchFigures::median(minimalTimes), "ms", 2.0);
    return 0;
}
