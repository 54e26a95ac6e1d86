// The cost of one back-end call: 2,000 sequential callBackend calls of a websites-list page
// request against the stand-in, against a bare QNetworkAccessManager loop that sends the same
// bytes to the same server in the same run; then the multipart encoder and the reply decoder
// each on their own. Prints the figures.
#include "base/app_globals.h"
#include "base/backend_link.h"
#include "base/multipart.h"
#include "base/request.h"
#include "bench_figures.h"
#include "base/selection_state.h"
#include "base/website_filter.h"
#include "seeded_standin.h"
#include "sites/request_scope.h"
#include "sites/website_list_model.h"
#include "support/test_environment.h"
#include "base/session_token.h"

#include <QCoreApplication>
#include <QCoroFuture>
#include <QCoroNetworkReply>
#include <QCoroTask>
#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTemporaryDir>

#include <cstdio>
#include <vector>

namespace {

constexpr int kWebsites = 1000;
// A tenth of the requests and codec runs with --quick (the smoke run).
int kRequests = 2000;
constexpr int kBlock = 100; // the two loops take turns in blocks of this many requests
constexpr int kPages = kWebsites / WebsiteListModel::pageSize;
int kCodecRuns = 20000;
constexpr int kCodecBatch = 200;

// A websites-list page request with its usual fields, as the websites screen sends it.
Request pageRequest(qint64 page)
{
    return Request{
        {"method", "web.search"},
        {"page", page},
        {"limit", WebsiteListModel::pageSize},
        {"tap", "installed"},
        {"ids", SelectionState::idList({})},
        {"status", SelectionState::idList({})},
        {"gid", RequestScope::optionalId(0)},
        {"host_id", RequestScope::optionalId(std::nullopt)},
        {"keywords", RequestValue::textList(WebsiteFilter::splitKeywords(QString()))},
        {"order_by", WebsiteListModel::orderBy()},
    };
}

QNetworkRequest httpRequest(const QByteArray &contentType, qsizetype length)
{
    QNetworkRequest http(QUrl(globals().backendBaseUrl + QStringLiteral("/api_v1")));
    http.setHeader(QNetworkRequest::ContentTypeHeader, contentType);
    http.setHeader(QNetworkRequest::ContentLengthHeader, length);
    http.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    http.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    return http;
}

// One post of ready bytes, the reply read whole.
QCoro::Task<QByteArray> postBare(QNetworkAccessManager *network, QNetworkRequest http, QByteArray body)
{
    QNetworkReply *reply = network->post(http, body);
    co_await reply;
    QByteArray bytes = reply->readAll();
    reply->deleteLater();
    co_return bytes;
}

// Milliseconds per call of work, measured in batches.
template <typename Work> std::vector<double> perCallMicroseconds(Work work)
{
    std::vector<double> times;
    QElapsedTimer timer;
    for (int batch = 0; batch < kCodecRuns / kCodecBatch; ++batch) {
        timer.start();
        for (int i = 0; i < kCodecBatch; ++i)
            work();
        times.push_back(double(timer.nsecsElapsed()) / 1e3 / kCodecBatch);
    }
    return times;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (app.arguments().contains(QStringLiteral("--quick"))) {
        kRequests /= 10;
        kCodecRuns /= 10;
    }
    TestEnvironment environment;
    environment.openSettings();
    QTemporaryDir data;

    const SeededStandin standin(data.path(), kWebsites, 0);
    if (standin.port() < 0) {
        std::fprintf(stderr, "no free port\n");
        return 1;
    }
    globals().backendBaseUrl = standin.baseUrl();
    // A signed-in client sends its token with every request.
    const QString token = QStringLiteral("5f0c2a9e8b7d4c1f9a6e3b2d1c0f8e7a");
    QCoro::waitFor(keepSessionToken(token));
    QCoro::waitFor(initBackendSession());

    // The same bytes for the bare loop: each page's request with the token, encoded once.
    std::vector<Request> requests;
    std::vector<QByteArray> bodies;
    std::vector<QNetworkRequest> heads;
    const QByteArray boundary = Multipart::newBoundary();
    for (int page = 1; page <= kPages; ++page) {
        requests.push_back(pageRequest(page));
        Request withToken = requests.back();
        withToken.set(QStringLiteral("access_token"), token);
        bodies.push_back(Multipart::encode(withToken, boundary));
        heads.push_back(httpRequest(Multipart::contentType(boundary), bodies.back().size()));
    }
    // The client's own manager: both loops share its network thread and its connection to the
    // stand-in, so the figures differ only by what callBackend adds (two managers' threads land
    // on cores of their own and moved the ratio by a tenth from one run to the next).
    QNetworkAccessManager &bare = BackendLink::network();

    std::vector<double> clientTimes;
    std::vector<double> bareTimes;
    QElapsedTimer timer;
    QString typicalReply;
    auto runClient = [&](int count, bool keep) {
        for (int i = 0; i < count; ++i) {
            const std::size_t page = std::size_t(clientTimes.size() + std::size_t(i)) % requests.size();
            timer.start();
            const QString text = QCoro::waitFor(callBackend(requests[page]));
            const double ms = double(timer.nsecsElapsed()) / 1e6;
            if (!text.startsWith(QLatin1String("{\"code\":0"))) {
                std::fprintf(stderr, "callBackend failed: %s\n", qPrintable(text.left(200)));
                std::exit(1);
            }
            if (keep)
                clientTimes.push_back(ms);
            typicalReply = text;
        }
    };
    auto runBare = [&](int count, bool keep) {
        for (int i = 0; i < count; ++i) {
            const std::size_t page = std::size_t(bareTimes.size() + std::size_t(i)) % bodies.size();
            timer.start();
            const QByteArray bytes = QCoro::waitFor(postBare(&bare, heads[page], bodies[page]));
            const double ms = double(timer.nsecsElapsed()) / 1e6;
            if (!bytes.startsWith("{\"code\":0")) {
                std::fprintf(stderr, "bare post failed: %s\n", bytes.left(200).constData());
                std::exit(1);
            }
            if (keep)
                bareTimes.push_back(ms);
        }
    };
    runClient(200, false); // warm-up of both connections
    runBare(200, false);
    for (int block = 0; block < kRequests / kBlock; ++block) {
        runBare(kBlock, true);
        runClient(kBlock, true);
    }

    std::printf("%d sequential web.search page requests (%d of %d websites per page, %lld bytes sent, "
                "%lld bytes answered)\n",
                kRequests, WebsiteListModel::pageSize, kWebsites,
                static_cast<long long>(bodies.front().size()),
                static_cast<long long>(typicalReply.toUtf8().size()));
    std::printf("  bare QNetworkAccessManager: median %.3f ms  p95 %.3f ms\n",
                BenchFigures::median(bareTimes), BenchFigures::percentile(bareTimes, 95));
    std::printf("  callBackend:                median %.3f ms  p95 %.3f ms\n",
                BenchFigures::median(clientTimes), BenchFigures::percentile(clientTimes, 95));
    BenchFigures::compare("callBackend median (vs bare loop)", BenchFigures::median(clientTimes),
                          BenchFigures::median(bareTimes), "ms", 1.1);

    // The encoder and the decoder alone, on the same request and its reply.
    const Request typical = requests.front();
    Request withToken = typical;
    withToken.set(QStringLiteral("access_token"), token);
    qsizetype sink = 0;
    const std::vector<double> encode = perCallMicroseconds([&] {
        const QByteArray own = Multipart::newBoundary();
        sink += Multipart::encode(withToken, own).size() + Multipart::contentType(own).size();
    });
    // Replies are decoded from the body's bytes, as requestBackend does.
    const QByteArray typicalBody = typicalReply.toUtf8();
    const std::vector<double> decode =
        perCallMicroseconds([&] { sink += BackendReply::decode(typicalBody).code(); });
    BenchFigures::below("multipart encoder, median per request", BenchFigures::median(encode), 20, "us");
    BenchFigures::below("reply decoder, median per reply", BenchFigures::median(decode), 20, "us");
    if (sink == 42)
        std::printf("\n");

    QCoro::waitFor(callBackend(Request{{"method", "api.exit"}}));
    return 0;
}
