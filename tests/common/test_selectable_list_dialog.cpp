// The selectable list dialog: which records show, picking by a click, deleting by a double
// click (a single click then waits out the double-click interval), the highlighted choice and
// the close button.
#include "controls_fixture.h"

#include "app/dialog_table.h"
#include "common/lists/empty_state_view.h"
#include "common/dialogs/dialog_launcher.h"
#include "common/dialogs/selectable_list_dialog.h"
#include "common/style/text_label.h"

#include <QCoroTask>
#include <QCoroTimer>
#include <QJsonArray>
#include <QJsonObject>
#include <QListWidget>
#include <QTimer>
#include <QToolButton>

#include <chrono>

namespace {
// The "api" text is an extra key beside id and name: id 11 gives {"key":"11"}. Comparing a picked
// record as a whole therefore also proves that keys the dialog has no use for come back with it.
QJsonObject record(qint64 id, const QString &name)
{
    return QJsonObject{{QStringLiteral("id"), id},
                       {QStringLiteral("name"), name},
                       {QStringLiteral("api"), QStringLiteral("{\"key\":\"%1\"}").arg(id)}};
}

// The tests address these by position: at(1) is id 11, at(2) is 12, at(3) is 13. The id-0 record
// is left out of the list, so list positions are one lower, and item(2) is record 13. Reordering
// the records breaks both kinds of index.
const QJsonArray kAccounts{record(0, QStringLiteral("请选择")), record(11, QStringLiteral("主账号")),
                           record(12, QStringLiteral("备用账号")), record(13, QStringLiteral("<i>测试</i>"))};

// Shared by the test body and the openDialog coroutine, which may outlive it. The result is
// written before done is set, so a test that has seen done may read the result.
struct Opened
{
    // Starts as a text so that a written undefined value, which is what closing gives, can be told
    // from a result that was never written.
    QJsonValue result = QJsonValue(QStringLiteral("pending"));
    bool done = false;
};

// The shared pointers are taken by value, so the coroutine keeps their targets alive across its
// suspension, even when the calling test has already returned.
QCoro::Task<> launchList(std::shared_ptr<std::optional<QJsonObject>> picked, std::shared_ptr<bool> done)
{
    *picked = co_await DialogLauncher::openSelectableListDialog(QStringLiteral("选择Cloudflare"), nullptr, kAccounts);
    *done = true;
}

// The result lives on after the test function: a dialog closed by cleanup resumes later.
QCoro::Task<> openDialog(SelectableListDialog *dialog, std::shared_ptr<Opened> opened)
{
    // A QCoro task starts running when it is called, so the dialog is opened before openDialog
    // first returns. The rest runs when the dialog finishes.
    opened->result = co_await showDialog(dialog);
    opened->done = true;
}

// The caller's delete action: answers after a moment, as a request would.
QCoro::Task<bool> answerDelete(QString id, bool answer, QStringList *asked)
{
    // Noted before the first suspension, so a test can compare the asked ids right after the mouse
    // event. The pointer leads to a local of the test and is not touched after the wait.
    asked->append(id);
    co_await QCoro::sleepFor(std::chrono::milliseconds(10));
    co_return answer;
}

// Looks the entry up by the key in its UserRole data and returns its middle in viewport
// coordinates. An unlisted key gives a null point, which QTest takes as the middle of the widget,
// so pass keys that are in the list.
QPoint entryCentre(QListWidget *list, const QString &key)
{
    for (int i = 0; i < list->count(); ++i) {
        if (list->item(i)->data(Qt::UserRole).toString() == key)
            return list->visualItemRect(list->item(i)).center();
    }
    return {};
}

// The viewport is the widget that receives the mouse in a scroll area, and visualItemRect is
// measured in it, so the event goes there and not to the list itself.
void click(QListWidget *list, const QString &key)
{
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, entryCentre(list, key));
}

// The plain click comes first, as it does from a real mouse, so a pick is already waiting when the
// double click arrives. The point is worked out once, so both events hit the same place.
void doubleClick(QListWidget *list, const QString &key)
{
    const QPoint at = entryCentre(list, key);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
}
} // namespace

// The test bodies send mouse events while the coroutine awaiting the dialog is suspended. What the
// dialog does inside the event is checked directly; what needs the event loop is awaited with the
// QTRY_ macros.
class TestSelectableListDialog final : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void emptyLists_data();
    void emptyLists();
    void clickPicksAtOnceWithoutDelete();
    void deleteByDoubleClick_data();
    void deleteByDoubleClick();
    void singleClickWaitsWhenDeleteIsOffered();
    void highlightedChoice();
    void closeButtonReturnsNothing();
    void launcherOpensTheListDialog();

private:
    // Made anew by init() before every test function and data row, and dropped in cleanup().
    std::unique_ptr<QWidget> m_host;
};

void TestSelectableListDialog::init()
{
    m_host = makeHostWindow();
}

void TestSelectableListDialog::cleanup()
{
    // The dialogs and the toast are dealt with while the host window still exists; only then is it
    // destroyed.
    closeAllDialogs();
    tapAwayToast();
    m_host.reset();
    closeHostWindows();
}

// Both inputs must look the same to the user: a record with id 0 is a placeholder and does not
// count as an entry.
void TestSelectableListDialog::emptyLists_data()
{
    QTest::addColumn<QJsonArray>("records");
    QTest::newRow("no records") << QJsonArray();
    QTest::newRow("only the placeholder with id 0") << QJsonArray{record(0, QStringLiteral("请选择"))};
}

// The empty view shows in place of the list, without the delete hint.
void TestSelectableListDialog::emptyLists()
{
    QFETCH(QJsonArray, records);
    QStringList asked;
    auto *dialog = new SelectableListDialog({
        .title = QStringLiteral("选择Cloudflare"),
        .emptyView = new EmptyStateView(QStringLiteral("暂无账号")),
        .records = records,
        .onDelete = [&asked](QString id) { return answerDelete(id, true, &asked); },
    });
    auto opened = std::make_shared<Opened>();
    openDialog(dialog, opened);
    // isVisible() is true only if the parents are shown too, so this also proves the dialog is
    // open. Without it the two "not visible" checks below would hold for a dialog that never
    // appeared.
    QVERIFY(dialog->findChild<EmptyStateView *>()->isVisible());
    QVERIFY(!dialog->entryList()->isVisible());
    // With a delete action the hint label exists but is hidden here; without one it is not created
    // at all, as clickPicksAtOnceWithoutDelete checks.
    QVERIFY(!dialog->findChild<TextLabel *>(QStringLiteral("deleteHint"))->isVisible());
    // One data row takes the picture, since both rows would save under the same name.
    if (!records.isEmpty())
        saveScreenshot(m_host.get(), QStringLiteral("list_dialog_empty"));
}

// Without a delete action: no hint, entries in order without the id-0 one, and a click picks
// the very record given, extra keys included, at once.
void TestSelectableListDialog::clickPicksAtOnceWithoutDelete()
{
    auto *dialog = new SelectableListDialog({.title = QStringLiteral("选择广告代码"), .records = kAccounts});
    auto opened = std::make_shared<Opened>();
    openDialog(dialog, opened);
    QCOMPARE(dialog->entryKeys(),
             (QStringList{QStringLiteral("11"), QStringLiteral("12"), QStringLiteral("13")}));
    QCOMPARE(dialog->entryList()->item(2)->text(), QStringLiteral("<i>测试</i>"));
    QVERIFY(!dialog->findChild<TextLabel *>(QStringLiteral("deleteHint")));
    // No width or height was given, so this is the dialog's default list size.
    QCOMPARE(dialog->entryList()->size(), QSize(320, 260));

    click(dialog->entryList(), QStringLiteral("12"));
    // Checked without waiting: with no double click to expect, the pick happens inside the click.
    // Only the coroutine's resumption is awaited below.
    QVERIFY(dialog->isFinished());
    QTRY_VERIFY(opened->done);
    QCOMPARE(opened->result, QJsonValue(kAccounts.at(2)));
}

void TestSelectableListDialog::deleteByDoubleClick_data()
{
    QTest::addColumn<bool>("deleted");
    QTest::newRow("delete succeeds: entry goes") << true;
    QTest::newRow("delete fails: entry stays") << false;
}

// A double click asks the delete action and does not pick; a later click on another entry
// still returns that record.
void TestSelectableListDialog::deleteByDoubleClick()
{
    QFETCH(bool, deleted);
    QStringList asked;
    auto *dialog = new SelectableListDialog({
        .title = QStringLiteral("选择Cloudflare"),
        .records = kAccounts,
        .width = 360,
        .height = 200,
        .onDelete = [&asked, deleted](QString id) { return answerDelete(id, deleted, &asked); },
    });
    auto opened = std::make_shared<Opened>();
    openDialog(dialog, opened);
    auto *hint = dialog->findChild<TextLabel *>(QStringLiteral("deleteHint"));
    // The pointer is tested first, so a missing label fails the check instead of being
    // dereferenced.
    QVERIFY(hint && hint->isVisible());
    QCOMPARE(hint->text(), QStringLiteral("单击选中、双击删除"));
    QCOMPARE(dialog->entryList()->size(), QSize(360, 200));
    saveScreenshot(m_host.get(), QStringLiteral("list_dialog"));

    doubleClick(dialog->entryList(), QStringLiteral("11"));
    QCOMPARE(asked, QStringList{QStringLiteral("11")});
    // The double click cancelled the single click's pick.
    QVERIFY(!dialog->findChild<QTimer *>(QStringLiteral("pickTimer"))->isActive());
    // Entry 11 leaves the list only when the delete action answers true. The answer comes after 10
    // ms, so the keys are polled.
    const QStringList expected =
        deleted ? QStringList{QStringLiteral("12"), QStringLiteral("13")}
                : QStringList{QStringLiteral("11"), QStringLiteral("12"), QStringLiteral("13")};
    QTRY_COMPARE(dialog->entryKeys(), expected);
    QVERIFY(!dialog->isFinished());

    click(dialog->entryList(), QStringLiteral("13"));
    QTRY_VERIFY(opened->done);
    QCOMPARE(opened->result, QJsonValue(kAccounts.at(3)));
}

void TestSelectableListDialog::singleClickWaitsWhenDeleteIsOffered()
{
    QStringList asked;
    auto *dialog = new SelectableListDialog({
        .title = QStringLiteral("选择"),
        .records = kAccounts,
        .onDelete = [&asked](QString id) { return answerDelete(id, true, &asked); },
    });
    auto opened = std::make_shared<Opened>();
    openDialog(dialog, opened);
    click(dialog->entryList(), QStringLiteral("11"));
    // Must stay directly after the click: once the event loop runs, the timer may fire and finish
    // the dialog.
    QVERIFY(!dialog->isFinished());
    QVERIFY(dialog->findChild<QTimer *>(QStringLiteral("pickTimer"))->isActive());
    QTRY_VERIFY(opened->done);
    QCOMPARE(opened->result, QJsonValue(kAccounts.at(1)));
    QVERIFY(asked.isEmpty());
}

// The record chosen before is highlighted; clicking it returns the same record.
void TestSelectableListDialog::highlightedChoice()
{
    // The value is the record's id, not its position: 12 is the second entry shown.
    auto *dialog =
        new SelectableListDialog({.title = QStringLiteral("选择"), .records = kAccounts, .value = 12});
    auto opened = std::make_shared<Opened>();
    openDialog(dialog, opened);
    QVERIFY(dialog->entryList()->currentItem());
    QCOMPARE(dialog->entryList()->currentItem()->data(Qt::UserRole).toString(), QStringLiteral("12"));
    click(dialog->entryList(), QStringLiteral("12"));
    QTRY_VERIFY(opened->done);
    QCOMPARE(opened->result, QJsonValue(kAccounts.at(2)));
}

void TestSelectableListDialog::closeButtonReturnsNothing()
{
    auto *dialog = new SelectableListDialog({.title = QStringLiteral("选择"), .records = kAccounts});
    auto opened = std::make_shared<Opened>();
    openDialog(dialog, opened);
    QTest::mouseClick(dialog->findChild<QToolButton *>(QStringLiteral("dialogCloseButton")), Qt::LeftButton);
    QTRY_VERIFY(opened->done);
    // Undefined means closed without a choice; the starting text "pending" would mean the
    // coroutine never wrote a result.
    QVERIFY(opened->result.isUndefined());
}

// The launcher every screen uses opens this dialog and hands back the picked record.
void TestSelectableListDialog::launcherOpensTheListDialog()
{
    installDialogTable();
    auto picked = std::make_shared<std::optional<QJsonObject>>();
    auto done = std::make_shared<bool>(false);
    launchList(picked, done);
    SelectableListDialog *dialog = nullptr;
    // The assignment sits inside the condition on purpose: the macro evaluates it again on each
    // try until the top dialog is of this type. The cast gives null for no dialog or another kind.
    QTRY_VERIFY((dialog = qobject_cast<SelectableListDialog *>(topDialog())));
    click(dialog->entryList(), QStringLiteral("11"));
    QTRY_VERIFY(*done);
    // If nothing was picked, the empty object makes this comparison fail rather than reading an
    // empty optional.
    QCOMPARE(picked->value_or(QJsonObject()), kAccounts.at(1).toObject());
}

QTEST_MAIN(TestSelectableListDialog)
#include "test_selectable_list_dialog.moc"
