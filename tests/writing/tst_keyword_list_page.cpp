// The keyword list against the fake back-end: its search requests and texts, the bulk add with
// its parsing and reverse batches (one refused, a field checked again after a refusal, a run
// that keeps the dialog until its end), the bulk actions with their exact fields, and the side
// panel acting on one keyword.
#include "writing_fixture.h"

#include "products_ui/products_ui_support.h"

#include "common/lists/paged_tile_grid.h"
#include "common/style/tap_area.h"
#include "frame/page_frame.h"
#include "writing/ui/keyword_list_page.h"
#include "support/dialog_waits.h"

#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>

using namespace WritingTest;

namespace {
// Odd ids get a count of 0 and even ids get their own id as the count: id 2 has 2 articles, id 3
// has none. The name joins a word and its synonym with an ASCII bar, which the list draws as a
// full-width one.
QJsonArray keywords(std::initializer_list<qint64> ids)
{
    QJsonArray list;
    for (qint64 id : ids)
        list.append(QJsonObject{{"id", id}, {"name", QStringLiteral("词%1|同义%1").arg(id)}, {"articles", id % 2 ? 0 : id}});
    return list;
}

// The total is passed apart from the rows, so a reply can claim more keywords than it carries,
// such as 100 rows of 130.
QByteArray page(const QJsonArray &list, qint64 total)
{
    return json(QJsonObject{{"code", 0}, {"msg", ""}, {"keyword_list", list}, {"total", total}});
}

// The id comes back as gid=5 in the requests, and the name becomes the page title.
const QJsonObject kGroup{{"id", 5}, {"name", "建站教程"}, {"auto_write", false}};

// Reads the grid's rows rather than its cells, so rows scrolled out of view count too, and a
// comparison also checks their order.
QList<qint64> shownIds(KeywordListPage *list)
{
    QList<qint64> out;
    for (const QJsonValue &row : list->grid()->rows())
        out.append(row.toObject().value("id").toInteger());
    return out;
}

// Gives null when the keyword has no cell at the moment, as happens to one scrolled out of view,
// or when the cell has no such part. That lets a test poll it until the cell is back.
QWidget *cellPart(KeywordListPage *list, qint64 id, const char *name)
{
    QWidget *cell = list->cellOf(id);
    return cell ? cell->findChild<QWidget *>(name) : nullptr;
}
} // namespace

// Qt Test runs each private slot as a test, once per row of its _data slot, with init and cleanup
// around every run. openList is a plain private method, so it is not taken for a test.
class TestKeywordListPage final : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void opensFromSearch();
    void cellsAndPaging_data();
    void cellsAndPaging();
    void bulkAdd_data();
    void bulkAdd();
    void addAfterRefusal_data();
    void addAfterRefusal();
    void addRunHoldsTheDialog();
    void bulkDelete_data();
    void bulkDelete();
    void bulkWriteAndCount();
    void sidePanel();

private:
    KeywordListPage *openList(const QJsonObject &arguments, const QJsonArray &list, qint64 total);
    // Made anew for every run, so replies set and requests recorded by one run don't reach the
    // next.
    std::unique_ptr<ServersUiFixture> m_ui;
};

// When the check fails here, Qt Test skips the test function itself, so the tests can use the
// fixture without checking it again.
void TestKeywordListPage::init()
{
    m_ui = std::make_unique<ServersUiFixture>();
    QVERIFY(m_ui->ready());
}

// The menu indices are global and outlive the fixture. cellsAndPaging sets them to 2 and 1, and
// without the reset the next run would start from that section.
void TestKeywordListPage::cleanup()
{
    m_ui.reset();
    globals().menuIndex = 0;
    globals().menuSubIndex = 0;
}

// The reply is set before the route opens, because opening the page sends the first search.
// Returns null on timeout, so every caller checks the result before using it.
KeywordListPage *TestKeywordListPage::openList(const QJsonObject &arguments, const QJsonArray &list, qint64 total)
{
    m_ui->fake().setReply("article.keyword.search", page(list, total));
    openRoute("/article/keyword/list", arguments);
    KeywordListPage *shown = nullptr;
    // Each poll casts the current screen again, as the earlier screen may still be up. The request
    // check matters for an empty list: the grid has zero rows before any search has gone out, so
    // the row count alone would match too early.
    if (!QTest::qWaitFor([&] {
            shown = qobject_cast<KeywordListPage *>(currentScreen());
            return shown && !isOverlayShown() && shown->grid()->rows().size() == list.size() &&
                   !m_ui->fake().requests("article.keyword.search").isEmpty();
        }))
        return nullptr;
    return shown;
}

void TestKeywordListPage::opensFromSearch()
{
    KeywordListPage *list = openList(QJsonObject{{"keyword", "建站 教程"}}, keywords({1, 2}), 2);
    QVERIFY(list);
    // The whole form is compared in order. The text is split at its space into two keywords
    // fields, and gid is 0 because no group was passed.
    QCOMPARE(sentFields(m_ui->fake().lastRequest("article.keyword.search")),
             (QStringList{"method=article.keyword.search", "gid=0", "page=1", "limit=100", "keywords=建站", "keywords=教程"}));
    QCOMPARE(list->findChild<PageFrame *>()->titleLabel()->text(), QStringLiteral("搜索结果"));
    // Adding needs a group to add to, so a page opened from a search has no add button at all, not
    // a hidden one.
    QVERIFY(!list->findChild<QPushButton *>("addKeywordsButton"));
    QCOMPARE(child<TextInput>(list, "searchInput")->text(), QStringLiteral("建站 教程"));
    // An empty search is one empty word.
    typeInto(child<TextInput>(list, "searchInput"), "");
    click(child<QWidget>(list, "searchButton"));
    // mid(4) drops method, gid, page and limit, which leaves only the search words.
    QTRY_COMPARE(sentFields(m_ui->fake().lastRequest("article.keyword.search")).mid(4), QStringList{"keywords="});
}

// Each row gives a window size and the name of its screenshot, so the geometry checks run at both
// widths.
void TestKeywordListPage::cellsAndPaging_data()
{
    QTest::addColumn<QSize>("windowSize");
    QTest::addColumn<QString>("shot");
    QTest::newRow("1024 x 750") << QSize(1024, 750) << "keyword_list";
    QTest::newRow("1280 x 900") << QSize(1280, 900) << "keyword_list_1280";
}

void TestKeywordListPage::cellsAndPaging()
{
    QFETCH(QSize, windowSize);
    QFETCH(QString, shot);
    // Opened from the library section, beside its sub menu, as a person reaches it.
    globals().menuIndex = 2;
    globals().menuSubIndex = 1;
    m_ui->window().resize(windowSize);
    // A resize may take effect later, so the page opens only once the window has its new size.
    QTRY_COMPARE(m_ui->window().size(), windowSize);
    // A hundred rows fill one page at limit=100, and the total of 130 leaves a second page to
    // load. Only keyword 2 has articles, so cells with and without a count stand next to each
    // other.
    QJsonArray first;
    for (int i = 1; i <= 100; ++i)
        first.append(QJsonObject{{"id", i}, {"name", QStringLiteral("词%1|同义").arg(i)}, {"articles", i == 2 ? 6 : 0}});
    KeywordListPage *list = openList(QJsonObject{{"group", kGroup}}, first, 130);
    QVERIFY(list);
    QCOMPARE(list->findChild<PageFrame *>()->titleLabel()->text(), QStringLiteral("建站教程"));
    QCOMPARE(list->findChild<QPushButton *>("addKeywordsButton")->toolTip(), QStringLiteral("新增关键词"));
    // Loaded rows come first, then the total the back-end reported.
    QCOMPARE(child<TextLabel>(list, "keywordCount")->text(), QStringLiteral("共发现 100/130 个关键词"));
    QCOMPARE(qobject_cast<TextLabel *>(cellPart(list, 1, "keywordName"))->text(), QStringLiteral("词1｜同义"));
    // No count for no articles; the tooltip still says it.
    QCOMPARE(qobject_cast<TextLabel *>(cellPart(list, 1, "keywordArticles"))->text(), QString());
    QCOMPARE(cellPart(list, 1, "keywordArticlesLink")->toolTip(), QStringLiteral("0 篇文章"));
    QCOMPARE(qobject_cast<TextLabel *>(cellPart(list, 2, "keywordArticles"))->text(), QStringLiteral("6"));
    QCOMPARE(list->cellOf(1)->height(), 40);
    // The name and the count under it stand in the middle of the cell, each at its whole height:
    // the name's letters as far from the top edge as the count's icon from the bottom edge,
    // with a count (2) and without (1).
    for (const qint64 id : {1, 2}) {
        QWidget *cell = list->cellOf(id);
        // Parts may sit at different depths inside the cell, so their own geometry would be
        // relative to different parents. Mapping them to the cell makes the positions comparable.
        const auto inCell = [cell](QWidget *part) { return QRect(part->mapTo(cell, QPoint(0, 0)), part->size()); };
        auto *name = qobject_cast<TextLabel *>(cellPart(list, id, "keywordName"));
        QWidget *link = cellPart(list, id, "keywordArticlesLink");
        auto *icon = link->findChild<QLabel *>();
        QVERIFY(name && icon);
        const QRect nameRect = inCell(name);
        // The name's one line is drawn centred in its line box, from the label's top.
        const QFontMetricsF metrics(name->font());
        // Half the spare height lies above the text. With a size hint of 20, an ascent of 12 and a
        // descent of 4, the spare is 4, so the baseline is 2 + 12 = 14 below the label's top.
        const qreal baseline =
            nameRect.top() + (name->sizeHint().height() - metrics.ascent() - metrics.descent()) / 2 + metrics.ascent();
        // The tight rectangle is measured from the baseline, so its top is negative for letters
        // above it: a baseline at 14 and a top of -11 put the letters' upper edge at 3.
        const qreal lettersTop = baseline + metrics.tightBoundingRect(name->text()).top();
        const qreal above = lettersTop;
        // QRect::bottom() is the last row inside the rectangle, hence the + 1. In a cell 40 high,
        // an icon at 22 with height 12 has its bottom at 33, which leaves 40 - 34 = 6 below it.
        const qreal below = cell->height() - (inCell(icon).bottom() + 1);
        // Carries the measured numbers into the failure message, since a bare failed comparison
        // would not tell which edge is off.
        const QString where = QStringLiteral("keyword %1: %2 above the name, %3 below the icon; name %4 of %5")
                                  .arg(id)
                                  .arg(above)
                                  .arg(below)
                                  .arg(nameRect.height())
                                  .arg(name->sizeHint().height());
        // The layout may squeeze a label below its size hint and cut its letters. This must hold
        // first, because the baseline above was worked out from the size hint.
        QVERIFY2(nameRect.height() >= name->sizeHint().height(), qPrintable(where));
        QVERIFY2(nameRect.bottom() < inCell(icon).top(), qPrintable(where));
        // The distance above is fractional and the one below is in whole pixels, so the two may
        // differ by up to 1.5.
        QVERIFY2(above >= 4 && below >= 4 && std::abs(above - below) <= 1.5, qPrintable(where));
    }
    // The next page only once the last cell shows.
    QCOMPARE(m_ui->fake().requests("article.keyword.search").size(), 1);
    // The tap on the cell opens the side panel, so the screenshot shows the list with the panel
    // beside it.
    click(cellPart(list, 2, "keywordCellTap"));
    QVERIFY(child<QWidget>(list, "keywordSidePanel")->isVisible());
    shoot(&m_ui->window(), shot);
    // Must be set before the scroll, or page 2 would be answered with the first hundred rows
    // again.
    m_ui->fake().setReply("article.keyword.search", page(keywords({101, 102}), 130));
    QScrollBar *bar = list->scrollArea()->verticalScrollBar();
    bar->setValue(bar->maximum());
    // 100 + 2 rows: the second page is added to the first and does not replace it.
    QTRY_COMPARE(list->grid()->rows().size(), 102);
    // Index 2 is the page field, after method and gid.
    QCOMPARE(sentFields(m_ui->fake().lastRequest("article.keyword.search")).at(2), QStringLiteral("page=2"));

    // The count opens the keyword's articles (its cell exists again once it is back in view).
    bar->setValue(0);
    QTRY_VERIFY(cellPart(list, 2, "keywordArticlesLink"));
    click(cellPart(list, 2, "keywordArticlesLink"));
    QTRY_COMPARE(currentRouteName(), QStringLiteral("/article"));
    // The title keeps the ASCII bar of the stored name; only the cell shows the full-width one.
    QCOMPARE(currentRouteArguments().value("title").toString(), QStringLiteral("关键词：词2|同义"));
    QCOMPARE(currentRouteArguments().value("keyword_id").toInteger(), 2);
}

// "failing" is the zero-based index of the batch to refuse, or -1 for none. "batches" lists the
// keywords expected in each request, in sending order.
void TestKeywordListPage::bulkAdd_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("failing");
    QTest::addColumn<QList<QStringList>>("batches");
    QStringList many;
    for (int i = 1; i <= 250; ++i)
        many.append(QStringLiteral("k%1").arg(i));
    // Counts down with both ends included: reversed(201, 250) runs from k250 to k201.
    const auto reversed = [&](int from, int to) {
        QStringList out;
        for (int i = to; i >= from; --i)
            out.append(QStringLiteral("k%1").arg(i));
        return out;
    };
    // The text splits into 苹果, 香蕉, " 橙子 ", an empty piece and 梨. The empty piece is dropped, the
    // spaces around 橙子 stay, and the other four go out in reverse.
    QTest::newRow("comma, full-width comma and breaks") << "苹果，香蕉, 橙子 \n\n梨" << -1
                                                        << QList<QStringList>{{"梨", " 橙子 ", "香蕉", "苹果"}};
    // Batches are cut at 100 lines, giving 100, 100 and 50. The order is reversed inside each
    // batch, while the batches themselves go out from the first line to the last.
    QTest::newRow("250 lines, the second batch refused")
        << many.join(u'\n') << 1 << QList<QStringList>{reversed(1, 100), reversed(101, 200), reversed(201, 250)};
    // Text made of separators passes the check for an empty field, so one request still goes out,
    // with no keywords in it.
    QTest::newRow("separators only: one empty request") << ",\n，" << -1 << QList<QStringList>{{}};
}

void TestKeywordListPage::bulkAdd()
{
    QFETCH(QString, text);
    QFETCH(int, failing);
    QFETCH(QList<QStringList>, batches);
    // A library without keywords, which the added ones fill.
    KeywordListPage *list = openList(QJsonObject{{"group", kGroup}}, QJsonArray(), 0);
    QVERIFY(list);
    // The empty state must show first; otherwise its absence at the end would prove nothing.
    QTRY_VERIFY(list->isEmptyFlag());
    // Queued replies are used up one per request, so the reply at the failing index answers
    // exactly that batch. With -1 no index matches and all of them succeed.
    QList<QByteArray> replies;
    for (int i = 0; i < batches.size(); ++i)
        replies.append(i == failing ? failure(1, "第二批失败") : json(QJsonObject{{"code", 0}, {"msg", ""}}));
    m_ui->fake().queueReplies("article.keyword.add", replies);
    click(list->findChild<QPushButton *>("addKeywordsButton"));
    auto *dialog = waitForDialog<DialogLayer>("keywordAddDialog");
    QVERIFY(dialog);
    shoot(&m_ui->window(), "keyword_add");
    auto *input = child<TextInput>(dialog, "keywordsInput");
    input->setText(text);
    // Changed only after the list has opened empty, so that rows 1 and 2 can come only from the
    // reload after the batches.
    m_ui->fake().setReply("article.keyword.search", page(keywords({1, 2}), 2));
    click(child<QPushButton>(dialog, "submitButton"));
    // The dialog closes only when the run is over, so the requests are counted after it has gone.
    QVERIFY(dialogsGone());
    const QList<ReceivedRequest> sent = m_ui->fake().requests("article.keyword.add");
    // The count includes the batch after the refused one: a refusal does not stop the run.
    QCOMPARE(sent.size(), batches.size());
    for (int i = 0; i < batches.size(); ++i) {
        QCOMPARE(sent.at(i).form.text("gid"), QStringLiteral("5"));
        QCOMPARE(sent.at(i).form.texts("keywords"), batches.at(i));
    }
    if (failing >= 0)
        QCOMPARE(toastOnce(OverlayContent::ErrorToast), QStringLiteral("第二批失败"));
    // Page 1 again, whatever came of the batches.
    QTRY_COMPARE(shownIds(list), (QList<qint64>{1, 2}));
    QCOMPARE(sentFields(m_ui->fake().lastRequest("article.keyword.search")).at(2), QStringLiteral("page=1"));
    QVERIFY(!list->isEmptyFlag());
}

// The typed row expects one keyword "ab", so neither "a" nor a repeat may go out while typing. The
// pasted row expects its two lines in reverse, as in any batch.
void TestKeywordListPage::addAfterRefusal_data()
{
    QTest::addColumn<bool>("paste");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("sent");
    QTest::newRow("typed key by key") << false << "ab" << QStringList{"ab"};
    QTest::newRow("a pasted list") << true << "a\nb" << QStringList{"b", "a"};
}

// After a refused "提交" the field is checked on every change; what goes out is still the text
// as it stands when "提交" is pressed, once.
void TestKeywordListPage::addAfterRefusal()
{
    QFETCH(bool, paste);
    QFETCH(QString, text);
    QFETCH(QStringList, sent);
    KeywordListPage *list = openList(QJsonObject{{"group", kGroup}}, keywords({1}), 1);
    QVERIFY(list);
    click(list->findChild<QPushButton *>("addKeywordsButton"));
    auto *dialog = waitForDialog<DialogLayer>("keywordAddDialog");
    QVERIFY(dialog);
    // Pressing with an empty field brings the toast and leaves the dialog open. The single request
    // counted at the end shows that this press sent nothing.
    click(child<QPushButton>(dialog, "submitButton"));
    QCOMPARE(toastOnce(OverlayContent::InfoToast), QStringLiteral("请输入关键词"));
    tapAwayToast();
    auto *input = child<TextInput>(dialog, "keywordsInput");
    if (paste) {
        // Goes through the clipboard and a real Ctrl+V, so the change reaches the field as a
        // user's paste does and not through setText.
        QApplication::clipboard()->setText(text);
        input->editor()->setFocus(Qt::MouseFocusReason);
        QTest::keyClick(input->editor(), Qt::Key_V, Qt::ControlModifier);
        // The line break must survive the paste, since it is what separates the two keywords.
        QCOMPARE(input->text(), text);
    } else {
        typeInto(input, text);
    }
    click(child<QPushButton>(dialog, "submitButton"));
    QVERIFY(dialogsGone());
    const QList<ReceivedRequest> adds = m_ui->fake().requests("article.keyword.add");
    QCOMPARE(adds.size(), 1);
    QCOMPARE(adds.first().form.texts("keywords"), sent);
}

// A run of batches keeps the busy overlay and the dialog until its last reply, whatever the
// earlier ones said; a second press meanwhile sends nothing. The last refusal is told after.
void TestKeywordListPage::addRunHoldsTheDialog()
{
    KeywordListPage *list = openList(QJsonObject{{"group", kGroup}}, keywords({1}), 1);
    QVERIFY(list);
    // 250 lines make three batches. The two refusals have different texts, so the toast at the end
    // shows which one was kept.
    m_ui->fake().queueReplies("article.keyword.add",
                              {failure(1, "第一批失败"), json(QJsonObject{{"code", 0}, {"msg", ""}}), failure(1, "第三批失败")});
    // Held replies stop the run between batches, which gives the test a moment to look at the
    // overlay and the dialog.
    m_ui->fake().holdReplies("article.keyword.add");
    click(list->findChild<QPushButton *>("addKeywordsButton"));
    auto *dialog = waitForDialog<DialogLayer>("keywordAddDialog");
    QVERIFY(dialog);
    QStringList lines;
    for (int i = 1; i <= 250; ++i)
        lines.append(QStringLiteral("k%1").arg(i));
    child<TextInput>(dialog, "keywordsInput")->setText(lines.join(u'\n'));
    click(child<QPushButton>(dialog, "submitButton"));
    QVERIFY(m_ui->fake().waitForHeld("article.keyword.add"));
    // The first batch is refused; the second is on its way.
    m_ui->fake().releaseHeld("article.keyword.add");
    // A second request proves that the run went on after the refusal. Its reply is then held as
    // well, so the run stays in the middle while the checks below look at it.
    QVERIFY(m_ui->fake().waitForRequest("article.keyword.add", 2));
    QVERIFY(m_ui->fake().waitForHeld("article.keyword.add"));
    QCOMPARE(overlayContent(), OverlayContent::Busy);
    QCOMPARE(overlayText(), QStringLiteral("正在保存关键词"));
    QCOMPARE(topDialog(), dialog);
    // The press lands while the second batch is pending. Had it started another run, there would
    // be more than three requests at the end.
    click(child<QPushButton>(dialog, "submitButton"));
    // Holding is switched off before the release, or the third batch's reply would be held too and
    // the dialog would never close.
    m_ui->fake().holdReplies("article.keyword.add", false);
    m_ui->fake().releaseHeld("article.keyword.add");
    QVERIFY(dialogsGone());
    QCOMPARE(toastOnce(OverlayContent::ErrorToast), QStringLiteral("第三批失败"));
    const QList<ReceivedRequest> adds = m_ui->fake().requests("article.keyword.add");
    QCOMPARE(adds.size(), 3);
    QCOMPARE(adds.last().form.texts("keywords").first(), QStringLiteral("k250"));
}

// "toggled" depends on "all": after select-all a click unticks the row and it is sent as
// uncheck_ids, otherwise it ticks the row and it is sent as check_ids. "left" is what must remain,
// and "total" is what the back-end first reports.
void TestKeywordListPage::bulkDelete_data()
{
    QTest::addColumn<bool>("all");
    QTest::addColumn<QList<qint64>>("toggled");
    QTest::addColumn<QStringList>("selectionFields");
    QTest::addColumn<QList<qint64>>("left");
    QTest::addColumn<qint64>("total");
    QTest::newRow("all but two") << true << QList<qint64>{2, 4}
                                 << QStringList{"check_all=true", "uncheck_ids=2", "uncheck_ids=4"} << QList<qint64>{2, 4}
                                 << qint64(4);
    QTest::newRow("two ticked") << false << QList<qint64>{1, 3} << QStringList{"check_all=false", "check_ids=1", "check_ids=3"}
                                << QList<qint64>{2, 4} << qint64(4);
    QTest::newRow("all of them") << true << QList<qint64>{} << QStringList{"check_all=true"} << QList<qint64>{} << qint64(4);
    // Four of 250 loaded: the back-end deletes the others too.
    QTest::newRow("all but two of 250") << true << QList<qint64>{2, 4}
                                        << QStringList{"check_all=true", "uncheck_ids=2", "uncheck_ids=4"}
                                        << QList<qint64>{2, 4} << qint64(250);
    QTest::newRow("all of 250") << true << QList<qint64>{} << QStringList{"check_all=true"} << QList<qint64>{} << qint64(250);
}

void TestKeywordListPage::bulkDelete()
{
    QFETCH(bool, all);
    QFETCH(QList<qint64>, toggled);
    QFETCH(QStringList, selectionFields);
    QFETCH(QList<qint64>, left);
    QFETCH(qint64, total);
    KeywordListPage *list = openList(QJsonObject{{"group", kGroup}}, keywords({1, 2, 3, 4}), total);
    QVERIFY(list);
    // Select-all comes before the single boxes, because the clicks after it are meant to make
    // exceptions.
    if (all)
        clickBox(child<LabelledCheckbox>(list, "selectAllBox"));
    for (qint64 id : toggled)
        clickBox(qobject_cast<LabelledCheckbox *>(cellPart(list, id, "keywordTick")));
    click(child<QWidget>(list, "deleteButton"));
    QCOMPARE(ProductsTest::confirmText("confirmTitle"), QStringLiteral("删除关键词"));
    QCOMPARE(ProductsTest::confirmText("confirmMessage"), QStringLiteral("此操作无法撤销，是否确认删除选中关键词？"));
    // With every keyword selected the back-end deletes those not loaded too: it keeps only the
    // exceptions, and the list comes again from page 1.
    if (all) {
        // Only the select-all rows get a new search reply. For single ticks the old reply still
        // holds all four keywords, so seeing just 2 and 4 there shows that the rows were taken out
        // without a reload.
        QJsonArray kept;
        for (qint64 id : left)
            kept.append(keywords({id}).first());
        m_ui->fake().setReply("article.keyword.search", page(kept, kept.size()));
    }
    QVERIFY(ProductsTest::answerConfirm(true));
    QVERIFY(m_ui->fake().waitForRequest("article.keyword.delete"));
    // The selection comes before gid and keywords. The empty keywords field says that no search
    // narrows the list.
    const QStringList expected =
        QStringList{"method=article.keyword.delete"} + selectionFields + QStringList{"gid=5", "keywords="};
    QCOMPARE(sentFields(m_ui->fake().lastRequest("article.keyword.delete")), expected);
    // Once the action has ended (with every row selected, page 1 has come again).
    QTRY_VERIFY(!isOverlayShown());
    QTRY_COMPARE(shownIds(list), left);
    // The total must follow the deletion too: 4 - 2 = 2 for two ticked rows, and with all of 250
    // selected but two kept it falls to 2 through the reload.
    QCOMPARE(list->grid()->total(), qint64(left.size()));
    if (all)
        QCOMPARE(sentFields(m_ui->fake().lastRequest("article.keyword.search")).at(2), QStringLiteral("page=1"));
    // Nothing stays selected, so no row left shows ticked.
    QVERIFY(list->selection().isEmpty());
    for (qint64 id : left)
        QVERIFY(!qobject_cast<LabelledCheckbox *>(cellPart(list, id, "keywordTick"))->value());
    QCOMPARE(list->isEmptyFlag(), left.isEmpty());
    QTRY_VERIFY(!isOverlayShown());
}

void TestKeywordListPage::bulkWriteAndCount()
{
    KeywordListPage *list = openList(QJsonObject{{"group", kGroup}}, keywords({1, 2}), 2);
    QVERIFY(list);
    // Nothing is ticked yet, so the button only asks for a selection.
    click(child<QWidget>(list, "writeButton"));
    QCOMPARE(toastOnce(OverlayContent::InfoToast), QStringLiteral("请选择关键词"));
    clearToast();
    QString title;
    // Stands in for the settings dialog: it records the title it was given and holds the settings
    // that must turn up in the request below.
    DialogLauncher::factories().rewriteSettingsDialog = [&title](const QString &text, const DialogLauncher::RewriteSettingsOptions &) {
        title = text;
        return new ScriptedDialog(QJsonObject{{"api_id", 9}, {"script", "{}"}, {"cate_keys", QJsonArray{"000001"}}, {"publish", "{\"gid\":1}"}});
    };
    clickBox(qobject_cast<LabelledCheckbox *>(cellPart(list, 2, "keywordTick")));
    // The total in this reply is the number of tasks named in the toast.
    m_ui->fake().setReply("article.keyword.write", json(QJsonObject{{"code", 0}, {"msg", ""}, {"total", 1}}));
    click(child<QWidget>(list, "writeButton"));
    pressSave();
    QCOMPARE(toastOnce(OverlayContent::InfoToast), QStringLiteral("已成功添加1个写作任务"));
    QCOMPARE(title, QStringLiteral("关键词写文章"));
    // The settings are not sent in one block: api_id and script come before gid and keywords,
    // cate_keys and publish after them.
    QCOMPARE(sentFields(m_ui->fake().lastRequest("article.keyword.write")),
             (QStringList{"method=article.keyword.write", "check_all=false", "check_ids=2", "api_id=9", "script={}", "gid=5",
                          "keywords=", "cate_keys=000001", "publish={\"gid\":1}"}));
    clearToast();

    // Counting reloads page 1, which brings the new counts.
    const qsizetype searches = m_ui->fake().requests("article.keyword.search").size();
    m_ui->fake().setReply("article.keyword.articles", json(QJsonObject{{"code", 0}, {"msg", ""}, {"total", 3}}));
    click(child<QWidget>(list, "countButton"));
    QTRY_COMPARE(m_ui->fake().requests("article.keyword.search").size(), searches + 1);
    // Keyword 2 is still sent without being ticked again: writing articles keeps the selection,
    // unlike deleting.
    QCOMPARE(sentFields(m_ui->fake().lastRequest("article.keyword.articles")),
             (QStringList{"method=article.keyword.articles", "check_all=false", "check_ids=2", "gid=5", "keywords="}));
    QTRY_VERIFY(!isOverlayShown());
}

void TestKeywordListPage::sidePanel()
{
    KeywordListPage *list = openList(QJsonObject{{"group", kGroup}}, keywords({1, 2, 3}), 3);
    QVERIFY(list);
    // Even with a selection and a search, the panel acts on its keyword alone.
    clickBox(child<LabelledCheckbox>(list, "selectAllBox"));
    click(cellPart(list, 3, "keywordCellTap"));
    QCOMPARE(list->chosenId(), 3);
    QCOMPARE(child<TextLabel>(list, "chosenKeywordName")->text(), QStringLiteral("词3｜同义3"));
    m_ui->fake().setReply("article.keyword.articles", json(QJsonObject{{"code", 0}, {"msg", ""}, {"total", 4}}));
    click(child<QWidget>(list, "chosenCountAction"));
    // row() is asked by keyword id, not by position. Keyword 3 started with a count of 0, and the
    // 4 from the reply is put into its row.
    QTRY_COMPARE(list->grid()->row(3).value("articles").toInt(), 4);
    // check_all=false with the one id, although every row is ticked.
    QCOMPARE(sentFields(m_ui->fake().lastRequest("article.keyword.articles")),
             (QStringList{"method=article.keyword.articles", "check_all=false", "check_ids=3", "gid=5", "keywords="}));
    QTRY_VERIFY(!isOverlayShown());

    QJsonObject handed;
    DialogLauncher::factories().aiWritingDialog = [&handed](const QJsonObject &data) {
        handed = data;
        return new ScriptedDialog(QJsonValue());
    };
    click(child<QWidget>(list, "chosenWriteAction"));
    waitForDialog<DialogLayer>("scriptedDialog")->finish();
    // The name is split at its bar, so the word and its synonym arrive as two keywords.
    QCOMPARE(handed.value("keywords").toArray(), (QJsonArray{"词3", "同义3"}));

    click(child<QWidget>(list, "chosenDeleteAction"));
    QCOMPARE(ProductsTest::confirmText("confirmMessage"), QStringLiteral("是否删除关键词「词3|同义3」？"));
    QVERIFY(ProductsTest::answerConfirm(true));
    // The search reply still lists three keywords, so the row must have been removed in place and
    // not by a reload.
    QTRY_COMPARE(shownIds(list), (QList<qint64>{1, 2}));
    QCOMPARE(sentFields(m_ui->fake().lastRequest("article.keyword.delete")),
             (QStringList{"method=article.keyword.delete", "check_all=false", "check_ids=3", "gid=5", "keywords="}));
    // 0 means that no keyword is chosen. Deleting the chosen one clears it, which also hides the
    // panel.
    QCOMPARE(list->chosenId(), 0);
    QVERIFY(!child<QWidget>(list, "keywordSidePanel")->isVisible());
    QCOMPARE(list->grid()->total(), 2);
}

// Supplies main() with a QApplication, which the widgets need. The .moc file is included below
// because the Q_OBJECT class is declared in this .cpp and not in a header.
QTEST_MAIN(TestKeywordListPage)
#include "tst_keyword_list_page.moc"
