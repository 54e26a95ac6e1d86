// The paged lists over a back-end that holds more rows than one page, driven as a person would:
// a search that the back-end refuses never lets a later page of that search join the rows of
// the list before it, a delete with "全选" takes what is left, and how many, from the back-end,
// not from the rows that happened to be loaded, and after rows left the list every row the
// back-end still holds shows once, in order, with the count line agreeing.
//
// Every other method is answered by the stand-in back-end, so that each screen opens as it
// would for a person.

#include "servers_ui/servers_ui_fixture.h"

#include "app_test_support.h"

#include "app/dialog_table.h"
#include "app/main_window.h"
#include "app/route_table.h"
#include "articles/ui/article_list_page.h"
#include "articles/ui/article_row.h"
#include "articles/ui/image_drop_dialog.h"
#include "articles/ui/image_keyword_dialog.h"
#include "common/forms/file_drop_area.h"
#include "base/app_globals.h"
#include "base/backend_link.h"
#include "common/dialogs/alert_dialog.h"
#include "common/dialogs/dialog_launcher.h"
#include "common/dialogs/dialog_layer.h"
#include "common/forms/header_search.h"
#include "common/forms/labelled_checkbox.h"
#include "common/navigation/navigation.h"
#include "common/overlay/overlay.h"
#include "common/lists/paged_tile_grid.h"
#include "common/forms/text_input.h"
#include "common/style/text_label.h"
#include "common/forms/toggle_tabs.h"
#include "standin_service.h"
#include "support/standin_fixture.h"
#include "support/fake_backend.h"
#include "support/file_drops.h"
#include "support/quiet_screen.h"
#include "support/test_environment.h"

#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPushButton>
#include <QToolButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>

#include <memory>

namespace {

// A record that every list's tile can show.
QJsonObject record(qint64 id)
{
    const QString name = QStringLiteral("记录%1").arg(id);
    return QJsonObject{{"id", id},         {"name", name},     {"title", name}, {"keyword", name},
                       {"domain", QStringLiteral("s%1.example.com").arg(id)}, {"status", 1},
                       {"image", QString()}, {"msg", QString()}};
}

int pageOf(const ReceivedRequest &request)
{
    const QStringList page = request.form.texts(QStringLiteral("page"));
    return page.isEmpty() ? 1 : page.first().toInt();
}

bool carries(const ReceivedRequest &request, const QString &text)
{
    return request.fieldLines().join(u'\n').contains(text);
}

// The page a request asks for out of rows held in order, as a back-end that pages by offset
// answers it: limit rows (defaultSize when the request names none) from (page - 1) * limit.
QByteArray offsetPage(const ReceivedRequest &request, const QList<qint64> &held, const QString &listKey, int defaultSize)
{
    const QStringList limit = request.form.texts(QStringLiteral("limit"));
    const int size = limit.isEmpty() ? defaultSize : limit.first().toInt();
    QJsonArray rows;
    for (int at = (pageOf(request) - 1) * size; at >= 0 && at < std::min<int>(pageOf(request) * size, held.size()); ++at)
        rows.append(record(held.at(at)));
    return json(QJsonObject{{"code", 0}, {"msg", ""}, {"total", held.size()}, {listKey, rows}});
}

// The widget on top: the dialog when one is open, else the screen.
QWidget *shownHolder()
{
    if (QWidget *dialog = topDialog())
        return dialog;
    return currentScreen();
}

template<typename T>
T *findIn(QWidget *holder, const QString &className)
{
    if (className.isEmpty())
        return holder->findChild<T *>();
    for (QWidget *widget : holder->findChildren<QWidget *>()) {
        if (widget->inherits(qPrintable(className)))
            return widget->findChild<T *>();
    }
    return nullptr;
}

void search(HeaderSearch *field, const QString &text)
{
    typeInto(field->input(), text);
    click(field->button());
}

// Answers the dialog the action opened: its confirmation, or the export form (as filled in).
bool answerTopDialog()
{
    if (!QTest::qWaitFor([] { return topDialog() != nullptr; }))
        return false;
    if (auto *scripted = dynamic_cast<ScriptedDialog *>(topDialog())) {
        click(scripted->saveButton());
        return true;
    }
    auto *alert = qobject_cast<AlertDialog *>(topDialog());
    if (!alert)
        return false;
    click(alert->findChild<QPushButton *>(QStringLiteral("confirmButton")));
    return true;
}

// While it lives, the export form answers at once with a text export.
struct ScriptedExport
{
    ScriptedExport() : saved(DialogLauncher::factories().articleExportDialog)
    {
        DialogLauncher::factories().articleExportDialog = [] {
            return new ScriptedDialog(QJsonObject{{"ext", "txt"}, {"clear_html", false}});
        };
    }
    ~ScriptedExport() { DialogLauncher::factories().articleExportDialog = saved; }
    Q_DISABLE_COPY_MOVE(ScriptedExport)
    std::function<DialogLayer *()> saved;
};

// While it lives, "写文章" answers at once with one article queued, which the back-end then
// holds first.
struct ScriptedWriting
{
    ScriptedWriting(std::shared_ptr<QList<qint64>> held, QJsonObject article)
        : saved(DialogLauncher::factories().aiWritingDialog)
    {
        DialogLauncher::factories().aiWritingDialog = [held = std::move(held), article](const QJsonObject &) {
            held->prepend(article.value("id").toInteger());
            return new ScriptedDialog(QJsonArray{article});
        };
    }
    ~ScriptedWriting() { DialogLauncher::factories().aiWritingDialog = saved; }
    Q_DISABLE_COPY_MOVE(ScriptedWriting)
    std::function<DialogLayer *(const QJsonObject &)> saved;
};

} // namespace

class TestPagedLists final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();

    // Rows of one search, then a refused one, then scrolled to the end.
    void refusedSearchNeverMixesTwoLists_data();
    void refusedSearchNeverMixesTwoLists();
    // 250 rows of which the first pages are loaded, "全选" and delete.
    void selectAllDeleteReloads_data();
    void selectAllDeleteReloads();
    // A page size and a few rows over a back-end that pages by offset; some rows leave (ticked
    // and deleted, deleted by their own button, every loaded one); then scrolled to the end.
    void rowsThatLeaveNeverHideOthers_data();
    void rowsThatLeaveNeverHideOthers();

private:
    bool settled(int timeoutMs = 10000);
    void open(const QString &target);
    QJsonObject firstRecord(const QString &method);
    // Scrolls the list to its end until no further page is asked for; check runs after each page.
    void scrollToTheEnd(QScrollArea *area, const QString &method, const std::function<void()> &check = {},
                        const std::function<bool()> &more = {});

    std::unique_ptr<TestEnvironment> m_environment;
    std::unique_ptr<QTemporaryDir> m_standinData;
    std::unique_ptr<StandinService> m_standin;
    std::unique_ptr<FakeBackend> m_fake;
    std::unique_ptr<MainWindow> m_window;
};

void TestPagedLists::initTestCase()
{
    m_environment = std::make_unique<TestEnvironment>();
    m_environment->openSettings();
    m_standinData = std::make_unique<QTemporaryDir>();
    m_standin = answeringStandin(m_standinData->path());
    m_fake = std::make_unique<FakeBackend>();
    m_fake->useAsBackend();
    installRouteTable();
    QuietScreen::install();
    installDialogTable();
    m_window = std::make_unique<MainWindow>();
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    resetToRoute(QuietScreen::route);
}

void TestPagedLists::cleanupTestCase()
{
    closeAllDialogs();
    dismissOverlay();
    m_window.reset();
    flushDeferredDeletes();
    m_fake.reset();
    m_standin.reset();
    m_environment.reset();
}

void TestPagedLists::cleanup()
{
    closeAllDialogs();
    dismissOverlay();
    resetToRoute(QuietScreen::route);
    flushDeferredDeletes();
    [[maybe_unused]] const bool calm = settled();
    dismissOverlay();
    m_fake->setDefaultReply({});
    m_fake->clearRequests();
}

bool TestPagedLists::settled(int timeoutMs)
{
    return QTest::qWaitFor(
        [] { return BackendLink::requestsInFlight() == 0 && overlayContent() != OverlayContent::Busy; }, timeoutMs);
}

QJsonObject TestPagedLists::firstRecord(const QString &method)
{
    return standinFirstRecord(*m_standin, method);
}

void TestPagedLists::open(const QString &target)
{
    if (target == QLatin1String("publishTaskDialog")) {
        [[maybe_unused]] auto dialog = DialogLauncher::openPublishTaskDialog();
        return;
    }
    QJsonObject arguments;
    if (target == QLatin1String("/article/code/list"))
        arguments = {{"group", firstRecord(QStringLiteral("code.group.search"))}, {"keyword", ""}};
    else if (target == QLatin1String("/article/image/list"))
        arguments = {{"album", firstRecord(QStringLiteral("image.album.search"))}, {"keyword", ""}};
    else if (target == QLatin1String("/article/keyword/list"))
        arguments = {{"group", firstRecord(QStringLiteral("article.keyword.group.search"))}, {"keyword", ""}};
    else if (target == QLatin1String("/code/web_detail"))
        arguments = {{"code_id", firstRecord(QStringLiteral("code.web.search")).value("id")}};
    else if (target == QLatin1String("/code/link_detail"))
        arguments = {{"gid", firstRecord(QStringLiteral("code.link.search")).value("id")}};
    openRoute(target, arguments);
}

void TestPagedLists::scrollToTheEnd(QScrollArea *area, const QString &method, const std::function<void()> &check,
                                    const std::function<bool()> &more)
{
    QVERIFY(area);
    QScrollBar *bar = area->verticalScrollBar();
    // Until the list holds every row (or, for a list that cannot tell, two scrolls in a row ask
    // for nothing): a busy machine may take longer than one wait to send the next page.
    int quiet = 0;
    for (int round = 0; round < 80 && (more ? more() : quiet < 2); ++round) {
        const int asked = int(m_fake->requests(method).size());
        // As a person does: once the rows have been laid out.
        for (int i = 0; i < 4; ++i)
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        bar->setValue(bar->minimum());
        bar->setValue(bar->maximum());
        // A list whose rows all fit does not scroll: the person turns the wheel over it.
        QWheelEvent wheel(QPointF(10, 10), area->viewport()->mapToGlobal(QPointF(10, 10)), QPoint(), QPoint(0, -120),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(area->viewport(), &wheel);
        const bool asks = QTest::qWaitFor([&] { return m_fake->requests(method).size() != asked; }, 300);
        quiet = asks ? 0 : quiet + 1;
        QVERIFY(settled());
        // A page that fails shows its toast; the person taps it away and scrolls on.
        dismissOverlay();
        if (check)
            check();
        if (QTest::currentTestFailed())
            return;
    }
}

void TestPagedLists::refusedSearchNeverMixesTwoLists_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("holder"); // the class holding the search field and the list
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("listKey");
    QTest::newRow("code list") << "/article/code/list" << "" << "code.search" << "code_list";
    QTest::newRow("album images") << "/article/image/list" << "" << "image.search" << "image_list";
    QTest::newRow("sites carrying an ad code") << "/code/web_detail" << "CarryingSitesColumn" << "code.web.relation"
                                               << "web_list";
    QTest::newRow("sites carrying a link group") << "/code/link_detail" << "CarryingSitesColumn"
                                                 << "code.link.relation" << "web_list";
    QTest::newRow("keyword list") << "/article/keyword/list" << "" << "article.keyword.search" << "keyword_list";
    QTest::newRow("publishing tasks") << "/article/publish" << "" << "article.publish.search" << "publish_list";
    QTest::newRow("publishing dialog's websites") << "publishTaskDialog" << "" << "web.search" << "web_list";
}

void TestPagedLists::refusedSearchNeverMixesTwoLists()
{
    QFETCH(QString, target);
    QFETCH(QString, holder);
    QFETCH(QString, method);
    QFETCH(QString, listKey);
    constexpr int kRows = 200;
    const QString first = QStringLiteral("甲");
    const QString second = QStringLiteral("乙");
    // Each text lists 200 rows of its own in pages of 20 (more than any window shows); the first
    // search for the second text is refused.
    auto refused = std::make_shared<bool>(false);
    m_fake->setDefaultReply([=, this](const ReceivedRequest &request) -> QByteArray {
        if (request.method != method)
            return m_standin->answer(request.form);
        qint64 base = 0;
        if (carries(request, second)) {
            if (!*refused) {
                *refused = true;
                return failure(1, QStringLiteral("搜索失败"));
            }
            base = 2000;
        } else if (carries(request, first)) {
            base = 1000;
        }
        QJsonArray rows;
        for (int at = (pageOf(request) - 1) * 20; at >= 0 && at < std::min(pageOf(request) * 20, kRows); ++at)
            rows.append(record(base + at + 1));
        return json(QJsonObject{{"code", 0}, {"msg", ""}, {"total", kRows}, {listKey, rows}});
    });
    open(target);
    QTRY_VERIFY(shownHolder() && findIn<PagedTileGrid>(shownHolder(), holder));
    QVERIFY(settled());
    PagedTileGrid *grid = findIn<PagedTileGrid>(shownHolder(), holder);
    HeaderSearch *field = findIn<HeaderSearch>(shownHolder(), holder);
    QVERIFY(field);
    QScrollArea *area = nullptr;
    for (QWidget *up = grid->parentWidget(); !area && up; up = up->parentWidget())
        area = qobject_cast<QScrollArea *>(up);

    // The rows of one list: every id of the same thousand.
    const auto oneList = [grid] {
        QSet<qint64> blocks;
        for (const QJsonValue &row : grid->rows())
            blocks.insert(row.toObject().value("id").toInteger() / 1000);
        QVERIFY2(blocks.size() <= 1, "the rows of two searches are shown together");
    };

    const auto firstId = [grid] { return grid->rows().isEmpty() ? 0 : grid->rows().first().toObject().value("id").toInteger(); };
    search(field, first);
    QTRY_COMPARE(firstId(), 1001);
    QVERIFY(settled());
    const QJsonArray shown = grid->rows();
    QVERIFY(shown.size() < kRows);
    search(field, second);
    QTRY_VERIFY(*refused);
    QVERIFY(settled());
    dismissOverlay();
    // The rows of the first text stay.
    QCOMPARE(grid->rows(), shown);

    scrollToTheEnd(area, method, oneList, [grid] { return grid->hasMore(); });

    // No later page of the second text before its first page was listed.
    bool listed = false;
    bool sawRefusal = false;
    for (const ReceivedRequest &request : m_fake->requests(method)) {
        if (!carries(request, second))
            continue;
        if (pageOf(request) < 2) {
            listed = sawRefusal;
            sawRefusal = true;
        } else {
            QVERIFY2(listed, "a later page of a search whose first page never came");
        }
    }
    // Scrolled to its end, the list is one text's, whole: the second one's once its page 1 came
    // (a screen may also keep the first text's until a search of the second succeeds).
    QVERIFY(firstId() == 1001 || firstId() == 2001);
    QCOMPARE(grid->rows().size(), kRows);
}

void TestPagedLists::selectAllDeleteReloads_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("listKey");
    QTest::addColumn<QString>("deleteMethod");
    QTest::addColumn<QString>("deleteButton");
    QTest::newRow("articles") << "/article" << "article.search" << "article_list" << "article.delete" << "bulkDelete";
    QTest::newRow("draft articles exported") << "/article" << "article.search" << "article_list" << "article.export.txt"
                                             << "bulkExport";
    QTest::newRow("keywords") << "/article/keyword/list" << "article.keyword.search" << "keyword_list"
                              << "article.keyword.delete" << "deleteButton";
    QTest::newRow("publishing tasks") << "/article/publish" << "article.publish.search" << "publish_list"
                                      << "article.publish.delete" << "deleteButton";
    QTest::newRow("products") << "/product" << "product.search" << "product_list" << "product.delete"
                              << "deleteButton";
}

void TestPagedLists::selectAllDeleteReloads()
{
    QFETCH(QString, target);
    QFETCH(QString, method);
    QFETCH(QString, listKey);
    QFETCH(QString, deleteMethod);
    QFETCH(QString, deleteButton);
    // 250 rows, each page of the size the request asks for; the delete takes every row but the
    // three the back-end keeps (their task runs, say).
    auto held = std::make_shared<QList<qint64>>();
    for (qint64 id = 1; id <= 250; ++id)
        held->append(id);
    m_fake->setDefaultReply([=, this](const ReceivedRequest &request) -> QByteArray {
        if (request.method == deleteMethod) {
            *held = {7, 8, 9};
            return json(QJsonObject{{"code", 0}, {"msg", ""}, {"export_path", "/data/export/a.txt"}});
        }
        if (request.method != method)
            return m_standin->answer(request.form);
        return offsetPage(request, *held, listKey, 20);
    });
    open(target);
    QTRY_VERIFY(currentScreen() && currentRouteName() == target);
    QWidget *screen = currentScreen();
    QVERIFY(settled());
    const auto *articles = qobject_cast<ArticleListPage *>(screen);
    PagedTileGrid *grid = articles ? nullptr : screen->findChild<PagedTileGrid *>();
    const auto loaded = [&] { return articles ? articles->model().rows().size() : grid->rows().size(); };
    const auto total = [&] { return articles ? articles->model().total() : grid->total(); };
    QScrollArea *area = articles ? articles->list() : nullptr;
    for (QWidget *up = grid ? grid->parentWidget() : nullptr; !area && up; up = up->parentWidget())
        area = qobject_cast<QScrollArea *>(up);
    QVERIFY(area);
    // Scrolled until at least 100 are loaded.
    for (int round = 0; round < 80 && loaded() < 100; ++round) {
        for (int i = 0; i < 4; ++i)
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        area->verticalScrollBar()->setValue(area->verticalScrollBar()->minimum());
        area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
        QTest::qWait(100);
        QVERIFY(settled());
    }
    QVERIFY(loaded() >= 100);
    QVERIFY(loaded() < 250);
    QCOMPARE(total(), 250);

    auto *all = screen->findChild<LabelledCheckbox *>(QStringLiteral("selectAllBox"));
    QVERIFY(all);
    clickBox(all);
    QWidget *remove = screen->findChild<QWidget *>(deleteButton);
    QVERIFY(remove);
    const ScriptedExport exportForm;
    click(remove);
    QTRY_VERIFY(topDialog() != nullptr);
    m_fake->clearRequests();
    QVERIFY(answerTopDialog());
    QVERIFY(m_fake->waitForRequest(deleteMethod));
    QVERIFY(settled());

    // What is left, and how many, as the back-end now says.
    QTRY_COMPARE(total(), 3);
    QCOMPARE(loaded(), 3);
    QCOMPARE(pageOf(m_fake->lastRequest(method)), 1);
    const int asked = int(m_fake->requests(method).size());
    area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
    QTest::qWait(300);
    QCOMPARE(m_fake->requests(method).size(), asked);
}

void TestPagedLists::rowsThatLeaveNeverHideOthers_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("listKey");
    QTest::addColumn<QString>("deleteMethod");
    QTest::addColumn<QString>("idField");  // the field of the delete that names the rows
    QTest::addColumn<QString>("tickBox");  // the card's tick box, or none
    QTest::addColumn<QString>("deleteButton"); // the bottom bar's delete, or the card's own
    QTest::addColumn<QString>("countLine");
    QTest::addColumn<QString>("action"); // "ticked 3", "own 1", "every loaded", "prepended 1 and ..."
    QTest::addColumn<int>("rowCount");
    QTest::addColumn<QString>("tab"); // the tab chosen first, or none

    struct List
    {
        const char *name, *target, *method, *listKey, *deleteMethod, *idField, *tickBox, *deleteButton, *countLine;
        int rows;
    };
    const List ticked[] = {
        {"articles", "/article", "article.search", "article_list", "article.delete", "check_ids", "articleTickBox",
         "bulkDelete", "articleCount", 47},
        {"keywords", "/article/keyword/list", "article.keyword.search", "keyword_list", "article.keyword.delete",
         "check_ids", "keywordTick", "deleteButton", "keywordCount", 107},
        {"publishing tasks", "/article/publish", "article.publish.search", "publish_list", "article.publish.delete",
         "check_ids", "taskTick", "deleteButton", "publishCount", 37},
        {"products", "/product", "product.search", "product_list", "product.delete", "product_check", "productBox",
         "deleteButton", "productCounter", 37},
    };
    for (const List &list : ticked) {
        for (const char *action : {"ticked 3", "every loaded"}) {
            QTest::addRow("%s, %s", list.name, action)
                << list.target << list.method << list.listKey << list.deleteMethod << list.idField << list.tickBox
                << list.deleteButton << list.countLine << action << list.rows << QString();
        }
    }
    // Exported drafts leave the drafts tab.
    QTest::addRow("articles, ticked 3 exported") << "/article" << "article.search" << "article_list"
                                                 << "article.export.txt" << "check_ids" << "articleTickBox"
                                                 << "bulkExport" << "articleCount" << "ticked 3" << 47 << QString();
    const List own[] = {
        {"album images", "/article/image/list", "image.search", "image_list", "image.delete", "image_id", "",
         "deleteImageButton", "imageCount", 37},
        {"code list", "/article/code/list", "code.search", "code_list", "code.delete", "id", "", "deleteCodeButton",
         "codeCount", 37},
        {"sites carrying an ad code", "/code/web_detail", "code.web.relation", "web_list", "code.web.remove", "web_id",
         "", "removeSiteButton", "carryingSitesTotal", 37},
    };
    for (const List &list : own) {
        QTest::addRow("%s, own 1", list.name) << list.target << list.method << list.listKey << list.deleteMethod
                                              << list.idField << list.tickBox << list.deleteButton << list.countLine
                                              << "own 1" << list.rows << QString();
    }
    // An image imported goes to the top; then one is deleted.
    const List &album = own[0];
    QTest::addRow("%s, prepended 1 and own 1", album.name)
        << album.target << album.method << album.listKey << album.deleteMethod << album.idField << album.tickBox
        << album.deleteButton << album.countLine << "prepended 1 and own 1" << album.rows << QString();
    // Articles written go to the top as running rows; then one is ticked and deleted.
    const List &articles = ticked[0];
    QTest::addRow("%s, prepended 1 and ticked 1", articles.name)
        << articles.target << articles.method << articles.listKey << articles.deleteMethod << articles.idField
        << articles.tickBox << articles.deleteButton << articles.countLine << "prepended 1 and ticked 1" << articles.rows
        << QString();
    // The published tabs: articles deleted there, publishing tasks put back to the drafts.
    QTest::addRow("articles, published tab, ticked 3")
        << articles.target << articles.method << articles.listKey << articles.deleteMethod << articles.idField
        << articles.tickBox << articles.deleteButton << articles.countLine << "ticked 3" << articles.rows << "1";
    const List &tasks = ticked[2];
    QTest::addRow("publishing tasks, published tab, ticked 3 back to drafts")
        << tasks.target << tasks.method << tasks.listKey << tasks.deleteMethod << tasks.idField << tasks.tickBox
        << "draftButton" << tasks.countLine << "ticked 3" << tasks.rows << "1";
}

void TestPagedLists::rowsThatLeaveNeverHideOthers()
{
    QFETCH(QString, target);
    QFETCH(QString, method);
    QFETCH(QString, listKey);
    QFETCH(QString, deleteMethod);
    QFETCH(QString, idField);
    QFETCH(QString, tickBox);
    QFETCH(QString, deleteButton);
    QFETCH(QString, countLine);
    QFETCH(QString, action);
    QFETCH(int, rowCount);
    QFETCH(QString, tab);
    // The back-end's rows, in its order; a page is the slice at (page - 1) * limit (10 unless
    // the request says), a request naming ids (the articles' poll) answers those rows, and a
    // delete takes out the rows it names.
    auto held = std::make_shared<QList<qint64>>();
    for (qint64 id = 1; id <= rowCount; ++id)
        held->append(id);
    m_fake->setDefaultReply([=, this](const ReceivedRequest &request) -> QByteArray {
        if (request.method == QLatin1String("image.upload")) {
            // The new image is the back-end's first.
            held->prepend(500);
            return json(QJsonObject{{"code", 0}, {"msg", ""}, {"image", record(500)}});
        }
        if (request.method == deleteMethod) {
            for (const QString &id : request.form.texts(idField))
                held->removeAll(id.toLongLong());
            return json(QJsonObject{{"code", 0}, {"msg", ""}, {"export_path", "/data/export/a.txt"}});
        }
        if (request.method != method)
            return m_standin->answer(request.form);
        if (const QStringList named = request.form.texts(QStringLiteral("ids")); !named.isEmpty()) {
            QJsonArray rows;
            for (const QString &id : named) {
                if (held->contains(id.toLongLong()))
                    rows.append(record(id.toLongLong()));
            }
            return json(QJsonObject{{"code", 0}, {"msg", ""}, {"total", held->size()}, {listKey, rows}});
        }
        return offsetPage(request, *held, listKey, 10);
    });
    open(target);
    QTRY_VERIFY(currentScreen() && currentRouteName() == target);
    QWidget *screen = currentScreen();
    QVERIFY(settled());
    if (!tab.isEmpty()) {
        auto *tabs = screen->findChild<ToggleTabs *>();
        QVERIFY(tabs && tabs->button(tab));
        click(tabs->button(tab));
        QTRY_COMPARE(tabs->current(), tab);
        QVERIFY(settled());
    }
    auto *articles = qobject_cast<ArticleListPage *>(screen);
    PagedTileGrid *grid = articles ? nullptr
                          : findIn<PagedTileGrid>(screen, idField == QLatin1String("web_id")
                                                              ? QStringLiteral("CarryingSitesColumn")
                                                              : QString());
    QVERIFY(articles || grid);
    const auto shownIds = [&] {
        QList<qint64> ids;
        if (articles) {
            for (const QJsonObject &row : articles->model().rows())
                ids.append(row.value("id").toInteger());
        } else {
            for (const QJsonValue &row : grid->rows())
                ids.append(row.toObject().value("id").toInteger());
        }
        return ids;
    };
    const auto total = [&] { return articles ? articles->model().total() : grid->total(); };
    const auto cardOf = [&](qint64 id) -> QWidget * {
        if (articles)
            return articles->row(id);
        return grid->tileOf(id);
    };
    QScrollArea *area = articles ? articles->list() : nullptr;
    for (QWidget *up = grid ? grid->parentWidget() : nullptr; !area && up; up = up->parentWidget())
        area = qobject_cast<QScrollArea *>(up);
    QVERIFY(area);
    QTRY_VERIFY(!shownIds().isEmpty());
    const QList<qint64> loaded = shownIds();
    QVERIFY(loaded.size() < rowCount);

    const ScriptedExport exportForm;
    const auto confirm = [&] {
        QVERIFY(answerTopDialog());
        QVERIFY(m_fake->waitForRequest(deleteMethod));
        QVERIFY(settled());
        QTRY_VERIFY(!topDialog());
        dismissOverlay();
    };
    m_fake->clearRequests();
    const bool prepended = action.startsWith(QLatin1String("prepended 1"));
    if (prepended && articles) {
        QJsonObject written = record(500);
        written.insert("status", 0);
        written.insert("msg", QStringLiteral("正在写作"));
        const ScriptedWriting writing(held, written);
        click(screen->findChild<QWidget *>(QStringLiteral("writeArticlesButton")));
        QTRY_VERIFY(dynamic_cast<ScriptedDialog *>(topDialog()));
        click(dynamic_cast<ScriptedDialog *>(topDialog())->saveButton());
        QTRY_COMPARE(shownIds().value(0), 500);
        QTRY_VERIFY(!topDialog());
        // Its task ends at the next poll, which the back-end answers with its record.
        QTRY_VERIFY_WITH_TIMEOUT(articles->model().runningIds().isEmpty(), 10000);
        QVERIFY(settled());
        QCOMPARE(shownIds().value(0), 500);
    } else if (prepended) {
        QTemporaryDir pictures;
        const QString path = pictures.filePath(QStringLiteral("a.png"));
        QImage picture(8, 8, QImage::Format_RGB32);
        picture.fill(Qt::blue);
        QVERIFY(picture.save(path));
        click(screen->findChild<QWidget *>(QStringLiteral("importImagesButton")));
        QTRY_VERIFY(qobject_cast<ImageDropDialog *>(topDialog()));
        dropFilesOn(qobject_cast<ImageDropDialog *>(topDialog())->dropArea(), {QUrl::fromLocalFile(path)});
        QTRY_VERIFY(qobject_cast<ImageKeywordDialog *>(topDialog()));
        click(topDialog()->findChild<QPushButton *>(QStringLiteral("skipButton")));
        QTRY_COMPARE(shownIds().value(0), 500);
        QVERIFY(settled());
        QTRY_VERIFY(!topDialog());
        dismissOverlay();
    }
    if (action.endsWith(QLatin1String("own 1"))) {
        QWidget *card = cardOf(loaded.at(2));
        QVERIFY(card);
        QWidget *remove = card->findChild<QWidget *>(deleteButton);
        QVERIFY(remove);
        click(remove);
        confirm();
    } else {
        const QList<qint64> chosen = action == QLatin1String("ticked 3")          ? loaded.mid(1, 3)
                                     : action.endsWith(QLatin1String("ticked 1")) ? loaded.mid(2, 1)
                                                                                  : loaded;
        for (const qint64 id : chosen) {
            QWidget *card = cardOf(id);
            // Out of view: scrolled down to, as a person would, a little at a time (so that the
            // end of the list, which would load the next page, is not reached first).
            QScrollBar *bar = area->verticalScrollBar();
            for (int value = 0; !card && value <= bar->maximum(); value += std::max(1, bar->pageStep() / 4)) {
                bar->setValue(value);
                QCoreApplication::processEvents();
                card = cardOf(id);
            }
            QVERIFY(card);
            auto *box = card->findChild<LabelledCheckbox *>(tickBox);
            QVERIFY(box);
            clickBox(box);
        }
        area->verticalScrollBar()->setValue(0);
        QWidget *remove = screen->findChild<QWidget *>(deleteButton);
        QVERIFY(remove);
        click(remove);
        confirm();
        QCOMPARE(m_fake->lastRequest(deleteMethod).form.texts(idField).size(), chosen.size());
        // None of them stays ticked: the action, pressed again, has nothing to ask about.
        if (remove->isVisible()) {
            click(remove);
            QTest::qWait(300);
            QVERIFY(!topDialog());
            dismissOverlay();
        }
    }
    if (QTest::currentTestFailed())
        return;
    int gone = int(loaded.size());
    if (action.endsWith(QLatin1String("own 1")) || action.endsWith(QLatin1String("ticked 1")))
        gone = 1;
    else if (action == QLatin1String("ticked 3"))
        gone = 3;
    QCOMPARE(held->size(), rowCount + (prepended ? 1 : 0) - gone);

    // The rest loads as the person scrolls, and the list never asks for page 1 as a new list.
    const auto more = [&] { return shownIds().size() < held->size(); };
    scrollToTheEnd(area, method, {}, more);
    QCOMPARE(shownIds(), *held);
    QCOMPARE(total(), held->size());
    auto *count = screen->findChild<TextLabel *>(countLine);
    QVERIFY(count);
    const QString countText = count->text();
    QVERIFY2(countText.contains(QString::number(held->size())), qPrintable(countText));
    if (countText.contains(u'/'))
        QVERIFY2(countText.contains(QStringLiteral("%1/%1").arg(held->size())), qPrintable(countText));
    // Nothing more is asked for once every row shows.
    const int asked = int(m_fake->requests(method).size());
    area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
    QTest::qWait(200);
    QCOMPARE(m_fake->requests(method).size(), asked);
}

QTEST_MAIN(TestPagedLists)
#include "tst_paged_lists.moc"
