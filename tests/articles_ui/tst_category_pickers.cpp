// The two category pickers through their launchers, against the fake back-end: the tree picker
// (its opening search, searching by the button only, the node tapped returned as sent, closing
// by the cross or a click outside) and the category picker (the reset option, chips added
// through the tree picker with the duplicate refused, a fresh form at every opening).
#include "articles_ui_support.h"

#include "articles/ui/category_picker_dialog.h"
#include "articles/ui/category_tree_picker_dialog.h"
#include "common/forms/category_chips.h"
#include "common/forms/header_search.h"
#include "common/style/tap_area.h"
#include "common/forms/toggle_tabs.h"

#include <QToolButton>

namespace {
const QString kSearch = "article.cate.search";

// Waits for the dialog only, not for its search. It serves directly where the reply is held back
// and the busy state is under test; the other cases go through loadedTreePicker.
CategoryTreePickerDialog *treePicker()
{
    return waitForDialog<CategoryTreePickerDialog>("categoryTreePickerDialog");
}

// The tree picker once its search has answered.
CategoryTreePickerDialog *loadedTreePicker(FakeBackend &fake, int searches)
{
    // The count passed in is the total of search requests since the fixture was built, not those
    // of this dialog: the third opening in a case needs 3. It is compared for equality, so one
    // search too many also ends in null.
    CategoryTreePickerDialog *dialog = treePicker();
    if (!dialog || !QTest::qWaitFor([&] { return fake.requests(kSearch).size() == searches && !isOverlayShown(); }))
        return nullptr;
    return dialog;
}
} // namespace

// Each case opens a picker through its launcher and keeps the handle from start(): done tells that
// the dialog has finished, and value holds the result or stays empty when nothing was chosen. The
// tree picker searches as soon as it opens, so the fake's reply has to be set before the launcher
// is started.
class TestCategoryPickers final : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void treePickerOpens();
    void treePickerSearchesByTheButton();
    void treePickerReturns_data();
    void treePickerReturns();
    void categoryPickerSubmitsAtOnce();
    void categoryPickerCollects();

private:
    // Built anew by init() and dropped by cleanup() around every case and every data row, so the
    // counts of requests start from zero each time.
    std::unique_ptr<ServersUiFixture> m_ui;
};

void TestCategoryPickers::init()
{
    m_ui = std::make_unique<ServersUiFixture>();
    QVERIFY(m_ui->ready());
}

void TestCategoryPickers::cleanup()
{
    // The dialogs are closed while the fixture's window still exists; the fixture goes last.
    closeAllDialogs();
    m_ui.reset();
}

void TestCategoryPickers::treePickerOpens()
{
    m_ui->fake().setReply(kSearch, QJsonObject{{"cate_list", demoCategories()}});
    // Holding the reply keeps the search under way for as long as the checks need. Otherwise the
    // busy overlay could be gone before it is looked at.
    m_ui->fake().holdReplies(kSearch);
    auto picked = start(DialogLauncher::openCategoryTreePicker());
    CategoryTreePickerDialog *dialog = treePicker();
    QVERIFY(dialog);
    QVERIFY(m_ui->fake().waitForHeld(kSearch));
    QCOMPARE(overlayContent(), OverlayContent::Busy);
    QCOMPARE(overlayText(), QString());
    m_ui->fake().releaseHeld(kSearch);
    QTRY_VERIFY(!isOverlayShown());

    // The opening search sends the method alone, with no keywords field.
    QCOMPARE(sentFields(m_ui->fake().lastRequest(kSearch)), QStringList{"method=article.cate.search"});
    QCOMPARE(child<TextLabel>(dialog, "dialogTitle")->text(), QStringLiteral("选择文章分类"));
    QCOMPARE(dialog->search()->input()->lineEdit()->placeholderText(), QStringLiteral("搜索分类..."));
    QCOMPARE(dialog->treeView()->size(), QSize(320, 400));
    // The lines are indented by two spaces a level, so "北京", two levels below "新闻", starts with
    // four.
    QCOMPARE(dialog->treeView()->shownLines(), (QStringList{"新闻", "  国内", "    北京", "  国际", "体育"}));
    QCOMPARE(highlightedKey(dialog->treeView()), QString());
    QVERIFY(dialog->closesOnOutsideClick());
    shoot(&m_ui->window(), "category_tree_picker");
    // Loading the tree must not finish the launcher; only a choice or closing does.
    QVERIFY(!picked->done);
}

void TestCategoryPickers::treePickerSearchesByTheButton()
{
    m_ui->fake().setReply(kSearch, QJsonObject{{"cate_list", demoCategories()}});
    auto picked = start(DialogLauncher::openCategoryTreePicker());
    CategoryTreePickerDialog *dialog = loadedTreePicker(m_ui->fake(), 1);
    QVERIFY(dialog);

    // Typing alone searches nothing.
    typeInto(dialog->search()->input(), "国  内");
    // Time for a delayed search to show itself. The count must still be 1, which is the opening
    // search.
    QTest::qWait(100);
    QCOMPARE(m_ui->fake().requests(kSearch).size(), 1);

    // Found only a sub-category, without its parent: nothing to show.
    m_ui->fake().setReply(kSearch, QJsonObject{{"cate_list", QJsonArray{category(2, "国内", "aaaaaabbbbbb", 1)}}});
    click(dialog->search()->button());
    QTRY_COMPARE(m_ui->fake().requests(kSearch).size(), 2);
    // The text is split at every space and each part is sent as its own field: "国  内" has two
    // spaces, which gives "国", an empty part and "内". The count of 2 is awaited first, or the last
    // request could still be the opening one.
    QCOMPARE(sentFields(m_ui->fake().lastRequest(kSearch)),
             (QStringList{"method=article.cate.search", "keywords=国", "keywords=", "keywords=内"}));
    QTRY_VERIFY(!dialog->treeView()->isTreeShown());
    QVERIFY(child<TextLabel>(dialog, "emptyCategories")->isVisible());

    // One top-level category is shown (and can be picked).
    typeInto(dialog->search()->input(), "新闻");
    m_ui->fake().setReply(kSearch, QJsonObject{{"cate_list", QJsonArray{category(1, "新闻", "aaaaaa")}}});
    click(dialog->search()->button());
    // Waits for the lines themselves, because a request that was sent does not mean that its
    // answer is in the tree yet.
    QTRY_COMPARE(dialog->treeView()->shownLines(), QStringList{"新闻"});
    QCOMPARE(sentFields(m_ui->fake().lastRequest(kSearch)), (QStringList{"method=article.cate.search", "keywords=新闻"}));

    // A refused search keeps the tree.
    m_ui->fake().setReply(kSearch, failure(-1, "搜索失败"));
    click(dialog->search()->button());
    QTRY_COMPARE(overlayText(), QStringLiteral("搜索失败"));
    QCOMPARE(overlayContent(), OverlayContent::ErrorToast);
    QCOMPARE(dialog->treeView()->shownLines(), QStringList{"新闻"});
    // The refusal leaves the picker open, so the node from the last good answer can still be
    // tapped and returned once the toast is out of the way.
    QCOMPARE(topDialog(), dialog);
    tapAwayToast();
    QVERIFY(tapNode(dialog->treeView(), "aaaaaa"));
    QTRY_VERIFY(picked->done);
    QCOMPARE(picked->value, std::optional<QJsonObject>(category(1, "新闻", "aaaaaa")));
}

// Each row names a way to leave the picker and the value expected from it. Undefined stands for no
// result, which keeps it apart from any object the back-end could send.
void TestCategoryPickers::treePickerReturns_data()
{
    QTest::addColumn<QString>("how"); // a key to tap, "close" or "outside"
    QTest::addColumn<QJsonValue>("result");

    // The entry as the back-end sent it, path and other keys included.
    QJsonObject parent = category(1, "新闻", "aaaaaa");
    parent.insert("path", QJsonArray());
    parent.insert("total", 12);
    // Keys grow by six letters a level: "aaaaaa" is "新闻", "aaaaaabbbbbb" is "国内" below it, and the
    // full key is "北京" below both.
    QJsonObject leaf = category(3, "北京", "aaaaaabbbbbbcccccc", 2);
    leaf.insert("path", QJsonArray{"新闻", "国内"});
    QTest::newRow("a category with children") << "aaaaaa" << QJsonValue(parent);
    QTest::newRow("a leaf") << "aaaaaabbbbbbcccccc" << QJsonValue(leaf);
    QTest::newRow("the close button") << "close" << QJsonValue(QJsonValue::Undefined);
    QTest::newRow("a click outside") << "outside" << QJsonValue(QJsonValue::Undefined);
}

void TestCategoryPickers::treePickerReturns()
{
    QFETCH(QString, how);
    QFETCH(QJsonValue, result);
    QJsonArray categories = demoCategories();
    // JSON values are copied out of the array, so a changed entry reaches the reply only when it
    // is put back with replace(). The entries changed here have to equal those built for the data
    // rows, since the results are compared whole.
    QJsonObject parent = categories.at(0).toObject();
    parent.insert("path", QJsonArray());
    parent.insert("total", 12);
    categories.replace(0, parent);
    QJsonObject leaf = categories.at(2).toObject();
    leaf.insert("path", QJsonArray{"新闻", "国内"});
    categories.replace(2, leaf);
    m_ui->fake().setReply(kSearch, QJsonObject{{"cate_list", categories}});

    auto picked = start(DialogLauncher::openCategoryTreePicker());
    CategoryTreePickerDialog *dialog = loadedTreePicker(m_ui->fake(), 1);
    QVERIFY(dialog);
    // Two values of the column are words for a way to close; any other is the key of the node to
    // tap. The outside click goes to the native window at (20, 20), near its corner, so Qt finds
    // the widget under it as it would for a real click.
    if (how == "close")
        click(child<QToolButton>(dialog, "dialogCloseButton"));
    else if (how == "outside")
        QTest::mouseClick(m_ui->window().windowHandle(), Qt::LeftButton, {}, QPoint(20, 20));
    else
        QVERIFY(tapNode(dialog->treeView(), how));
    QTRY_VERIFY(picked->done);
    // No dialog may be left behind, whichever way the picker was closed.
    QVERIFY(!topDialog());
    if (result.isUndefined())
        QVERIFY(!picked->value);
    else
        QCOMPARE(picked->value, std::optional<QJsonObject>(result.toObject()));
}

// The form can be submitted untouched: no category is required, and the result then carries the
// preset reset option with two empty lists. No reply is set up because only the tree picker
// searches.
void TestCategoryPickers::categoryPickerSubmitsAtOnce()
{
    auto chosen = start(DialogLauncher::openCategoryPicker());
    auto *dialog = waitForDialog<CategoryPickerDialog>("categoryPickerDialog");
    QVERIFY(dialog);
    QCOMPARE(child<TextLabel>(dialog, "dialogTitle")->text(), QStringLiteral("设置文章分类"));
    QCOMPARE(child<QWidget>(dialog, "categoryPickerContent")->size(), QSize(520 + 50, 220));
    QCOMPARE(dialog->resetTabs()->current(), QStringLiteral("reset"));
    QCOMPARE(dialog->resetTabs()->button("reset")->text(), QStringLiteral("重置分类"));
    QCOMPARE(dialog->resetTabs()->button("add")->text(), QStringLiteral("在原分类上增加"));
    QVERIFY(dialog->chips()->labels().isEmpty());
    click(child<QPushButton>(dialog, "submitButton"));
    QTRY_VERIFY(chosen->done);
    QCOMPARE(chosen->value,
             std::optional<QJsonObject>(QJsonObject{{"reset", true}, {"cate_keys", QJsonArray()}, {"cate_list", QJsonArray()}}));
    // No request of its own.
    QVERIFY(m_ui->fake().requests().isEmpty());
}

void TestCategoryPickers::categoryPickerCollects()
{
    QJsonArray categories = demoCategories();
    QJsonObject leaf = categories.at(2).toObject();
    // The path supplies the names above the entry in its chip, hence "新闻 > 国内 > 北京" further down.
    // "体育" is given no path here, and its chip shows the name alone.
    leaf.insert("path", QJsonArray{"新闻", "国内"});
    categories.replace(2, leaf);
    m_ui->fake().setReply(kSearch, QJsonObject{{"cate_list", categories}});

    auto chosen = start(DialogLauncher::openCategoryPicker());
    auto *dialog = waitForDialog<CategoryPickerDialog>("categoryPickerDialog");
    QVERIFY(dialog);
    click(dialog->resetTabs()->button("add"));
    QCOMPARE(dialog->resetTabs()->current(), QStringLiteral("add"));

    // Two categories through the tree picker, then the first one again.
    int searches = 0;
    // Every opening of the tree picker searches again, so the expected total rises to 1, 2 and 3.
    // The repeated key is still accepted by the tree picker, which closes as usual; the refusal
    // comes afterwards, over the category picker. Each round waits until that dialog is on top
    // again before the next click on its add button.
    for (const QString key : {"aaaaaabbbbbbcccccc", "bbbbbb", "aaaaaabbbbbbcccccc"}) {
        click(dialog->chips()->addButton());
        CategoryTreePickerDialog *picker = loadedTreePicker(m_ui->fake(), ++searches);
        QVERIFY(picker);
        QVERIFY(tapNode(picker->treeView(), key));
        QTRY_COMPARE(topDialog(), dialog);
    }
    QTRY_COMPARE(overlayText(), QStringLiteral("当前分类已存在"));
    QCOMPARE(overlayContent(), OverlayContent::ErrorToast);
    // Three picks leave two chips, in the order in which they were picked.
    QCOMPARE(dialog->chips()->labels(), (QStringList{"新闻 > 国内 > 北京", "体育"}));
    shoot(&m_ui->window(), "category_picker");
    tapAwayToast();

    // The option changed after the chips still holds.
    click(dialog->resetTabs()->button("reset"));
    click(dialog->resetTabs()->button("add"));
    click(dialog->chips()->addButton());
    CategoryTreePickerDialog *picker = loadedTreePicker(m_ui->fake(), ++searches);
    QVERIFY(picker);
    QVERIFY(tapNode(picker->treeView(), "aaaaaa"));
    // "新闻" is accepted although "北京" below it is already there: a parent is no duplicate of its
    // child.
    QTRY_COMPARE(dialog->chips()->labels().size(), 3);
    // The index counts from 0, so this removes "体育", the middle one of three, and the outer two
    // keep their order.
    click(dialog->chips()->removeButton(1));
    QTRY_COMPARE(dialog->chips()->labels(), (QStringList{"新闻 > 国内 > 北京", "新闻"}));

    click(child<QPushButton>(dialog, "submitButton"));
    QTRY_VERIFY(chosen->done);
    // Switching to "reset" and back has cleared no chips, and the last choice, "add", gives false.
    // Keys and entries follow the order of the chips, and the entries are returned whole, the path
    // of the leaf included.
    QCOMPARE(chosen->value, std::optional<QJsonObject>(QJsonObject{
                                {"reset", false},
                                {"cate_keys", QJsonArray{"aaaaaabbbbbbcccccc", "aaaaaa"}},
                                {"cate_list", QJsonArray{leaf, categories.at(0)}},
                            }));

    // Every opening starts anew; "取消" returns nothing.
    chosen = start(DialogLauncher::openCategoryPicker());
    // Fetched again because the earlier pointer belongs to the dialog that was submitted.
    dialog = waitForDialog<CategoryPickerDialog>("categoryPickerDialog");
    QVERIFY(dialog);
    QCOMPARE(dialog->resetTabs()->current(), QStringLiteral("reset"));
    QVERIFY(dialog->chips()->labels().isEmpty());
    click(child<QPushButton>(dialog, "cancelButton"));
    // The handle was replaced with the new opening, so done speaks of this dialog and not of the
    // one submitted before.
    QTRY_VERIFY(chosen->done);
    QVERIFY(!chosen->value);
}

QTEST_MAIN(TestCategoryPickers)
#include "tst_category_pickers.moc"
