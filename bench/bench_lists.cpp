// How the long lists hold up with many rows: products, articles, the keywords of one library,
// the images of one album and the publishing tasks, each in a process of its own with a fresh
// stand-in (on a thread of its own) seeded with N rows of that list. The window at 1024 x 750 is
// driven only as a person drives it: the route, the list's scroll bar, clicks on the select-all
// box, the delete action and the confirmation's "确定". Nothing here knows a screen's classes, so
// the same run measures any list machinery behind them.
//
// A step that a reply starts is timed from the moment the client receives the reply (the
// network manager's finished signal, before the screen reads it) to the end of the repaint it
// causes; the stand-in tells which request a reply answered. Figures: the page append (median,
// p95, the last 10 pages against the first 10), a scroll over the whole list in 120 px steps,
// the poll tick where the screen polls, select-all and delete (from the click on "确定" to the
// repaint after the last reply it causes), resident memory after paging to the end, and the
// baseline: a repaint of the same cards with nothing changed. Checks that every row was reached,
// that the scrolled screen equals a fresh paint and that the delete left the expected rows.
// With --quick a few rows and no timing targets (the smoke run). Prints the figures; run by hand.
#include "base/app_globals.h"
#include "base/backend_link.h"
#include "app/dialog_table.h"
#include "app/main_window.h"
#include "app/route_table.h"
#include "bench_figures.h"
#include "bench_window.h"
#include "common/navigation/navigation.h"
#include "common/style/text_label.h"
#include "seeded_standin.h"
#include "sites_area.h"
#include "support/quiet_screen.h"
#include "support/test_environment.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QCoroTask>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

namespace {

// How long a step may take on a busy machine before the run gives up.
constexpr int kWaitBoundMs = 120 * 1000;
// Targets on this kind of machine (the minimal window paints in 11-23 ms there); --targets
// sets the four timings for others.
struct Targets
{
    double scrollP95Ms = 16;
    double appendP95Ms = 16;
    double deleteMs = 100;
    double pollMs = 10;
    // The publishing tasks' poll tick in which the log changed.
    double publishPollP95Ms = 16;
    double lastOverFirst = 1.5;
    double residentMb = 300;
};

// One list as a person reaches it, and what the stand-in is asked for it.
struct ListCase
{
    const char *name;         // the --list value
    const char *variable;     // the stand-in's seeding variable
    const char *route;
    QJsonObject arguments;
    const char *pageMethod;   // the request of a page
    const char *listKey;      // the rows in its reply
    const char *textKey;      // the field a row's card shows as text (a list: its first item)
    const char *textPrefix;   // how every seeded row's text starts
    const char *pollMethod;   // the request of the screen's poll ("": none; a page request
                              // naming ids is the articles' poll)
    const char *deleteMethod;
    bool selectAll;           // false: the list has no select-all; the top row's own delete
    QStringList deleteNames;  // the delete action's object names, tried in turn
    Request countRequest;     // asks for the list's total
    int seedPercent = 100;    // rows seeded per 100 listed (some seeded rows stand elsewhere)
};

std::vector<ListCase> listCases()
{
    return {
        {"products", "BRIVELLO_STANDIN_PRODUCTS", "/product", {}, "product.search", "product_list", "title", "批量商品",
         "", "product.delete", true, {QStringLiteral("deleteButton")},
         Request{{"method", "product.search"}, {"page", 1}}},
        {"articles", "BRIVELLO_STANDIN_ARTICLES", "/article", {}, "article.search", "article_list", "title", "批量文章",
         "article.task.search", "article.delete", true, {QStringLiteral("bulkDelete")},
         Request{{"method", "article.search"}, {"page", 1}, {"limit", 20}}},
        {"keywords", "BRIVELLO_STANDIN_KEYWORDS", "/article/keyword/list",
         QJsonObject{{QStringLiteral("group"),
                      QJsonObject{{QStringLiteral("id"), 1}, {QStringLiteral("name"), QStringLiteral("默认关键词库")}}}},
         "article.keyword.search", "keyword_list", "name", "批量关键词", "", "article.keyword.delete", true,
         {QStringLiteral("deleteButton")}, Request{{"method", "article.keyword.search"}, {"gid", 1}, {"page", 1}}},
        {"images", "BRIVELLO_STANDIN_IMAGES", "/article/image/list",
         QJsonObject{{QStringLiteral("album"),
                      QJsonObject{{QStringLiteral("id"), 1}, {QStringLiteral("name"), QStringLiteral("风景")}}}},
         "image.search", "image_list", "keywords", "批量图片", "", "image.delete", false,
         {QStringLiteral("deleteImageButton")}, Request{{"method", "image.search"}, {"album_id", 1}, {"page", 1}}},
        {"publish", "BRIVELLO_STANDIN_PUBLISH_TASKS", "/article/publish", {}, "article.publish.search", "publish_list",
         "article_title", "批量文章", "article.publish.log", "article.publish.delete", true,
         {QStringLiteral("deleteButton")},
         Request{{"method", "article.publish.search"}, {"page", 1}, {"status", RequestValue::list({-1, 0})}}, 112},
    };
}

// A reply the stand-in sent, as it told it.
struct Answer
{
    enum Kind { Page, Poll, Delete, Other };
    Kind kind = Other;
    qint64 bytes = 0;
    qint64 page = 0;
    qint64 rows = 0;
    qint64 total = -1;
    QStringList texts; // the texts of the page's rows
};

QString rowText(const QJsonObject &row, const QString &key)
{
    const QJsonValue value = row.value(key);
    return value.isArray() ? value.toArray().first().toString() : value.toString();
}

// The stand-in's answers not yet matched to a reply the client received, matched by their
// length (the Content-Length of the reply).
class AnswerQueue
{
public:
    void add(Answer answer)
    {
        const std::lock_guard lock(m_mutex);
        m_answers.push_back(std::move(answer));
    }
    std::optional<Answer> take(qint64 bytes)
    {
        const std::lock_guard lock(m_mutex);
        for (auto it = m_answers.begin(); it != m_answers.end(); ++it) {
            if (it->bytes == bytes) {
                Answer answer = *it;
                m_answers.erase(it);
                return answer;
            }
        }
        return std::nullopt;
    }

private:
    std::mutex m_mutex;
    std::deque<Answer> m_answers;
};

Answer classify(const ListCase &list, const FormData &form, const QByteArray &reply)
{
    Answer answer;
    answer.bytes = reply.size();
    const QString method = form.method();
    if (method == QLatin1String(list.pageMethod) && SiteFields::ids(form, QStringLiteral("ids")).isEmpty()) {
        answer.kind = Answer::Page;
        const QJsonObject object = QJsonDocument::fromJson(reply).object();
        const QJsonArray rows = object.value(QLatin1String(list.listKey)).toArray();
        answer.page = form.integer(QStringLiteral("page"), 1);
        answer.rows = rows.size();
        answer.total = object.value(QStringLiteral("total")).toInteger(-1);
        for (const QJsonValue &row : rows)
            answer.texts.append(rowText(row.toObject(), QLatin1String(list.textKey)));
    } else if (method == QLatin1String(list.pageMethod) || method == QLatin1String(list.pollMethod)) {
        answer.kind = Answer::Poll;
    } else if (method == QLatin1String(list.deleteMethod)) {
        answer.kind = Answer::Delete;
    }
    return answer;
}

// The text a widget shows, for the widgets that show the rows' texts.
QString textOf(const QWidget *widget)
{
    if (const auto *label = qobject_cast<const TextLabel *>(widget))
        return label->text();
    if (const auto *label = qobject_cast<const QLabel *>(widget))
        return label->text();
    return {};
}

bool showsOnScreen(const QWidget *widget)
{
    return widget->isVisible() && !widget->visibleRegion().isEmpty();
}

// The list's scroll area: of the screen's visible ones, the one that scrolls furthest (the
// list of a page or more); when none scrolls yet, the innermost with the largest view.
QAbstractScrollArea *listScroll(QWidget *screen)
{
    QAbstractScrollArea *best = nullptr;
    const auto better = [](QAbstractScrollArea *area, QAbstractScrollArea *than) {
        if (!than)
            return true;
        const int range = area->verticalScrollBar()->maximum();
        const int thanRange = than->verticalScrollBar()->maximum();
        if (range != thanRange)
            return range > thanRange;
        if (than->isAncestorOf(area))
            return true;
        return qint64(area->viewport()->width()) * area->viewport()->height() >
               qint64(than->viewport()->width()) * than->viewport()->height();
    };
    for (QAbstractScrollArea *area : screen->findChildren<QAbstractScrollArea *>()) {
        if (area->isVisible() && better(area, best))
            best = area;
    }
    return best;
}

// A visible widget of the window with one of the names, or the visible button with the text.
QWidget *findShown(QWidget *root, const QStringList &names, const QString &text = {})
{
    for (const QString &name : names) {
        for (QWidget *widget : root->findChildren<QWidget *>(name)) {
            if (showsOnScreen(widget))
                return widget;
        }
    }
    if (!text.isEmpty()) {
        for (QAbstractButton *button : root->findChildren<QAbstractButton *>()) {
            if (button->text() == text && showsOnScreen(button))
                return button;
        }
    }
    return nullptr;
}

// One notch of the mouse wheel down over the list.
void turnWheel(QAbstractScrollArea *scroll)
{
    QWidget *view = scroll->viewport();
    const QPointF at = QRectF(view->rect()).center();
    QWheelEvent wheel(at, view->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(view, &wheel);
}

// Whether a text names the row whose text is given (and not one whose number runs on: "图片1"
// is not "图片12").
bool namesRow(const QString &text, const QString &row)
{
    if (row.isEmpty())
        return false;
    for (qsizetype at = text.indexOf(row); at >= 0; at = text.indexOf(row, at + 1)) {
        const qsizetype after = at + row.size();
        if (after >= text.size() || !text.at(after).isDigit())
            return true;
    }
    return false;
}

void click(QWidget *widget)
{
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
}

void print(const char *what, const std::vector<double> &times, double baseline)
{
    const double p95 = BenchFigures::percentile(times, 95);
    std::printf("%-40s %6zu  median %8.3f ms  p95 %8.3f ms  max %8.3f ms  p95/baseline %.2fx\n", what, times.size(),
                BenchFigures::median(times), p95, BenchFigures::percentile(times, 100),
                baseline > 0 ? p95 / baseline : 0);
}

void ratioLine(double figure, double baseline)
{
    std::printf("%-46s %10.3f ms  baseline %10.3f ms  ratio %.2fx\n", "", figure, baseline,
                baseline > 0 ? figure / baseline : 0);
}

double mean(const std::vector<double> &values, std::size_t from, std::size_t count)
{
    double sum = 0;
    std::size_t n = 0;
    for (std::size_t i = from; i < values.size() && n < count; ++i, ++n)
        sum += values[i];
    return n > 0 ? sum / double(n) : 0;
}

struct Options
{
    bool quick = false;
    int rows = 10000;
    double capMinutes = 10;
    Targets targets;
    QString list;
};

// One list in this process; 0 when its checks held.
int runList(const ListCase &list, const Options &options, int argc, char *argv[])
{
    const int rows = options.quick ? 120 : options.rows;
    const qint64 capMs = qint64(options.capMinutes * 60 * 1000);
    qputenv(list.variable, QByteArray::number(qint64(rows) * list.seedPercent / 100));
    qputenv("BRIVELLO_BADGE_HOST", "");
    QApplication app(argc, argv);
    TestEnvironment environment;
    environment.openSettings();
    QTemporaryDir data;

    AnswerQueue answers;
    const SeededStandin standin(data.path(), 0, 0, [&list, &answers](StandinService &service) {
        service.onAnswered = [&list, &answers](const FormData &form, const QByteArray &reply) {
            answers.add(classify(list, form, reply));
        };
    });
    if (standin.port() < 0)
        return 1;
    std::printf("== %s: %d rows seeded in %lld ms\n", list.name, rows, qint64(standin.seedingMs()));
    globals().backendBaseUrl = standin.baseUrl();
    QCoro::waitFor(initBackendSession());

    // Every reply the client receives, timed from its arrival to the end of the repaint after it.
    std::vector<double> appends;      // by page, in the order they came
    std::map<qint64, qint64> pageRows; // rows listed by each page
    qint64 total = -1;
    QStringList lastTexts; // the rows of the last page listed
    std::vector<double> polls;
    int deletes = 0;
    int pollsHeard = 0;
    int unreadAtArrival = 0;
    int readBeforeArrival = 0;
    bool paging = true;
    bool pollsCount = false;
    QElapsedTimer clock;
    clock.start();
    qint64 lastCausedEndNs = 0; // the end of the repaint after the latest reply but polls
    QObject::connect(&BackendLink::network(), &QNetworkAccessManager::finished, &app, [&](QNetworkReply *reply) {
        if (reply->url().path() != QLatin1String("/api_v1"))
            return;
        const std::optional<Answer> answer = answers.take(reply->header(QNetworkRequest::ContentLengthHeader).toLongLong());
        if (!answer)
            return;
        // The reply still unread: the screen has not seen it yet.
        (reply->bytesAvailable() > 0 ? unreadAtArrival : readBeforeArrival) += 1;
        const qint64 arrived = clock.nsecsElapsed();
        QMetaObject::invokeMethod(
            &app,
            [&, answer = *answer, arrived] {
                BenchWindow::paintPending();
                const qint64 end = clock.nsecsElapsed();
                const double ms = double(end - arrived) / 1e6;
                switch (answer.kind) {
                case Answer::Page:
                    total = answer.total;
                    if (answer.rows > 0) {
                        pageRows[answer.page] = answer.rows;
                        if (answer.page >= pageRows.rbegin()->first)
                            lastTexts = answer.texts;
                    }
                    if (paging)
                        appends.push_back(ms);
                    lastCausedEndNs = end;
                    break;
                case Answer::Poll:
                    ++pollsHeard;
                    if (pollsCount)
                        polls.push_back(ms);
                    break;
                case Answer::Delete:
                    ++deletes;
                    lastCausedEndNs = end;
                    break;
                case Answer::Other:
                    lastCausedEndNs = end;
                    break;
                }
            },
            Qt::QueuedConnection);
    });
    const auto listed = [&pageRows] {
        qint64 sum = 0;
        for (const auto &[page, count] : pageRows)
            sum += count;
        return sum;
    };

    installRouteTable();
    QuietScreen::install();
    installDialogTable();
    MainWindow window;
    window.resize(1024, 750);
    window.show();
    resetToRoute(QuietScreen::route);
    openRoute(QString::fromLatin1(list.route),
              list.arguments.isEmpty() ? RouteArguments() : RouteArguments(list.arguments));
    QAbstractScrollArea *scroll = nullptr;
    if (!BenchWindow::waitFor([&] { return total >= 0 && currentScreen() && (scroll = listScroll(currentScreen())); },
                         kWaitBoundMs)) {
        std::fprintf(stderr, "the list did not open\n");
        return 1;
    }
    QScrollBar *bar = scroll->verticalScrollBar();

    // Paging: each page asked for by scrolling to the end, as a person does.
    QElapsedTimer paged;
    paged.start();
    while (listed() < total && paged.elapsed() < capMs) {
        const std::size_t before = appends.size();
        // The end as the list stands now: a layout the last page posted may still have to grow
        // the scroll range.
        BenchWindow::paintPending();
        bar->setValue(bar->maximum());
        if (BenchWindow::waitFor([&] { return appends.size() > before; }, 500))
            continue;
        // Nothing came: a person scrolls back to the top and down to the end again, and turns
        // the wheel there (rows that all fit leave nothing to scroll).
        bar->setValue(0);
        BenchWindow::wait(50);
        bar->setValue(bar->maximum());
        if (BenchWindow::waitFor([&] { return appends.size() > before; }, 3000))
            continue;
        turnWheel(scroll);
        if (!BenchWindow::waitFor([&] { return appends.size() > before; }, kWaitBoundMs))
            break;
    }
    paging = false;
    BenchWindow::wait(200);
    BenchWindow::paintPending();
    const double residentAfterPaging = BenchFigures::residentKiB() / 1024.0;
    const bool capped = listed() < total;
    std::printf("listed %lld of %lld rows in %lld pages, %.1f s%s\n", listed(), total, qint64(pageRows.size()),
                double(paged.elapsed()) / 1000, capped ? " (stopped at the time cap)" : "");
    // The last row shows at the end of the list (once the list has settled there, as a person
    // waits for it).
    for (int round = 0; round < 3; ++round) {
        bar->setValue(bar->maximum());
        BenchWindow::wait(100);
    }
    BenchWindow::paintPending();
    const auto rowLabels = [&](bool onScreenOnly) {
        int count = 0;
        for (QWidget *widget : scroll->viewport()->findChildren<QWidget *>()) {
            if (textOf(widget).startsWith(QString::fromUtf8(list.textPrefix)) && (!onScreenOnly || showsOnScreen(widget)))
                ++count;
        }
        return count;
    };
    // The end of the list shows rows of its last page.
    bool lastShown = false;
    for (QWidget *widget : scroll->viewport()->findChildren<QWidget *>()) {
        if (!showsOnScreen(widget))
            continue;
        const QString text = textOf(widget);
        lastShown = lastShown || std::any_of(lastTexts.cbegin(), lastTexts.cend(),
                                             [&text](const QString &row) { return namesRow(text, row); });
    }
    BenchWindow::savePicture(&window, QStringLiteral("lists-%1-end").arg(QLatin1String(list.name)));
    std::printf("cards alive %d, of them on screen %d; the end of the list %s\n", rowLabels(false), rowLabels(true),
                lastShown ? "shows rows of the last page" : "DOES NOT SHOW ROWS OF THE LAST PAGE");
    const bool everyRow = !capped && listed() == total && lastShown;

    // The baseline: the same cards painted again with nothing changed.
    bar->setValue(0);
    BenchWindow::paintPending();
    std::vector<double> baseline;
    // The cards' holder in the view (a scroll area's widget), or the view itself.
    QWidget *cards = scroll->viewport()->findChild<QWidget *>(QString(), Qt::FindDirectChildrenOnly);
    if (!cards)
        cards = scroll->viewport();
    const QRect shownCards = cards->visibleRegion().boundingRect();
    for (int i = 0; i < (options.quick ? 20 : 200); ++i) {
        QElapsedTimer timer;
        timer.start();
        cards->repaint(shownCards);
        baseline.push_back(BenchWindow::elapsedMs(timer));
    }
    const double baselineMedian = BenchFigures::median(baseline);
    print("baseline: repaint of the same cards", baseline, baselineMedian);

    // One scroll over the whole list.
    std::vector<double> scrolls;
    QElapsedTimer scrolled;
    scrolled.start();
    for (int value = 0; value < bar->maximum() && scrolled.elapsed() < capMs; value += 120) {
        QElapsedTimer timer;
        timer.start();
        bar->setValue(value);
        BenchWindow::paintPending();
        scrolls.push_back(BenchWindow::elapsedMs(timer));
    }
    if (scrolled.elapsed() >= capMs)
        std::printf("the scroll stopped at the time cap, at %d of %d px\n", bar->value(), bar->maximum());
    bar->setValue(std::max(0, bar->maximum() - 3 * 120 + 37));
    BenchWindow::paintPending();
    const qint64 differing = BenchWindow::differingPixels(&window);
    BenchWindow::savePicture(&window, QStringLiteral("lists-%1-scrolled").arg(QLatin1String(list.name)));
    std::printf("after the scroll, pixels differing from a fresh paint: %lld\n", differing);

    const double first = mean(appends, 0, 10);
    const double last = mean(appends, appends.size() > 10 ? appends.size() - 10 : 0, 10);
    print("page append, reply to repaint", appends, baselineMedian);
    std::printf("%-40s first 10 %.3f ms  last 10 %.3f ms  ratio %.2fx\n", "page append, last 10 against first 10",
                first, last, first > 0 ? last / first : 0);
    print("scroll step of 120 px, repaint", scrolls, baselineMedian);

    // The poll, on the screen as it stands at the top.
    if (*list.pollMethod) {
        bar->setValue(0);
        BenchWindow::paintPending();
        pollsCount = true;
        const std::size_t ticks = options.quick ? 1 : 10;
        if (!BenchWindow::waitFor([&] { return polls.size() >= ticks; }, int(ticks) * 6000 + 10000))
            std::printf("fewer poll ticks came than waited for\n");
        pollsCount = false;
        print("poll tick, reply to repaint", polls, baselineMedian);
    }

    // Select-all and delete, last. The articles' select-all waits for their tasks to end: the
    // tasks stop on the back-end and the screen's next poll hears it.
    bool deleted = false;
    double deleteMs = 0;
    if (QLatin1String(list.name) == QLatin1String("articles")) {
        QCoro::waitFor(requestBackend(Request{{"method", "article.task.stop"}, {"check_all", 1}, {"status", 1}}));
        const int heard = pollsHeard + 1;
        if (!BenchWindow::waitFor([&] { return pollsHeard >= heard; }, kWaitBoundMs))
            std::printf("no poll came after the tasks stopped\n");
        // A poll hears of at most 100 running articles, and one seeded article in fifty runs: the
        // polls go on until they have heard of every one (or end with the last of them).
        const int all = heard + int(total / 5000);
        [[maybe_unused]] const bool heardAll = BenchWindow::waitFor([&] { return pollsHeard >= all; }, 3 * 6000);
        BenchWindow::wait(300);
    }
    bar->setValue(0);
    BenchWindow::paintPending();
    if (list.selectAll) {
        if (QWidget *box = findShown(currentScreen(), {QStringLiteral("selectAllBox")})) {
            QAbstractButton *button = box->findChild<QAbstractButton *>();
            click(button ? static_cast<QWidget *>(button) : box);
            BenchWindow::paintPending();
        } else {
            std::printf("no select-all box shows\n");
        }
    }
    // The bulk action in the window; a row's own action among the rows in view.
    QWidget *action = findShown(list.selectAll ? static_cast<QWidget *>(&window) : scroll, list.deleteNames);
    QAbstractButton *confirm = nullptr;
    if (action) {
        click(action);
        const bool asked = BenchWindow::waitFor(
            [&] {
                confirm = qobject_cast<QAbstractButton *>(findShown(&window, {}, QStringLiteral("确定")));
                return confirm != nullptr;
            },
            10000);
        if (!asked)
            std::printf("no confirmation showed\n");
    }
    if (confirm) {
        const int deletesBefore = deletes;
        const qint64 pressed = clock.nsecsElapsed();
        click(confirm);
        if (BenchWindow::waitFor([&] { return deletes > deletesBefore; }, kWaitBoundMs)) {
            // Then what the delete causes (the first page again), until the replies stop.
            qint64 seen = lastCausedEndNs;
            QElapsedTimer quiet;
            quiet.start();
            while (quiet.elapsed() < (options.quick ? 600 : 1500)) {
                BenchWindow::wait(20);
                if (lastCausedEndNs != seen || BackendLink::requestsInFlight() > 0) {
                    seen = lastCausedEndNs;
                    quiet.restart();
                }
            }
            deleteMs = double(lastCausedEndNs - pressed) / 1e6;
            deleted = true;
        }
    } else {
        std::printf("the delete could not be asked for (no action or no confirmation showed)\n");
    }
    BenchWindow::savePicture(&window, QStringLiteral("lists-%1-deleted").arg(QLatin1String(list.name)));
    const qint64 expectedAfter = list.selectAll ? 0 : total - 1;
    const BackendReply after = QCoro::waitFor(requestBackend(list.countRequest));
    const qint64 left = after.integer(QStringLiteral("total"), -1);
    if (deleted)
        std::printf("%s, confirmation to the repaint after its last reply: %.3f ms; %lld rows left (expected %lld)\n",
                    list.selectAll ? "select-all delete" : "delete of the top row", deleteMs, left, expectedAfter);
    std::printf("resident memory after paging to the end: %.1f MB\n", residentAfterPaging);
    if (readBeforeArrival > 0)
        std::printf("note: %d of %d replies were read before they were timed\n", readBeforeArrival,
                    readBeforeArrival + unreadAtArrival);

    if (!options.quick) {
        const Targets &targets = options.targets;
        BenchFigures::below("scroll step of 120 px, p95", BenchFigures::percentile(scrolls, 95), targets.scrollP95Ms,
                            "ms");
        ratioLine(BenchFigures::percentile(scrolls, 95), baselineMedian);
        BenchFigures::below("page append, p95", BenchFigures::percentile(appends, 95), targets.appendP95Ms, "ms");
        ratioLine(BenchFigures::percentile(appends, 95), baselineMedian);
        BenchFigures::below("page append, last 10 over first 10", first > 0 ? last / first : 0, targets.lastOverFirst,
                            "x");
        if (deleted) {
            BenchFigures::below(list.selectAll ? "select-all delete" : "delete of one row", deleteMs, targets.deleteMs,
                                "ms");
            ratioLine(deleteMs, baselineMedian);
        }
        if (*list.pollMethod) {
            BenchFigures::below("poll tick, median", BenchFigures::median(polls), targets.pollMs, "ms");
            ratioLine(BenchFigures::median(polls), baselineMedian);
            if (std::strcmp(list.name, "publish") == 0) {
                BenchFigures::below("publishing poll tick, p95", BenchFigures::percentile(polls, 95),
                                    targets.publishPollP95Ms, "ms");
                ratioLine(BenchFigures::percentile(polls, 95), baselineMedian);
            }
        }
        BenchFigures::below("resident memory after paging to the end", residentAfterPaging, targets.residentMb, "MB");
    }
    std::printf("checks: every row reached %s, the scrolled screen %s a fresh paint, the delete %s\n",
                everyRow ? "yes" : "NO", differing == 0 ? "matches" : "DIFFERS FROM",
                deleted && left == expectedAfter ? "left the expected rows" : "DID NOT LEAVE THE EXPECTED ROWS");
    std::fflush(stdout);

    QCoro::waitFor(requestBackend(Request{{"method", "api.exit"}}));
    // Figures are for reading; a row not reached, a wrong picture or a wrong delete is a fault.
    // Stopped at the time cap, the rows not reached are reported, not a fault.
    return (everyRow || capped) && differing == 0 && deleted && left == expectedAfter ? 0 : 1;
}

} // namespace

int main(int argc, char *argv[])
{
    Options options;
    QStringList forwarded;
    for (int i = 1; i < argc; ++i) {
        const bool hasValue = i + 1 < argc;
        if (std::strcmp(argv[i], "--quick") == 0) {
            options.quick = true;
            forwarded << QStringLiteral("--quick");
        } else if (std::strcmp(argv[i], "--rows") == 0 && hasValue) {
            options.rows = std::max(1, QByteArray(argv[++i]).toInt());
            forwarded << QStringLiteral("--rows") << QString::number(options.rows);
        } else if (std::strcmp(argv[i], "--cap-minutes") == 0 && hasValue) {
            options.capMinutes = QByteArray(argv[++i]).toDouble();
            forwarded << QStringLiteral("--cap-minutes") << QString::number(options.capMinutes);
        } else if (std::strcmp(argv[i], "--list") == 0 && hasValue) {
            options.list = QString::fromLatin1(argv[++i]);
        } else if (std::strcmp(argv[i], "--targets") == 0 && hasValue) {
            const QList<QByteArray> targets = QByteArray(argv[++i]).split(',');
            options.targets.scrollP95Ms = targets.value(0).toDouble();
            options.targets.appendP95Ms = targets.value(1).toDouble();
            options.targets.deleteMs = targets.value(2).toDouble();
            options.targets.pollMs = targets.value(3).toDouble();
            forwarded << QStringLiteral("--targets") << QString::fromLatin1(argv[i]);
        } else {
            std::fprintf(stderr,
                         "usage: %s [--list products|articles|keywords|images|publish] [--rows N] [--cap-minutes M]\n"
                         "       [--quick] [--targets SCROLL_P95_MS,APPEND_P95_MS,DELETE_MS,POLL_MS]\n",
                         argv[0]);
            return 1;
        }
    }
    const std::vector<ListCase> cases = listCases();
    if (!options.list.isEmpty()) {
        for (const ListCase &list : cases) {
            if (options.list == QLatin1String(list.name))
                return runList(list, options, argc, argv);
        }
        std::fprintf(stderr, "no list named %s\n", qPrintable(options.list));
        return 1;
    }
    // Every list, each in a process of its own: its memory and its stand-in start afresh.
    QCoreApplication app(argc, argv);
    int failed = 0;
    for (const ListCase &list : cases) {
        QProcess run;
        run.setProcessChannelMode(QProcess::ForwardedChannels);
        run.start(QCoreApplication::applicationFilePath(), QStringList(forwarded) << QStringLiteral("--list")
                                                                           << QString::fromLatin1(list.name));
        run.waitForFinished(-1);
        if (run.exitStatus() != QProcess::NormalExit || run.exitCode() != 0) {
            std::printf("%s: FAILED\n", list.name);
            ++failed;
        }
        std::fflush(stdout);
    }
    return failed == 0 ? 0 : 1;
}
