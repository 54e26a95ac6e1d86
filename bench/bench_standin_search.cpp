// How fast the stand-in answers the websites list: 10,000 web.search page requests over 10,000
// websites, each sent and decoded through the client's own back-end call, against a service
// running on a thread of its own in this process. Prints the figures; run by hand.
#include "base/app_globals.h"
#include "base/backend_link.h"
#include "bench_figures.h"
#include "seeded_standin.h"
#include "sites/site_requests.h"
#include "sites/website_list_model.h"
#include "support/test_environment.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {
// Both a tenth with --quick (the smoke run that only checks the program runs to its end).
int kWebsites = 10000;
int kRequests = 10000;

struct Figures
{
    double medianMs;
    double p95Ms;
    double maxMs;
};

Figures figures(std::vector<double> times)
{
    std::sort(times.begin(), times.end());
    return Figures{times[times.size() / 2], times[times.size() * 95 / 100], times.back()};
}

// Sends count page requests with the given options (pages cycling over the whole list).
std::vector<double> run(int count, WebsiteSearch options, qint64 pages)
{
    std::vector<double> times;
    times.reserve(std::size_t(count));
    QElapsedTimer timer;
    for (int i = 0; i < count; ++i) {
        options.page = i % pages + 1;
        timer.start();
        const BackendReply reply = QCoro::waitFor(searchWebsites(WebsiteListModel::pageSize, options));
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
        if (reply.code() != 0 || reply.records(QStringLiteral("web_list")).isEmpty()) {
            std::fprintf(stderr, "request %d failed: %s\n", i, qPrintable(reply.msg()));
            std::exit(1);
        }
    }
    return times;
}

void print(const char *what, const std::vector<double> &times)
{
    const Figures f = figures(times);
    std::printf("%-44s %6zu requests  median %.3f ms  p95 %.3f ms  max %.3f ms\n", what, times.size(),
                f.medianMs, f.p95Ms, f.maxMs);
}
} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (app.arguments().contains(QStringLiteral("--quick"))) {
        kWebsites /= 10;
        kRequests /= 10;
    }
    TestEnvironment environment;
    environment.openSettings();
    QTemporaryDir data;

    const SeededStandin standin(data.path(), kWebsites, 0);
    if (standin.port() < 0) {
        std::fprintf(stderr, "no free port\n");
        return 1;
    }
    std::printf("seeded %d websites in %lld ms\n", kWebsites, standin.seedingMs());
    globals().backendBaseUrl = standin.baseUrl();
    // The session start once, then only web.search.
    QCoro::waitFor(initBackendSession());

    WebsiteSearch list;
    list.tap = QStringLiteral("installed");
    list.gid = 0;
    list.order_by = WebsiteListModel::orderBy();
    run(200, list, kWebsites / WebsiteListModel::pageSize); // warm-up
    const std::vector<double> pages = run(kRequests, list, kWebsites / WebsiteListModel::pageSize);
    print("web.search pages, all websites", pages);

    // The baseline: the same round trip for a method that does no work (api.pid.get).
    std::vector<double> trivial;
    for (int i = 0; i < kRequests; ++i) {
        QElapsedTimer timer;
        timer.start();
        const BackendReply reply = QCoro::waitFor(requestBackend(Request{{"method", "api.pid.get"}}));
        trivial.push_back(double(timer.nsecsElapsed()) / 1e6);
        if (reply.code() != 0)
            return 1;
    }
    print("api.pid.get (the round trip alone)", trivial);

    WebsiteSearch filtered = list;
    filtered.gid = 2;
    filtered.keyword = QStringLiteral("example 副标题");
    print("web.search pages, group and two keywords", run(kRequests / 10, filtered, kWebsites / 100));

    WebsiteSearch tasks;
    for (qint64 id = 1; id <= WebsiteListModel::refetchLimit; ++id)
        tasks.ids.append(kWebsites / 10 + id * (kWebsites / 125)); // spread over the list
    std::vector<double> refetch;
    for (int i = 0; i < kRequests / 10; ++i) {
        QElapsedTimer timer;
        timer.start();
        const BackendReply reply = QCoro::waitFor(searchWebsites(WebsiteListModel::refetchLimit, tasks));
        refetch.push_back(double(timer.nsecsElapsed()) / 1e6);
        if (reply.records(QStringLiteral("web_list")).size() != WebsiteListModel::refetchLimit)
            return 1;
    }
    print("web.search of 100 ids (the task refresh)", refetch);

    std::printf("baseline: api.pid.get median %.3f ms; web.search page median is %.2fx of it\n",
                BenchFigures::median(trivial), BenchFigures::median(pages) / BenchFigures::median(trivial));
    BenchFigures::below("web.search page over 10,000 websites, median", BenchFigures::median(pages), 2.0,
                        "ms");

    QCoro::waitFor(requestBackend(Request{{"method", "api.exit"}}));
    return 0;
}
