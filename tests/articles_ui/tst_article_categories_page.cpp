// The article categories screen against the fake back-end: the tree (shown from one node on),
// selecting a node and the side panel, the filtered article list, the edit dialog for a new and
// an edited category with its parent choice, saving (refusals keep the dialog), deleting (the
// selection goes), and loads that fail or outlive the screen.
#include "articles_ui_support.h"

#include "articles/article_category.h"
#include "articles/ui/article_categories_page.h"
#include "articles/ui/category_edit_dialog.h"
#include "common/forms/dropdown_select.h"
#include "common/style/tap_area.h"
#include "support/dialog_waits.h"

#include <QComboBox>

namespace {
// The same method name scripts the fake's answer and looks up the recorded requests, so a test
// that counts loads counts exactly the calls it has scripted.
const QString kSearch = "article.cate.search";

// Waits for the dialog by object name. The create and the edit form share that name, so callers
// tell them apart by title or fields.
CategoryEditDialog *editDialog()
{
    return waitForDialog<CategoryEditDialog>("categoryEditDialog");
}

// A missing title label gives an empty string, so the caller's comparison fails with a message
// instead of dereferencing null.
QString dialogTitle(QWidget *dialog)
{
    auto *title = child<TextLabel>(dialog, "dialogTitle");
    return title ? title->text() : QString();
}

// The label is dereferenced unchecked, so it must exist whether or not a category is selected.
QString heading(ArticleCategoriesPage *page)
{
    return child<TextLabel>(page, "categoryHeading")->text();
}

// Asks for visibility, not existence: the entry has to stay in the page while nothing is selected,
// because the pointer is used without a check.
bool editEntryShown(ArticleCategoriesPage *page)
{
    return child<TapArea>(page, "editCategoryEntry")->isVisible();
}
} // namespace

// Qt Test runs each private slot as a test, with init() before and cleanup() after it, and feeds a
// slot from the rows of its _data twin. A new slot therefore starts with no requests counted and
// no replies scripted.
class TestArticleCategoriesPage final : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void showsTheTree_data();
    void showsTheTree();
    void tapSelects();
    void allArticles_data();
    void allArticles();
    void createDialog_data();
    void createDialog();
    void editSavesAndSelectsTheSaved();
    void saveRefusals();
    void deleteClearsTheSelection();
    void failedLoads();
    void closedWhileLoading();

private:
    // Opens the screen with these categories as the back-end's answer and returns once the first
    // load is over, or returns null if that state is not reached. Callers check the pointer before
    // use.
    ArticleCategoriesPage *openPage(const QJsonArray &categories);
    // Opens the edit dialog by the panel entry (edit: "编辑删除", else "创建分类").
    CategoryEditDialog *openDialog(ArticleCategoriesPage *page, bool edit);
    // Rebuilt for every test, so scripted replies and request counts do not carry over.
    std::unique_ptr<ServersUiFixture> m_ui;
};

void TestArticleCategoriesPage::init()
{
    m_ui = std::make_unique<ServersUiFixture>();
    QVERIFY(m_ui->ready());
}

void TestArticleCategoriesPage::cleanup()
{
    // Dialogs are closed while the fixture they were opened under still exists; resetting it first
    // would reverse that order.
    closeAllDialogs();
    m_ui.reset();
}

ArticleCategoriesPage *TestArticleCategoriesPage::openPage(const QJsonArray &categories)
{
    // The reply has to be in place before the page opens, since opening it already sends the
    // search.
    m_ui->fake().setReply(kSearch, QJsonObject{{"cate_list", categories}});
    auto *page = m_ui->open<ArticleCategoriesPage>("/article/cate");
    // The three conditions complete each other. With an empty list the category count matches 0
    // before any answer has come, so the single request and the vanished overlay show that the
    // load really ran. A page that searched twice on opening would also end here with null.
    if (!page || !QTest::qWaitFor([&] {
            return m_ui->fake().requests(kSearch).size() == 1 && page->categories().size() == categories.size() &&
                   !isOverlayShown();
        }))
        return nullptr;
    return page;
}

CategoryEditDialog *TestArticleCategoriesPage::openDialog(ArticleCategoriesPage *page, bool edit)
{
    // The edit entry is hidden until a category is selected, so a caller passing true taps a node
    // first.
    click(child<TapArea>(page, edit ? "editCategoryEntry" : "createCategoryEntry"));
    return editDialog();
}

void TestArticleCategoriesPage::showsTheTree_data()
{
    // Each row pairs the back-end's flat list with the lines the tree should show. A line is
    // indented by two spaces per level: "    北京" has four and sits two levels below 新闻.
    QTest::addColumn<QJsonArray>("categories");
    QTest::addColumn<QStringList>("lines"); // empty: "暂无分类"

    // The keys carry the hierarchy, six characters a level: 北京 (aaaaaabbbbbbcccccc) lies under 国内
    // (aaaaaabbbbbb), which lies under 新闻 (aaaaaa). 孤儿 has the key ddddddeeeeee, and no entry has
    // dddddd, so six entries give five lines.
    QTest::newRow("a tree; the orphan is left out")
        << demoCategories() << QStringList{"新闻", "  国内", "    北京", "  国际", "体育"};
    // The one category a user has can be seen (and picked).
    QTest::newRow("one entry") << QJsonArray{category(1, "新闻", "aaaaaa")} << QStringList{"新闻"};
    QTest::newRow("none") << QJsonArray() << QStringList();
    // The list is not empty here but yields no line. The empty text must follow what can be shown,
    // not how many categories were received.
    QTest::newRow("only an orphan") << QJsonArray{category(6, "孤儿", "ddddddeeeeee")} << QStringList();
}

void TestArticleCategoriesPage::showsTheTree()
{
    QFETCH(QJsonArray, categories);
    QFETCH(QStringList, lines);
    ArticleCategoriesPage *page = openPage(categories);
    QVERIFY(page);
    // The whole field list is compared, so an extra parameter in the search would fail as well as
    // a wrong one.
    QCOMPARE(sentFields(m_ui->fake().lastRequest(kSearch)), QStringList{"method=article.cate.search"});
    // Tree and empty text exclude each other, and both hang on the expected lines.
    QCOMPARE(page->treeView()->isTreeShown(), !lines.isEmpty());
    QCOMPARE(child<TextLabel>(page, "emptyCategories")->isVisible(), lines.isEmpty());
    QCOMPARE(page->treeView()->shownLines(), lines);
    // With nothing selected the panel stands for the top level: it has its own heading and offers
    // nothing to edit, while the list and create entries remain usable.
    QCOMPARE(heading(page), QStringLiteral("顶级分类"));
    QVERIFY(!editEntryShown(page));
    QVERIFY(child<TapArea>(page, "allArticlesEntry")->isVisible());
    QVERIFY(child<TapArea>(page, "createCategoryEntry")->isVisible());
    QCOMPARE(highlightedKey(page->treeView()), QString());
    // The tree takes two thirds of the width.
    QVERIFY(page->treeView()->width() > child<QWidget>(page, "categorySidePanel")->width() * 3 / 2);
    // Only the first row has more than one line, so the picture is taken once, with the full tree.
    if (lines.size() > 1)
        shoot(&m_ui->window(), "article_categories_page");
}

void TestArticleCategoriesPage::tapSelects()
{
    ArticleCategoriesPage *page = openPage(demoCategories());
    QVERIFY(page);
    // A node with children is selected like any other.
    for (const auto &[key, name] : {std::pair{"aaaaaabbbbbb", "国内"}, std::pair{"aaaaaabbbbbbcccccc", "北京"}}) {
        // The second round taps 北京 while 国内 is still selected, so it also shows that a tap moves
        // the selection.
        QVERIFY(tapNode(page->treeView(), key));
        QCOMPARE(page->selectedKey(), QString(key));
        QCOMPARE(highlightedKey(page->treeView()), QString(key));
        QCOMPARE(heading(page), QString(name));
        // The selection is the complete record from the list, not just its key; the edit dialog
        // and the article list need its id and name.
        QCOMPARE(page->selection(), ArticleCategory::findByKey(demoCategories(), key).value());
        QVERIFY(editEntryShown(page));
    }
    // Selecting works on the list already loaded: the one request is the one from opening.
    QCOMPARE(m_ui->fake().requests(kSearch).size(), 1);
    shoot(&m_ui->window(), "article_categories_selected");
}

void TestArticleCategoriesPage::allArticles_data()
{
    // The arguments are compared as a whole object. A cate_id of 0 or null in the first row would
    // fail, because the key has to be absent there.
    QTest::addColumn<QString>("key");
    QTest::addColumn<QJsonObject>("arguments");
    QTest::newRow("nothing selected: all, no category id") << QString() << QJsonObject{{"title", "分类：全部"}};
    QTest::newRow("the selected category") << "aaaaaabbbbbb" << QJsonObject{{"title", "分类：国内"}, {"cate_id", 2}};
}

void TestArticleCategoriesPage::allArticles()
{
    QFETCH(QString, key);
    QFETCH(QJsonObject, arguments);
    ArticleCategoriesPage *page = openPage(demoCategories());
    QVERIFY(page);
    if (!key.isEmpty())
        QVERIFY(tapNode(page->treeView(), key));
    click(child<TapArea>(page, "allArticlesEntry"));
    // The comparison is retried because the route may change after the click has returned.
    QTRY_COMPARE(currentRouteName(), QStringLiteral("/article"));
    QCOMPARE(currentRouteArguments(), arguments);
}

void TestArticleCategoriesPage::createDialog_data()
{
    // The selection decides two things in the create dialog: the parent it starts with, and
    // whether its left button deletes that selection or merely cancels.
    QTest::addColumn<QString>("selectedKey");
    QTest::addColumn<QString>("parentShown"); // "" : the hint
    QTest::addColumn<QString>("leftButton");
    QTest::addColumn<QStringList>("sent");

    // An id of 0 marks a category that does not exist yet, and a parent_id of 0 puts it at the top
    // level.
    QTest::newRow("nothing selected: at the top level")
        << QString() << QString() << "cancelButton"
        << QStringList{"method=article.cate.save", "id=0", "name=财经", "parent_id=0"};
    // The parent is sent as an id although the tree works with keys: aaaaaabbbbbb is 国内, whose id
    // is 2.
    QTest::newRow("under the selection") << "aaaaaabbbbbb"
                                         << "国内"
                                         << "deleteButton"
                                         << QStringList{"method=article.cate.save", "id=0", "name=财经", "parent_id=2"};
}

void TestArticleCategoriesPage::createDialog()
{
    QFETCH(QString, selectedKey);
    QFETCH(QString, parentShown);
    QFETCH(QString, leftButton);
    QFETCH(QStringList, sent);
    ArticleCategoriesPage *page = openPage(demoCategories());
    QVERIFY(page);
    if (!selectedKey.isEmpty())
        QVERIFY(tapNode(page->treeView(), selectedKey));

    CategoryEditDialog *dialog = openDialog(page, false);
    QVERIFY(dialog);
    QCOMPARE(dialogTitle(dialog), QStringLiteral("创建分类"));
    QCOMPARE(dialog->parentSelect()->comboBox()->currentText(), parentShown);
    // The hint is set in both rows; it can be seen only while the current text is empty.
    QCOMPARE(dialog->parentSelect()->comboBox()->placeholderText(), QStringLiteral("请选择父级分类"));
    // Creating offers every entry as the parent.
    QCOMPARE(dialog->parentSelect()->labels(), (QStringList{"新闻", "国内", "北京", "国际", "体育", "孤儿"}));
    QCOMPARE(dialog->nameInput()->text(), QString());
    QCOMPARE(dialog->nameInput()->lineEdit()->placeholderText(), QStringLiteral("分类名称"));
    auto *left = child<QPushButton>(dialog, leftButton);
    QVERIFY(left && left->isVisible());
    QCOMPARE(left->text(), leftButton == "deleteButton" ? QStringLiteral("删除") : QStringLiteral("取消"));
    QCOMPARE(child<QWidget>(dialog, "categoryEditContent")->width(), 320 + 50);
    if (!selectedKey.isEmpty())
        shoot(&m_ui->window(), "category_edit_dialog_create");

    // The blanks around the name must not reach the back-end: the expected field is name=财经.
    typeInto(dialog->nameInput(), "  财经 ");
    // The new key is the parent's key plus six characters, aaaaaabbbbbb + ffffff, or ffffff alone
    // at the top. The page learns it from the save reply.
    const QJsonObject saved = category(7, "财经", selectedKey.isEmpty() ? "ffffff" : "aaaaaabbbbbbffffff");
    m_ui->fake().setReply("article.cate.save", QJsonObject{{"cate", saved}});
    QJsonArray after = demoCategories();
    after.append(saved);
    // Replaced before the submit, because a successful save makes the page search again and the
    // tree must then contain the new entry.
    m_ui->fake().setReply(kSearch, QJsonObject{{"cate_list", after}});
    click(child<QPushButton>(dialog, "submitButton"));
    QVERIFY(dialogsGone());
    QCOMPARE(sentFields(m_ui->fake().lastRequest("article.cate.save")), sent);
    // The dialog may close before the reload has finished, so the list is awaited.
    QTRY_COMPARE(page->categories(), after);
    // One search from opening and one after the save; a second reload would make it three.
    QCOMPARE(m_ui->fake().requests(kSearch).size(), 2);
    QCOMPARE(page->selection(), saved);
    // The node can be highlighted only after the reloaded tree contains its key, hence the retry.
    QTRY_COMPARE(highlightedKey(page->treeView()), saved.value("uni_key").toString());
    QCOMPARE(heading(page), QStringLiteral("财经"));
}

void TestArticleCategoriesPage::editSavesAndSelectsTheSaved()
{
    ArticleCategoriesPage *page = openPage(demoCategories());
    QVERIFY(page);
    QVERIFY(tapNode(page->treeView(), "aaaaaabbbbbb"));
    CategoryEditDialog *dialog = openDialog(page, true);
    QVERIFY(dialog);
    QCOMPARE(dialogTitle(dialog), QStringLiteral("修改分类"));
    QCOMPARE(dialog->nameInput()->text(), QStringLiteral("国内"));
    // The parent as the keys tell it; neither the category nor its subtree is offered.
    QCOMPARE(dialog->parentSelect()->comboBox()->currentText(), QStringLiteral("新闻"));
    // Of the six entries 国内 and 北京 are missing, as both keys begin with aaaaaabbbbbb. Offering
    // them would allow a category to be moved beneath itself.
    QCOMPARE(dialog->parentSelect()->labels(), (QStringList{"新闻", "国际", "体育", "孤儿"}));
    QCOMPARE(child<QPushButton>(dialog, "deleteButton")->text(), QStringLiteral("删除"));
    shoot(&m_ui->window(), "category_edit_dialog_edit");

    // Moved under 体育 and renamed; the reply's cate becomes the selection.
    dialog->parentSelect()->choose("5");
    typeInto(dialog->nameInput(), "国内新闻");
    // The move changes the key from aaaaaabbbbbb to bbbbbbbbbbbb. Looking for the old key after
    // the reload would find nothing, so the selection has to come from this record.
    const QJsonObject saved = category(2, "国内新闻", "bbbbbbbbbbbb", 5);
    m_ui->fake().setReply("article.cate.save", QJsonObject{{"cate", saved}});
    // Held back so that the busy state lasts long enough to be inspected.
    m_ui->fake().holdReplies("article.cate.save");
    // 北京 moves along with its parent: its key now begins with bbbbbbbbbbbb, which is what keeps it
    // indented under 国内新闻.
    const QJsonArray after{category(1, "新闻", "aaaaaa"), category(5, "体育", "bbbbbb"), saved,
                           category(3, "北京", "bbbbbbbbbbbbcccccc", 2)};
    m_ui->fake().setReply(kSearch, QJsonObject{{"cate_list", after}});
    click(child<QPushButton>(dialog, "submitButton"));
    QVERIFY(m_ui->fake().waitForHeld("article.cate.save"));
    QCOMPARE(overlayContent(), OverlayContent::Busy);
    QCOMPARE(overlayText(), QStringLiteral("正在保存分类"));
    // Holding is switched off before the waiting reply is released, so the second save further
    // down is answered at once.
    m_ui->fake().holdReplies("article.cate.save", false);
    m_ui->fake().releaseHeld("article.cate.save");
    QVERIFY(dialogsGone());
    QCOMPARE(sentFields(m_ui->fake().lastRequest("article.cate.save")),
             (QStringList{"method=article.cate.save", "id=2", "name=国内新闻", "parent_id=5"}));
    QTRY_COMPARE(page->treeView()->shownLines(), (QStringList{"新闻", "体育", "  国内新闻", "    北京"}));
    QCOMPARE(page->selectedKey(), QStringLiteral("bbbbbbbbbbbb"));
    QCOMPARE(highlightedKey(page->treeView()), QStringLiteral("bbbbbbbbbbbb"));
    QCOMPARE(heading(page), QStringLiteral("国内新闻"));

    // A top-level category keeps its own parent_id (0: the hint shows).
    QVERIFY(tapNode(page->treeView(), "aaaaaa"));
    dialog = openDialog(page, true);
    QVERIFY(dialog);
    QCOMPARE(dialog->parentSelect()->comboBox()->currentText(), QString());
    // 国内新闻 and 北京 no longer lie under aaaaaa after the move, so they are offered as parents and
    // only 新闻 itself is left out.
    QCOMPARE(dialog->parentSelect()->labels(), (QStringList{"体育", "国内新闻", "北京"}));
    typeInto(dialog->nameInput(), "要闻");
    // The fake still answers with category 2 from the first save. The checks therefore stop at the
    // closed dialog and the sent fields.
    click(child<QPushButton>(dialog, "submitButton"));
    QVERIFY(dialogsGone());
    QCOMPARE(sentFields(m_ui->fake().lastRequest("article.cate.save")),
             (QStringList{"method=article.cate.save", "id=1", "name=要闻", "parent_id=0"}));
}

void TestArticleCategoriesPage::saveRefusals()
{
    ArticleCategoriesPage *page = openPage(demoCategories());
    QVERIFY(page);
    CategoryEditDialog *dialog = openDialog(page, false);
    QVERIFY(dialog);
    // A name of blanks counts as empty, so the check has to look at the trimmed text.
    for (const QString &name : {QString(), QStringLiteral("   ")}) {
        typeInto(dialog->nameInput(), name);
        click(child<QPushButton>(dialog, "submitButton"));
        QTRY_COMPARE(overlayText(), QStringLiteral("请输入分类名称"));
        QVERIFY(dialog->nameInput()->isMarkedInvalid());
        // The toast must be gone before the next round, or the wait for the same text would be met
        // by the old one.
        tapAwayToast();
    }
    QVERIFY(m_ui->fake().requests("article.cate.save").isEmpty());

    typeInto(dialog->nameInput(), "新闻");
    m_ui->fake().setReply("article.cate.save", failure(-1, "分类已存在"));
    click(child<QPushButton>(dialog, "submitButton"));
    QTRY_COMPARE(overlayText(), QStringLiteral("分类已存在"));
    QCOMPARE(overlayContent(), OverlayContent::ErrorToast);
    // The pointer comparison shows that the very same dialog is still open, not a new one with the
    // name filled in again.
    QCOMPARE(topDialog(), dialog);
    QCOMPARE(dialog->nameInput()->text(), QStringLiteral("新闻"));
    // A refused save must not reload the list; the one search is from opening.
    QCOMPARE(m_ui->fake().requests(kSearch).size(), 1);
    shoot(&m_ui->window(), "category_edit_dialog_refused");
    tapAwayToast();

    // "取消" closes with nothing.
    click(child<QPushButton>(dialog, "cancelButton"));
    QVERIFY(dialogsGone());
    // A mistaken reload could be sent a little after the dialog closes, so the count is taken
    // after a pause.
    QTest::qWait(50);
    QCOMPARE(m_ui->fake().requests(kSearch).size(), 1);
    QVERIFY(page->selection().isEmpty());
}

void TestArticleCategoriesPage::deleteClearsTheSelection()
{
    ArticleCategoriesPage *page = openPage(demoCategories());
    QVERIFY(page);
    QVERIFY(tapNode(page->treeView(), "aaaaaacccccc"));
    // The create dialog's "删除" deletes the selection as well.
    CategoryEditDialog *dialog = openDialog(page, false);
    QVERIFY(dialog);
    click(child<QPushButton>(dialog, "deleteButton"));
    auto *alert = waitForDialog<AlertDialog>("permanentDeleteDialog");
    QVERIFY(alert);
    QCOMPARE(child<TextLabel>(alert, "permanentDeleteText")->text(),
             QStringLiteral("该操作将永久删除 分类国际，且无法撤销。是否继续该操作？"));
    // Declining returns to the edit dialog, and no delete request may have gone out.
    QVERIFY(confirmDelete(false));
    QTRY_COMPARE(topDialog(), dialog);
    QVERIFY(m_ui->fake().requests("article.cate.delete").isEmpty());

    // Refused: the dialog and the selection stay.
    m_ui->fake().setReply("article.cate.delete", failure(-1, "分类下还有文章"));
    click(child<QPushButton>(dialog, "deleteButton"));
    QVERIFY(confirmDelete());
    QTRY_COMPARE(overlayText(), QStringLiteral("分类下还有文章"));
    QCOMPARE(topDialog(), dialog);
    QCOMPARE(heading(page), QStringLiteral("国际"));
    tapAwayToast();

    m_ui->fake().setReply("article.cate.delete", QJsonObject{});
    QJsonArray after = demoCategories();
    // Index 3 is 国际, id 4. It has no children, so exactly one line disappears from the tree.
    after.removeAt(3);
    m_ui->fake().setReply(kSearch, QJsonObject{{"cate_list", after}});
    click(child<QPushButton>(dialog, "deleteButton"));
    QVERIFY(confirmDelete());
    QVERIFY(dialogsGone());
    QCOMPARE(sentFields(m_ui->fake().lastRequest("article.cate.delete")),
             (QStringList{"method=article.cate.delete", "cate_id=4"}));
    QTRY_COMPARE(page->treeView()->shownLines(), (QStringList{"新闻", "  国内", "    北京", "体育"}));
    // The declined and the refused delete caused no reload: one search from opening, one after the
    // delete that succeeded.
    QCOMPARE(m_ui->fake().requests(kSearch).size(), 2);
    // Nothing is left selected to edit or delete.
    QVERIFY(page->selection().isEmpty());
    QCOMPARE(heading(page), QStringLiteral("顶级分类"));
    QVERIFY(!editEntryShown(page));
    QCOMPARE(highlightedKey(page->treeView()), QString());
    // The page is clicked again next, so no overlay may be left above it.
    QTRY_VERIFY(!isOverlayShown());
    dialog = openDialog(page, false);
    QVERIFY(dialog);
    QVERIFY(child<QPushButton>(dialog, "cancelButton"));
    QVERIFY(!child<QPushButton>(dialog, "deleteButton"));
}

void TestArticleCategoriesPage::failedLoads()
{
    // openPage() is of no use here: it scripts a successful search and waits for the overlay to
    // go, while this toast stays up.
    m_ui->fake().setReply(kSearch, failure(-1, "分类读取失败"));
    auto *page = m_ui->open<ArticleCategoriesPage>("/article/cate");
    QVERIFY(page);
    QTRY_COMPARE(overlayText(), QStringLiteral("分类读取失败"));
    QCOMPARE(overlayContent(), OverlayContent::ErrorToast);
    QVERIFY(!page->treeView()->isTreeShown());
    QVERIFY(child<TextLabel>(page, "emptyCategories")->isVisible());
    // The toast stays until tapped.
    QTest::qWait(300);
    QCOMPARE(overlayContent(), OverlayContent::ErrorToast);
    tapAwayToast();

    // A later load that fails keeps the tree it showed.
    m_ui->fake().setReply(kSearch, QJsonObject{{"cate_list", demoCategories()}});
    // Runs the event loop until the coroutine ends; its result tells whether the load succeeded.
    QVERIFY(QCoro::waitFor(page->loadCategoryTree()));
    QCOMPARE(page->treeView()->shownLines().size(), 5);
    m_ui->fake().setReply(kSearch, failure(-1, "网络繁忙"));
    QVERIFY(!QCoro::waitFor(page->loadCategoryTree()));
    // No retry is needed, as the toast is already up when the awaited load returns false.
    QCOMPARE(overlayText(), QStringLiteral("网络繁忙"));
    QCOMPARE(page->treeView()->shownLines().size(), 5);
    QCOMPARE(page->categories(), demoCategories());
}

void TestArticleCategoriesPage::closedWhileLoading()
{
    m_ui->fake().setReply(kSearch, QJsonObject{{"cate_list", demoCategories()}});
    // The hold is set before opening, so the page is certain to be destroyed while its search is
    // still unanswered.
    m_ui->fake().holdReplies(kSearch);
    // The QPointer turns null when the page is destroyed, which is how the test sees that closing
    // the route really deletes it.
    QPointer<ArticleCategoriesPage> page = m_ui->open<ArticleCategoriesPage>("/article/cate");
    QVERIFY(page);
    QVERIFY(m_ui->fake().waitForHeld(kSearch));
    QCOMPARE(overlayContent(), OverlayContent::Busy);
    closeRoute();
    QTRY_VERIFY(!page);
    // The screen's busy indicator went with it.
    QTRY_VERIFY(!isOverlayShown());
    // The answer now arrives for a page that no longer exists. The code waiting for it must
    // neither touch the page nor raise an overlay, and the pause gives it time to run.
    m_ui->fake().releaseHeld(kSearch);
    QTest::qWait(100);
    QVERIFY(!isOverlayShown());
}

// Supplies main() with the application object. The .moc include below is needed because the
// Q_OBJECT class is declared in this source file.
QTEST_MAIN(TestArticleCategoriesPage)
#include "tst_article_categories_page.moc"
