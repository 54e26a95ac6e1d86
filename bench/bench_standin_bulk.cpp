// How long the stand-in takes over the bulk requests of its screens, each sent once through the
// client's own request function against a service running on a thread of its own in this
// process: a product CSV of 10,000 rows, 10,000 keyword lines in one request, the same count in
// the keyword dialog's batches of 100, and a txt import of 2,000 files. The round trip of a
// method that does no work (api.pid.get) is printed beside them. Prints the figures; run by hand.
#include "articles/article_import_requests.h"
#include "base/app_globals.h"
#include "base/backend_link.h"
#include "bench_figures.h"
#include "products/product_requests.h"
#include "seeded_standin.h"
#include "support/test_environment.h"
#include "writing/keyword_lines.h"
#include "writing/keyword_requests.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <vector>

namespace {
// A tenth of each with --quick (the smoke run that only checks the program runs to its end).
int kProductRows = 10000;
int kKeywordLines = 10000;
int kTxtFiles = 2000;
constexpr int kPidRequests = 500;
constexpr double kTargetMs = 2000;
// The keyword library the lines go into (the demo data's second one).
constexpr qint64 kLibrary = 2;

double elapsedMs(const QElapsedTimer &timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

// Fails the run when a request was refused: a figure of a refused request means nothing.
void check(const BackendReply &reply, const char *what)
{
    if (reply.code() != 0) {
        std::fprintf(stderr, "%s failed: %lld %s\n", what, static_cast<long long>(reply.code()),
                     qPrintable(reply.msg()));
        std::exit(1);
    }
}

double importProducts()
{
    QByteArray csv = "title,min_price,max_price,currency,stock,sku\n";
    for (int row = 1; row <= kProductRows; ++row)
        csv += "Bulk product " + QByteArray::number(row) + ",19.9,29.9,CNY,100,BULK-" + QByteArray::number(row) + '\n';
    FilePart file{QStringLiteral("products.csv"), QByteArrayLiteral("text/csv"), csv};
    QElapsedTimer timer;
    timer.start();
    const BackendReply reply = QCoro::waitFor(importProductsCsv(std::move(file)));
    const double ms = elapsedMs(timer);
    check(reply, "product.import.csv");
    return ms;
}

QStringList keywordLines(const QString &prefix)
{
    QStringList lines;
    lines.reserve(kKeywordLines);
    for (int n = 1; n <= kKeywordLines; ++n)
        lines.append(prefix + QString::number(n));
    return lines;
}

double addKeywordsAtOnce()
{
    QStringList lines = keywordLines(QStringLiteral("整批关键词"));
    QElapsedTimer timer;
    timer.start();
    const BackendReply reply = QCoro::waitFor(addKeywords(kLibrary, std::move(lines)));
    const double ms = elapsedMs(timer);
    check(reply, "article.keyword.add");
    return ms;
}

// The keyword dialog's way: batches of 100 lines, one request after the other.
double addKeywordsInBatches()
{
    const QList<QStringList> batches = KeywordLines::batches(keywordLines(QStringLiteral("分批关键词")));
    QElapsedTimer timer;
    timer.start();
    for (const QStringList &batch : batches) {
        const BackendReply reply = QCoro::waitFor(addKeywords(kLibrary, batch));
        check(reply, "article.keyword.add (a batch)");
    }
    return elapsedMs(timer);
}

double importTxtFiles(const QString &folder)
{
    QStringList paths;
    for (int n = 1; n <= kTxtFiles; ++n) {
        const QString path = QDir(folder).filePath(QStringLiteral("文章%1.txt").arg(n));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            std::exit(1);
        }
        file.write(QStringLiteral("第%1篇文章的第一段。\n第二段，写得长一些，好像一篇真的文章那样。\n").arg(n).toUtf8());
        paths.append(path);
    }
    QElapsedTimer timer;
    timer.start();
    const BackendReply reply = QCoro::waitFor(importTxtArticles(std::move(paths), {}));
    const double ms = elapsedMs(timer);
    check(reply, "article.import.txt");
    return ms;
}

double pidRoundTripMs()
{
    std::vector<double> times;
    for (int i = 0; i < kPidRequests; ++i) {
        QElapsedTimer timer;
        timer.start();
        const BackendReply reply = QCoro::waitFor(requestBackend(Request{{"method", "api.pid.get"}}));
        times.push_back(elapsedMs(timer));
        check(reply, "api.pid.get");
    }
    return BenchFigures::median(times);
}
} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (app.arguments().contains(QStringLiteral("--quick"))) {
        kProductRows /= 10;
        kKeywordLines /= 10;
        kTxtFiles /= 10;
    }
    TestEnvironment environment;
    environment.openSettings();
    QTemporaryDir data;
    QTemporaryDir txtFolder;

    const SeededStandin standin(data.path(), 10, 0);
    if (standin.port() < 0) {
        std::fprintf(stderr, "no free port\n");
        return 1;
    }
    globals().backendBaseUrl = standin.baseUrl();
    QCoro::waitFor(initBackendSession());

    // --only products|keywords|batches|txt runs that one alone (a slow one need not hold up the rest).
    const qsizetype only = app.arguments().indexOf(QStringLiteral("--only"));
    const QString chosen = only >= 0 ? app.arguments().value(only + 1) : QString();
    const auto runs = [&chosen](const char *name) { return chosen.isEmpty() || chosen == QLatin1String(name); };

    std::printf("api.pid.get (the round trip alone), median of %d: %.3f ms\n", kPidRequests, pidRoundTripMs());
    if (runs("products")) {
        const QByteArray what = "product.import.csv of " + QByteArray::number(kProductRows) + " rows";
        BenchFigures::below(what.constData(), importProducts(), kTargetMs, "ms");
    }
    if (runs("keywords")) {
        const QByteArray what = "article.keyword.add of " + QByteArray::number(kKeywordLines) + " lines";
        BenchFigures::below(what.constData(), addKeywordsAtOnce(), kTargetMs, "ms");
    }
    if (runs("batches")) {
        const QByteArray what = QByteArray::number(kKeywordLines / 100) + " batches of 100 keyword lines, in all";
        BenchFigures::below(what.constData(), addKeywordsInBatches(), kTargetMs, "ms");
    }
    if (runs("txt")) {
        const QByteArray what = "article.import.txt of " + QByteArray::number(kTxtFiles) + " files";
        BenchFigures::below(what.constData(), importTxtFiles(txtFolder.path()), kTargetMs, "ms");
    }
    std::printf("api.pid.get (the round trip alone) afterwards, median: %.3f ms\n", pidRoundTripMs());

    QCoro::waitFor(requestBackend(Request{{"method", "api.exit"}}));
    return 0;
}
