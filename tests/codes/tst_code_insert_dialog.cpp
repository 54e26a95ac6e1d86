// The code insertion dialog opened through its launcher over a scripted back-end: the defaults
// at every opening, group picks kept in their order (tile taps and boxes), the steppers' values
// by arrow and at "插入", the close button, and a failed group list.
#include "codes_fixture.h"

#include "codes/ui/code_insert_dialog.h"
#include "common/dialogs/dialog_launcher.h"
#include "common/lists/empty_state_view.h"
#include "common/forms/number_stepper.h"
#include "common/style/tap_area.h"

#include <QLineEdit>
#include <QToolButton>

using namespace ScreenTest;
using namespace BuildingTest;
using namespace CodesTest;

namespace {
using Result = std::optional<QJsonObject>;

// Null when no tile has this id. tapTile and boxOf use the result unchecked, so the tiles must
// have loaded before they are called.
QWidget *tileOf(CodeInsertDialog *dialog, qint64 id)
{
    for (QWidget *tile : dialog->grid()->tiles()) {
        if (tile->property("groupId").toLongLong() == id)
            return tile;
    }
    return nullptr;
}

// One of two ways to choose a group. Tapping the tile and clicking its box (see boxOf) must change
// the same choice, which is why the first test mixes them.
void tapTile(CodeInsertDialog *dialog, qint64 id)
{
    tap(tileOf(dialog, id)->findChild<TapArea *>("codeGroupChoiceTap"));
}

LabelledCheckbox *boxOf(CodeInsertDialog *dialog, qint64 id)
{
    return tileOf(dialog, id)->findChild<LabelledCheckbox *>("codeGroupChoiceBox");
}

// Builds the complete object the dialog is expected to return, so one comparison covers the ids
// with their order and both numbers.
QJsonObject options(const QJsonArray &ids, qint64 every, qint64 max)
{
    return {{"group_ids", ids}, {"every", every}, {"max", max}};
}

// Works by key presses in the inner line edit, so the stepper gets the edits a person would make
// and its value is not set directly. With an empty text the field stays empty, which the "emptied"
// row needs.
void retype(NumberStepper *stepper, const QString &text)
{
    QLineEdit *line = stepper->lineEdit();
    line->setFocus();
    line->selectAll();
    QTest::keyClick(line, Qt::Key_Delete);
    if (!text.isEmpty())
        QTest::keyClicks(line, text);
}
} // namespace

class TestCodeInsertDialog final : public QObject
{
    Q_OBJECT

private slots:
    void picksKeepTheirOrderAndEveryOpeningStartsAnew();
    void stepperValues_data();
    void stepperValues();
    void failedGroupListStillReturnsTheOptions();

private:
    // The group reply is set at construction and the dialog opened later, so a test can replace
    // the reply in between.
    struct Dialog : CodesShell
    {
        Dialog()
        {
            shell.fake().setReply("code.group.search",
                                  QJsonObject{{"group_list", QJsonArray{group(4, "文章底部"), group(9, "正文广告"),
                                                                        group(12, "侧栏")}}});
        }
        // Opens the dialog through its launcher; the result lands in the outcome.
        CodeInsertDialog *open(std::shared_ptr<Outcome<Result>> &outcome)
        {
            // The launcher's result comes only when the dialog closes, so it is kept in a shared
            // outcome while the test works on the dialog. Each opening replaces the caller's
            // outcome. A finished outcome without a value means the dialog was closed without
            // inserting.
            outcome = start(DialogLauncher::openCodeInsertDialog());
            auto *dialog = waitForDialog<CodeInsertDialog>();
            // Clicks should wait until the busy overlay of the group load has gone. An error toast
            // also ends this wait, so a failed load still returns the dialog. A timeout gives
            // null, which the caller's QVERIFY reports.
            if (dialog && !QTest::qWaitFor([] { return overlayContent() != OverlayContent::Busy; }))
                return nullptr;
            return dialog;
        }
    };
};

void TestCodeInsertDialog::picksKeepTheirOrderAndEveryOpeningStartsAnew()
{
    Dialog fixture;
    QVERIFY(fixture.shell.ready());
    std::shared_ptr<Outcome<Result>> outcome;
    CodeInsertDialog *dialog = fixture.open(outcome);
    QVERIFY(dialog);
    QTRY_COMPARE(dialog->grid()->tiles().size(), 3);
    QCOMPARE(sent(fixture.shell.fake().lastRequest("code.group.search")), QStringList{"method=code.group.search"});
    QCOMPARE(dialog->everyStepper()->text(), QStringLiteral("100"));
    QCOMPARE(dialog->maxStepper()->text(), QStringLiteral("1"));

    // The choice grows in the order of the picks. 12, then 4, then 9 give 12, 4, 9; the second tap
    // on 9 leaves 12, 4, and its box adds it again at the end. Taking 12 out leaves 4, 9, and
    // tapping it once more gives 4, 9, 12.
    tapTile(dialog, 12);
    clickBox(boxOf(dialog, 4));
    QVERIFY(boxOf(dialog, 12)->value());
    tapTile(dialog, 9);
    tapTile(dialog, 9); // twice: not chosen
    QVERIFY(!boxOf(dialog, 9)->value());
    clickBox(boxOf(dialog, 9));
    screenshot(&fixture.shell.window(), "code_insert_dialog");
    tapTile(dialog, 12); // taken out, then back at the end
    tapTile(dialog, 12);
    QCOMPARE(dialog->options().toJson().value("group_ids").toArray(), (QJsonArray{4, 9, 12}));
    // One arrow click is one step: "every" goes from 100 to 101, and two clicks take "max" from 1
    // to 3.
    click(dialog->everyStepper()->upButton());
    click(dialog->maxStepper()->upButton());
    click(dialog->maxStepper()->upButton());
    click(buttonWithText(dialog, "插入"));
    QTRY_VERIFY(outcome->done);
    // Must come before the value is read: dereferencing an empty optional is undefined behaviour.
    QVERIFY(outcome->value);
    QCOMPARE(*outcome->value, options({4, 9, 12}, 101, 3));

    // A new opening starts from the defaults; the close button returns nothing.
    dialog = fixture.open(outcome);
    QVERIFY(dialog);
    QTRY_COMPARE(dialog->grid()->tiles().size(), 3);
    QCOMPARE(dialog->options().toJson(), options({}, 100, 1));
    QVERIFY(!boxOf(dialog, 4)->value());
    QCOMPARE(dialog->everyStepper()->text(), QStringLiteral("100"));
    // Makes a choice first, so that closing the dialog has something to throw away.
    tapTile(dialog, 4);
    click(dialog->findChild<QToolButton *>("dialogCloseButton"));
    QTRY_VERIFY(outcome->done);
    QVERIFY(!outcome->value);
}

// Each row types into both steppers. A field left empty counts as 0 for "every" but as 1 for
// "max", so the two have different lowest values. The 100 before inserting is the default, still
// in place while the text is only typed.
void TestCodeInsertDialog::stepperValues_data()
{
    QTest::addColumn<QString>("every");
    QTest::addColumn<QString>("max");
    QTest::addColumn<qint64>("everyBeforeInsert");
    QTest::addColumn<qint64>("sentEvery");
    QTest::addColumn<qint64>("sentMax");

    // Typed values reach the options at "插入" only.
    QTest::newRow("typed") << "250" << "4" << qint64(100) << qint64(250) << qint64(4);
    QTest::newRow("emptied") << "" << "" << qint64(100) << qint64(0) << qint64(1);
    QTest::newRow("zero characters") << "0" << "1" << qint64(100) << qint64(0) << qint64(1);
}

void TestCodeInsertDialog::stepperValues()
{
    QFETCH(QString, every);
    QFETCH(QString, max);
    QFETCH(qint64, everyBeforeInsert);
    QFETCH(qint64, sentEvery);
    QFETCH(qint64, sentMax);

    Dialog fixture;
    QVERIFY(fixture.shell.ready());
    std::shared_ptr<Outcome<Result>> outcome;
    CodeInsertDialog *dialog = fixture.open(outcome);
    QVERIFY(dialog);
    retype(dialog->everyStepper(), every);
    retype(dialog->maxStepper(), max);
    // Read before "插入" is clicked. If typing alone changed the options, the first row would
    // already give 250 here.
    QCOMPARE(dialog->options().every(), everyBeforeInsert);
    // No toast may appear for what was typed, the emptied fields included: they are replaced by
    // their lowest values and not refused.
    QCOMPARE(overlayContent(), OverlayContent::None);
    click(buttonWithText(dialog, "插入"));
    QTRY_VERIFY(outcome->done);
    QVERIFY(outcome->value);
    QCOMPARE(*outcome->value, options({}, sentEvery, sentMax));
}

// The numbers don't depend on the groups, so the dialog must stay usable without any tile and
// return an empty id list.
void TestCodeInsertDialog::failedGroupListStillReturnsTheOptions()
{
    Dialog fixture;
    QVERIFY(fixture.shell.ready());
    fixture.shell.fake().setReply("code.group.search", QJsonObject{}, 1, "读取分组失败");
    std::shared_ptr<Outcome<Result>> outcome;
    CodeInsertDialog *dialog = fixture.open(outcome);
    QVERIFY(dialog);
    QTRY_COMPARE(overlayContent(), OverlayContent::ErrorToast);
    QCOMPARE(overlayText(), QStringLiteral("读取分组失败"));
    auto *empty = dialog->findChild<EmptyStateView *>("noCodeGroups");
    QVERIFY(empty->isVisible());
    QCOMPARE(empty->title(), QStringLiteral("暂无代码，请进入代码库创建分组。"));
    // The toast is tapped away before the test goes on to the dialog's own controls.
    tapToast();
    click(dialog->maxStepper()->upButton());
    click(buttonWithText(dialog, "插入"));
    QTRY_VERIFY(outcome->done);
    QVERIFY(outcome->value);
    // "every" keeps its default of 100, and the one arrow click has taken "max" from 1 to 2.
    QCOMPARE(*outcome->value, options({}, 100, 2));
}

// As the test class is defined in this .cpp, its .moc has to be included below the class.
QTEST_MAIN(TestCodeInsertDialog)
#include "tst_code_insert_dialog.moc"
