// Form controls: one toast per form check for the first invalid field, the check modes, the
// owner's updates, the number field's arrows and typed input, the check box's flip-back and
// the choice list's entries.
#include "controls_fixture.h"

#include "common/style/bordered_box.h"
#include "common/forms/dropdown_select.h"
#include "common/lists/empty_state_view.h"
#include "common/forms/form_validator.h"
#include "common/forms/labelled_checkbox.h"
#include "common/forms/number_stepper.h"
#include "common/forms/text_input.h"
#include "common/style/text_label.h"
#include "common/style/ui_helpers.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCoroTimer>
#include <QHBoxLayout>
#include <QJsonObject>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include <chrono>

namespace {
using Message = std::optional<QString>;

// Builds a check that refuses empty text with the given message and accepts everything else. A
// returned message means invalid and nullopt means valid. The message is captured by value, so the
// check can be stored in a field and run after the caller's argument is gone. Nothing is trimmed:
// a single space passes.
std::function<Message(const QString &)> requiredText(const QString &message)
{
    return [message](const QString &text) -> Message {
        if (text.isEmpty())
            return message;
        return std::nullopt;
    };
}

// Replaces the field's text as a user does: select everything, then type.
void typeInto(QWidget *editor, const QString &text)
{
    editor->setFocus(Qt::MouseFocusReason);
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    // With no characters to type, the selection would simply stay in the field, so Backspace
    // deletes it. This is how a test reaches the state "the user emptied the field".
    if (text.isEmpty())
        QTest::keyClick(editor, Qt::Key_Backspace);
    else
        typeText(editor, text);
}

// The owner's asynchronous answer, a moment later.
QCoro::Task<bool> answerLater(bool keep, int *calls, int *answered)
{
    // A QCoro task starts running as soon as it is called, so this count is already up when the
    // click that caused it returns. Both counters are pointers to the test's locals, so the test
    // has to wait for the answer before it ends.
    ++*calls;
    co_await QCoro::sleepFor(std::chrono::milliseconds(20));
    // Counted after the sleep and with no suspension before the return: a test can tell "asked"
    // from "answered" and look at the box in both states.
    ++*answered;
    co_return keep;
}
} // namespace

// Qt Test runs the private slots in turn, with init() before and cleanup() after each test
// function and each data row. A slot named with _data fills the table for the slot of the same
// name without it. The tests share two things, the host window and the application's overlay, and
// both are reset around each run.
class TestFormControls final : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void oneToastPerFormCheck_data();
    void oneToastPerFormCheck();
    void continuousModeAndFocus();
    void ownerUpdateKeepsOrReplacesText();
    void boxedInputKeepsLongText();
    void hiddenTextCanBeShown();
    void readOnlyFieldRunsOnTap();
    void numberTyped_data();
    void numberTyped();
    void numberArrows_data();
    void numberArrows();
    void numberFormCheck();
    void checkboxFlipBack_data();
    void checkboxFlipBack();
    void checkboxOwnerUpdates();
    void dropdownEntriesAndChecks();
    void boxOutlineFollowsSelectionAndSize();
    void gallery();

private:
    // Parent of the controls in most of the tests. Qt deletes children with their parent, so the
    // tests create controls with plain new and never delete them.
    std::unique_ptr<QWidget> m_host;
};

void TestFormControls::init()
{
    m_host = makeHostWindow();
    // The tests compare the overlay with exact contents, often with None, so a toast left from an
    // earlier run would fail the next one.
    tapAwayToast();
}

void TestFormControls::cleanup()
{
    tapAwayToast();
    // Deletes the controls of the finished test along with the window, so no field of one row is
    // still alive when the next row builds its own.
    m_host.reset();
    closeHostWindows();
}

// A form of two required text fields and a number field: one check raises one toast, for the
// first invalid field, and marks that field only. A check while the overlay is busy shows
// nothing but still fails.
void TestFormControls::oneToastPerFormCheck_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("domain");
    QTest::addColumn<QString>("port");
    QTest::addColumn<bool>("busy");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<int>("toast");
    // The text expected in the overlay after the check. It is the failing field's message in the
    // rows with a toast, but the untouched status text in the busy row and empty when nothing
    // shows.
    QTest::addColumn<QString>("toastText");
    // One flag per field in the order name, domain, port.
    QTest::addColumn<QList<bool>>("marked");

    QTest::newRow("both texts empty") << ""
                                      << ""
                                      << "22" << false << false << int(OverlayContent::InfoToast)
                                      << "请输入名称" << QList<bool>{true, false, false};
    QTest::newRow("second text empty") << "主站"
                                       << ""
                                       << "22" << false << false << int(OverlayContent::InfoToast)
                                       << "请输入域名" << QList<bool>{false, true, false};
    // The port's minimum is 0, so "0" is within range and it is the value check that refuses it. A
    // number field reports through the error toast where the text fields use the info toast.
    QTest::newRow("number below its check: error toast")
        << "主站"
        << "a.com"
        << "0" << false << false << int(OverlayContent::ErrorToast) << "端口不能为0"
        << QList<bool>{false, false, true};
    // Two fields fail here, name and port. The name comes first, so its info toast shows and the
    // port stays unmarked although its own check also refused the value.
    QTest::newRow("texts first, then the number") << ""
                                                  << "a.com"
                                                  << "0" << false << false << int(OverlayContent::InfoToast)
                                                  << "请输入名称" << QList<bool>{true, false, false};
    QTest::newRow("all valid") << "主站"
                               << "a.com"
                               << "22" << false << true << int(OverlayContent::None) << ""
                               << QList<bool>{false, false, false};
    // The status text must survive the check: no message replaces it and no field is marked, yet
    // the result is false, so a caller cannot go on with an empty name.
    QTest::newRow("invalid while the overlay is busy") << ""
                                                       << ""
                                                       << "22" << true << false << int(OverlayContent::Busy)
                                                       << "正在保存" << QList<bool>{false, false, false};
}

void TestFormControls::oneToastPerFormCheck()
{
    QFETCH(QString, name);
    QFETCH(QString, domain);
    QFETCH(QString, port);
    QFETCH(bool, busy);
    QFETCH(bool, valid);
    QFETCH(int, toast);
    QFETCH(QString, toastText);
    QFETCH(QList<bool>, marked);

    auto *form = new QWidget(m_host.get());
    auto *layout = new QVBoxLayout(form);
    QString storedName;
    // The value check doubles as the place where an owner stores the value: it stores only after
    // the refusal test, so a refused text leaves storedName as it was.
    auto *nameInput = new TextInput({.hint = QStringLiteral("名称"),
                                     .initialText = name,
                                     .valueCheck = [&storedName](const QString &text) -> Message {
                                         if (text.isEmpty())
                                             return QStringLiteral("请输入名称");
                                         storedName = text;
                                         return std::nullopt;
                                     }});
    auto *domainInput = new TextInput({.hint = QStringLiteral("域名"),
                                       .initialText = domain,
                                       .valueCheck = requiredText(QStringLiteral("请输入域名"))});
    // Starts at a value none of the rows uses as a port, so a check that was never run cannot look
    // like a stored port.
    qint64 storedPort = -1;
    auto *portInput = new NumberStepper({.hint = QStringLiteral("端口"),
                                         .initialText = port,
                                         .minimum = 0,
                                         .valueCheck = [&storedPort](qint64 value) -> Message {
                                             if (value == 0)
                                                 return QStringLiteral("端口不能为0");
                                             storedPort = value;
                                             return std::nullopt;
                                         }});
    // The fields are created without a parent. The layout already belongs to the form, so adding
    // them makes them the form's children, which also puts them under m_host for deletion.
    layout->addWidget(nameInput);
    layout->addWidget(domainInput);
    layout->addWidget(portInput);
    form->show();

    // The overlay has to be busy before the check runs, since the check decides by what the
    // overlay holds at that moment.
    if (busy)
        showStatusToast(QStringLiteral("正在保存"));
    // The fields are listed in the order they have on the form, and that is the order in which the
    // rows expect the "first" invalid field.
    const FormValidator validator{nameInput, domainInput, portInput};
    QCOMPARE(validator.validate(), valid);
    QCOMPARE(int(overlayContent()), toast);
    QCOMPARE(overlayText(), toastText);
    const QList<bool> shown{nameInput->isMarkedInvalid(), domainInput->isMarkedInvalid(),
                            portInput->isMarkedInvalid()};
    QCOMPARE(shown, marked);
    // Every value check ran, so the valid fields stored their values.
    if (!name.isEmpty())
        QCOMPARE(storedName, name);
    // With "0" the check returns its message before storing, so storedPort is still -1 and there
    // is nothing to compare. In the rows with an empty name the port still has to arrive as 22,
    // which shows that an early failure does not stop the later checks.
    if (port != u'0')
        QCOMPARE(storedPort, port.toLongLong());
}

// After a failed check the field re-checks on every edit without toasting; once the user has
// left it, the next form check toasts again. A field hidden in the form is not checked.
void TestFormControls::continuousModeAndFocus()
{
    auto *form = new QWidget(m_host.get());
    auto *layout = new QVBoxLayout(form);
    QStringList changes;
    auto *first = new TextInput({.valueCheck = requiredText(QStringLiteral("请输入用户名")),
                                 .onChange = [&changes](const QString &text) { changes.append(text); }});
    auto *second = new TextInput({.initialText = QStringLiteral("ok")});
    auto *hidden = new TextInput({.valueCheck = requiredText(QStringLiteral("隐藏字段"))});
    layout->addWidget(first);
    layout->addWidget(second);
    layout->addWidget(hidden);
    form->show();
    hidden->hide();
    const FormValidator validator{first, second, hidden};

    QVERIFY(!validator.validate());
    QCOMPARE(overlayText(), QStringLiteral("请输入用户名"));
    // The failed form check itself switches the field from Off to Continuous; the test never sets
    // the mode.
    QCOMPARE(first->checkMode(), FormField::CheckMode::Continuous);
    tapAwayToast();

    first->lineEdit()->setFocus(Qt::MouseFocusReason);
    QTest::keyClicks(first->lineEdit(), QStringLiteral("ab"));
    // On change runs once per key with the whole text so far, so two keys give "a" and then "ab".
    // The form check before it added no entry.
    QCOMPARE(changes, (QStringList{QStringLiteral("a"), QStringLiteral("ab")}));
    QVERIFY(!first->isMarkedInvalid());
    QVERIFY(first->isPointerHidden());
    // Two presses take "ab" to "a" and then to nothing. The first leaves a valid text; the second
    // makes the required check fail again, which marks the field at once but raises no toast while
    // the user is still editing.
    QTest::keyClick(first->lineEdit(), Qt::Key_Backspace);
    QTest::keyClick(first->lineEdit(), Qt::Key_Backspace);
    QVERIFY(first->isMarkedInvalid());
    QCOMPARE(overlayContent(), OverlayContent::None);

    // The user moves on: the mode goes back to off, and the mark stays until the next check.
    QTest::keyClick(first->lineEdit(), Qt::Key_Tab);
    // Losing the focus is what ends the continuous mode, so the test first makes sure that Tab
    // really moved it away.
    QVERIFY(!first->lineEdit()->hasFocus());
    QCOMPARE(first->checkMode(), FormField::CheckMode::Off);
    QVERIFY(!validator.validate());
    QCOMPARE(overlayContent(), OverlayContent::InfoToast);
    QCOMPARE(overlayText(), QStringLiteral("请输入用户名"));
}

// keep text off: the owner's update shows the new text with the cursor at its end; keep text
// on: what was typed stays.
void TestFormControls::ownerUpdateKeepsOrReplacesText()
{
    auto *replacing =
        new TextInput({.initialText = QStringLiteral("旧标题"), .keepText = false}, m_host.get());
    // The text is kept by default: this field leaves keepText unset, and its typed text survives
    // the owner's update below.
    auto *keeping = new TextInput({.initialText = QStringLiteral("旧标题")}, m_host.get());
    replacing->show();
    keeping->show();

    typeInto(keeping->lineEdit(), QStringLiteral("我输入的"));
    keeping->setInitialText(QStringLiteral("新标题"));
    QCOMPARE(keeping->text(), QStringLiteral("我输入的"));

    replacing->setInitialText(QStringLiteral("重新加载的标题"));
    QCOMPARE(replacing->text(), QStringLiteral("重新加载的标题"));
    // Setting the text must not leave the cursor at an old position: it belongs behind the last
    // character, at an index equal to the length of the text.
    QCOMPARE(replacing->lineEdit()->cursorPosition(), replacing->text().size());

    // An update that passes back the typed value leaves the cursor where the user put it.
    typeInto(replacing->lineEdit(), QStringLiteral("abcd"));
    // Typing left the cursor at 4, the end. Moving it to 2 makes the difference visible: if the
    // update wrote the same text again, the cursor would jump back to 4. This matters for owners
    // that store each change and hand it straight back.
    replacing->lineEdit()->setCursorPosition(2);
    replacing->setInitialText(QStringLiteral("abcd"));
    QCOMPARE(replacing->lineEdit()->cursorPosition(), 2);
}

void TestFormControls::boxedInputKeepsLongText()
{
    QStringList lines;
    for (int i = 1; i <= 150; ++i)
        lines.append(
            QStringLiteral("UPDATE wp_options SET option_value = 'line %1' WHERE option_name = 'blogname';")
                .arg(i));
    auto *box = new TextInput({.initialText = lines.join(u'\n'), .boxed = true}, m_host.get());
    box->show();
    // The height a boxed field has when boxHeight is not given. It does not grow with the text:
    // 150 lines still give 240.
    QCOMPARE(box->height(), 240);
    QVERIFY(box->textEdit());
    // Long statements stay on one line each instead of being broken at the edge of the box.
    QCOMPARE(box->textEdit()->lineWrapMode(), QPlainTextEdit::NoWrap);
    QCOMPARE(box->text(), lines.join(u'\n'));
    // The lines are joined without a trailing newline, so 149 newlines make exactly 150 blocks. A
    // lost or added line break would show here.
    QCOMPARE(box->textEdit()->document()->blockCount(), 150);
}

void TestFormControls::hiddenTextCanBeShown()
{
    auto *password =
        new TextInput({.initialText = QStringLiteral("s3cret"), .hiddenText = true}, m_host.get());
    password->show();
    QVERIFY(password->isTextMasked());
    QCOMPARE(password->lineEdit()->echoMode(), QLineEdit::Password);
    // Triggering the action does what a click on its icon does. Each trigger toggles the masking,
    // so the second one must bring it back.
    password->revealAction()->trigger();
    QVERIFY(!password->isTextMasked());
    password->revealAction()->trigger();
    QVERIFY(password->isTextMasked());
}

// A read-only field serves as a picker: a click runs on tap and typing changes nothing.
void TestFormControls::readOnlyFieldRunsOnTap()
{
    int taps = 0;
    auto *picker = new TextInput({.hint = QStringLiteral("请选择分类"),
                                  .readOnly = true,
                                  .initialText = QStringLiteral("默认分类"),
                                  .onTap = [&taps] { ++taps; }},
                                 m_host.get());
    picker->resize(300, picker->height());
    picker->show();
    // The line edit inside the field receives this click itself, so the field has to pick it up
    // from there. The count of exactly 1 also rules out that one click is reported twice, by the
    // line edit and by the field around it.
    QTest::mouseClick(picker->lineEdit(), Qt::LeftButton);
    QCOMPARE(taps, 1);
    // The same tap aimed at the field itself, near its corner, so that the area around the text
    // works as well.
    QTest::mouseClick(picker, Qt::LeftButton, {}, QPoint(3, 3));
    QCOMPARE(taps, 2);
    QTest::keyClicks(picker->lineEdit(), QStringLiteral("x"));
    QCOMPARE(picker->text(), QStringLiteral("默认分类"));
}

// Each row starts from a field showing "5" and replaces that text by the typed keys. The field
// judges the text after each key, so the changes column lists the intermediate values it accepted
// too.
void TestFormControls::numberTyped_data()
{
    QTest::addColumn<qint64>("minimum");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("toast");
    QTest::addColumn<QList<qint64>>("changes");

    QTest::newRow("below the minimum") << qint64(1) << "0"
                                       << "5"
                                       << "不能小于1" << QList<qint64>{};
    // The 7 is accepted and reported; the x then makes "7x", which is refused. The field goes back
    // to its initial "5", not to the 7 accepted a moment earlier, and this return is not reported
    // through on change.
    QTest::newRow("a letter") << qint64(1) << "7x"
                              << "5"
                              << "请勿输入非数字的其它字符" << QList<qint64>{7};
    // Two reports for two keys: 1 is already a valid number at minimum 1, then 12.
    QTest::newRow("accepted") << qint64(1) << "12"
                              << "12"
                              << "" << QList<qint64>{1, 12};
    // The owner is told 3, but the field stays visibly empty, so the user can go on typing without
    // having to delete a number first.
    QTest::newRow("empty counts as the minimum") << qint64(3) << ""
                                                 << ""
                                                 << "" << QList<qint64>{3};
    // The lone minus sign is not a number yet: it is neither reported nor refused with a toast.
    // With the 3 behind it the value is -3, which passes although it is below 0.
    QTest::newRow("minimum 0 takes a negative number") << qint64(0) << "-3"
                                                       << "-3"
                                                       << "" << QList<qint64>{-3};
    QTest::newRow("minimum 10 refuses 9") << qint64(10) << "9"
                                          << "5"
                                          << "不能小于10" << QList<qint64>{};
}

void TestFormControls::numberTyped()
{
    QFETCH(qint64, minimum);
    QFETCH(QString, typed);
    QFETCH(QString, text);
    QFETCH(QString, toast);
    QFETCH(QList<qint64>, changes);

    QList<qint64> seen;
    // The initial "5" is what the refused rows expect to see again. No value check is given, so
    // the refusals in this test come from the field's own rules.
    auto *stepper = new NumberStepper({.initialText = QStringLiteral("5"),
                                       .minimum = minimum,
                                       .onChange = [&seen](qint64 value) { seen.append(value); }},
                                      m_host.get());
    stepper->show();
    typeInto(stepper->lineEdit(), typed);
    QCOMPARE(stepper->text(), text);
    QCOMPARE(seen, changes);
    if (toast.isEmpty()) {
        QCOMPARE(overlayContent(), OverlayContent::None);
    } else {
        // Refused typing uses the info toast, unlike a refused value check of the same field,
        // which uses the error toast.
        QCOMPARE(overlayContent(), OverlayContent::InfoToast);
        QCOMPARE(overlayText(), toast);
    }
}

void TestFormControls::numberArrows_data()
{
    QTest::addColumn<qint64>("minimum");
    QTest::addColumn<QString>("initial");
    QTest::addColumn<bool>("up");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<qint64>>("calls");

    // The arrow does not count an empty field as the minimum and add to it, which would give 2;
    // the first step lands on 1.
    QTest::newRow("up on empty gives 1") << qint64(1) << "" << true << "1" << QList<qint64>{1};
    QTest::newRow("up adds one") << qint64(1) << "41" << true << "42" << QList<qint64>{42};
    // At the minimum neither callback runs, so an owner is not told of a change that did not
    // happen.
    QTest::newRow("down on the minimum does nothing") << qint64(1) << "1" << false << "1" << QList<qint64>{};
    QTest::newRow("down takes one off") << qint64(1) << "3" << false << "2" << QList<qint64>{2};
    // With minimum 0 a negative number can be typed, but the arrow does not go below 0.
    QTest::newRow("down stops at 0") << qint64(0) << "0" << false << "0" << QList<qint64>{};
    // Unlike a press at the minimum, this one changes the field from empty to 2, so both callbacks
    // run with 2.
    QTest::newRow("down on empty gives the minimum") << qint64(2) << "" << false << "2" << QList<qint64>{2};
}

// Each step calls the value check (where owners store the value) and on change.
void TestFormControls::numberArrows()
{
    QFETCH(qint64, minimum);
    QFETCH(QString, initial);
    QFETCH(bool, up);
    QFETCH(QString, text);
    QFETCH(QList<qint64>, calls);

    QList<qint64> checked;
    QList<qint64> changed;
    auto *stepper = new NumberStepper({.initialText = initial,
                                       .minimum = minimum,
                                       .valueCheck = [&checked](qint64 value) -> Message {
                                           checked.append(value);
                                           // The check refuses each value on purpose. The step
                                           // must still change the text and call on change, and
                                           // the message must not appear: outside a form check the
                                           // arrows use the check only to hand over the value.
                                           return QStringLiteral("不会显示");
                                       },
                                       .onChange = [&changed](qint64 value) { changed.append(value); }},
                                      m_host.get());
    stepper->show();
    QTest::mouseClick(up ? stepper->upButton() : stepper->downButton(), Qt::LeftButton);
    QCOMPARE(stepper->text(), text);
    QCOMPARE(checked, calls);
    QCOMPARE(changed, calls);
    QCOMPARE(overlayContent(), OverlayContent::None);
}

// The form check reads an empty field as the minimum and reports by the error toast.
void TestFormControls::numberFormCheck()
{
    QList<qint64> checked;
    auto *stepper = new NumberStepper({.initialText = QString(),
                                       .minimum = 1,
                                       .valueCheck = [&checked](qint64 value) -> Message {
                                           checked.append(value);
                                           if (value < 2)
                                               return QStringLiteral("数量不能少于2");
                                           return std::nullopt;
                                       }},
                                      m_host.get());
    stepper->show();
    QVERIFY(!FormValidator{stepper}.validate());
    // The check ran once, with 1: the empty text was read as the minimum. That 1 is within the
    // field's range, and only the owner's rule of at least 2 refuses it.
    QCOMPARE(checked, QList<qint64>{1});
    QCOMPARE(overlayContent(), OverlayContent::ErrorToast);
    QCOMPARE(overlayText(), QStringLiteral("数量不能少于2"));
    QVERIFY(stepper->isMarkedInvalid());
    tapAwayToast();
    // From empty the first press gives 1, which the check still refuses. The second gives 2, which
    // passes and takes the mark away without another form check in between.
    QTest::mouseClick(stepper->upButton(), Qt::LeftButton);
    QCOMPARE(stepper->text(), QStringLiteral("1"));
    QTest::mouseClick(stepper->upButton(), Qt::LeftButton);
    QVERIFY(!stepper->isMarkedInvalid());
    QVERIFY(FormValidator{stepper}.validate());
}

// A click shows the new state at once; when the owner's asynchronous answer refuses it, the
// box turns back. The label is tappable like the box.
void TestFormControls::checkboxFlipBack_data()
{
    // The four rows combine where the click lands with what the owner answers, so label and box
    // have to behave alike in both outcomes.
    QTest::addColumn<bool>("clickLabel");
    QTest::addColumn<bool>("keep");

    QTest::newRow("box, refused") << false << false;
    QTest::newRow("box, kept") << false << true;
    QTest::newRow("label, refused") << true << false;
    QTest::newRow("label, kept") << true << true;
}

void TestFormControls::checkboxFlipBack()
{
    QFETCH(bool, clickLabel);
    QFETCH(bool, keep);

    QList<bool> changes;
    int asyncCalls = 0;
    int answered = 0;
    // The test keeps this pointer although the check box shows the label, because it needs the
    // label as a click target.
    auto *label = UiHelpers::plainText(QStringLiteral("开启防CC"));
    auto *box = new LabelledCheckbox(
        {.value = false,
         .label = label,
         .onChange = [&changes](bool value) { changes.append(value); },
         .onChangeAsync = [keep, &asyncCalls,
                           &answered](bool) { return answerLater(keep, &asyncCalls, &answered); }},
        m_host.get());
    // The check box is in no layout, so it takes its size here. The clicks below aim at the
    // centres of its parts, which need their final geometry.
    box->adjustSize();
    box->show();
    if (clickLabel)
        QTest::mouseClick(label, Qt::LeftButton, {}, label->rect().center());
    else
        QTest::mouseClick(box->box(), Qt::LeftButton, {}, box->box()->rect().center());
    // Holds in the refused rows too: the new state shows before the owner has answered. At this
    // point the owner has been asked once and the answer is still 20 ms away.
    QVERIFY(box->value());
    QCOMPARE(changes, QList<bool>{true});
    QCOMPARE(asyncCalls, 1);
    QCOMPARE(answered, 0);
    // Runs the event loop until the sleep is over and the coroutine has answered. It also keeps
    // the two counters alive for as long as the coroutine writes to them.
    QTRY_COMPARE(answered, 1);
    QCOMPARE(box->value(), keep);
}

// The owner's updates: a changed owner value shows; the same value as before leaves what the
// user clicked. A disabled box ignores clicks on the box and the label.
void TestFormControls::checkboxOwnerUpdates()
{
    auto *label = UiHelpers::plainText(QStringLiteral("全选"));
    auto *box = new LabelledCheckbox({.value = false, .label = label}, m_host.get());
    box->adjustSize();
    box->show();
    QTest::mouseClick(box->box(), Qt::LeftButton, {}, box->box()->rect().center());
    QVERIFY(box->value());
    // The owner's value was false from the start, so this is no change on the owner's side and the
    // user's click stands.
    box->setValue(false);
    QVERIFY(box->value());
    // Now the owner's value goes from false to true and agrees with what is shown. That makes the
    // next false a real change, so it clears the box, which the earlier false did not.
    box->setValue(true);
    QVERIFY(box->value());
    box->setValue(false);
    QVERIFY(!box->value());

    box->setDisabled(true);
    QTest::mouseClick(box->box(), Qt::LeftButton, {}, box->box()->rect().center());
    QTest::mouseClick(label, Qt::LeftButton, {}, label->rect().center());
    QVERIFY(!box->value());
}

// Entries show their title, else their name; entries with neither are left out. Choosing an
// invalid value toasts by the error toast, and again at each later check while continuous; an
// empty message marks without a toast.
void TestFormControls::dropdownEntriesAndChecks()
{
    // Five entries for three labels: the third has an id but no text, and the fourth has nothing.
    // The last has both texts, so the title wins, and its markup has to appear as plain
    // characters. Ids come as numbers and as a string; the control compares them all as strings,
    // so "2" finds the number 2.
    const QJsonArray entries{
        QJsonObject{{QStringLiteral("id"), 1}, {QStringLiteral("title"), QStringLiteral("标题项")}},
        QJsonObject{{QStringLiteral("id"), 2}, {QStringLiteral("name"), QStringLiteral("名称项")}},
        QJsonObject{{QStringLiteral("id"), 3}},
        QJsonObject{},
        QJsonObject{{QStringLiteral("id"), QStringLiteral("4")},
                    {QStringLiteral("title"), QStringLiteral("<b>四</b>")},
                    {QStringLiteral("name"), QStringLiteral("不显示")}},
    };
    QStringList changes;
    auto *select =
        new DropdownSelect({.hint = QStringLiteral("请选择服务器"),
                            .entries = entries,
                            .valueCheck = [](const QString &value) -> Message {
                                if (value.isEmpty())
                                    return QStringLiteral("请选择服务器");
                                if (value == u'2')
                                    return QStringLiteral("该服务器不可用");
                                // An empty message is not the same as no message: the value is
                                // still refused and the field marked, but there is nothing to show
                                // in a toast.
                                if (value == u'4')
                                    return QString();
                                return std::nullopt;
                            },
                            .onChange = [&changes](const QString &value) { changes.append(value); }},
                           m_host.get());
    select->show();
    QCOMPARE(select->labels(),
             (QStringList{QStringLiteral("标题项"), QStringLiteral("名称项"), QStringLiteral("<b>四</b>")}));
    // Index -1 means that no entry is chosen, the state in which a combo box shows its
    // placeholder. The first entry must not be taken by default.
    QCOMPARE(select->comboBox()->currentIndex(), -1);
    QCOMPARE(select->comboBox()->placeholderText(), QStringLiteral("请选择服务器"));

    QVERIFY(!FormValidator{select}.validate());
    QCOMPARE(overlayContent(), OverlayContent::ErrorToast);
    QCOMPARE(overlayText(), QStringLiteral("请选择服务器"));
    tapAwayToast();

    select->choose(QStringLiteral("2"));
    // The refused value is still reported to the owner: the check does not hold back on change.
    QCOMPARE(changes, QStringList{QStringLiteral("2")});
    QCOMPARE(overlayText(), QStringLiteral("该服务器不可用"));
    tapAwayToast();
    // Repeats the check with nothing changed. The message has to come again, where a text field in
    // continuous mode re-checks its edits silently.
    QVERIFY(!FormValidator{select}.validate());
    QCOMPARE(overlayText(), QStringLiteral("该服务器不可用"));
    tapAwayToast();

    select->choose(QStringLiteral("4"));
    QVERIFY(select->isMarkedInvalid());
    QCOMPARE(overlayContent(), OverlayContent::None);

    // A valid choice takes the mark away by itself, before the form check that follows.
    select->choose(QStringLiteral("1"));
    QVERIFY(!select->isMarkedInvalid());
    QVERIFY(FormValidator{select}.validate());

    // A value no entry has shows the hint and is no value: the form check refuses it.
    select->setSelectedValue(QStringLiteral("99"));
    // Entry 1 was selected before, so an unknown value also has to clear the old selection.
    // Keeping it would show one entry while the owner means another.
    QCOMPARE(select->comboBox()->currentIndex(), -1);
    QCOMPARE(select->value(), QString());
    QVERIFY(!FormValidator{select}.validate());
    QCOMPARE(overlayText(), QStringLiteral("请选择服务器"));
    tapAwayToast();

    // While the entries are on their way the value given stands; once they are there it counts
    // only when one of them has it.
    auto *pending = new DropdownSelect({.selectedValue = QStringLiteral("7")}, m_host.get());
    QCOMPARE(pending->value(), QStringLiteral("7"));
    pending->setEntries(entries, QStringLiteral("7"));
    QCOMPARE(pending->value(), QString());
    QJsonArray withSeven = entries;
    // The id is the number 7 while the selected value is the string "7", so this also covers the
    // comparison across the two types.
    withSeven.append(QJsonObject{{QStringLiteral("id"), 7}, {QStringLiteral("name"), QStringLiteral("七")}});
    pending->setEntries(withSeven, QStringLiteral("7"));
    QCOMPARE(pending->value(), QStringLiteral("7"));
    QCOMPARE(pending->comboBox()->currentText(), QStringLiteral("七"));
    // An empty list is a list that has come.
    pending->setEntries(QJsonArray(), QStringLiteral("7"));
    // Had the empty list been taken for "not loaded yet", the value would still be "7".
    QCOMPARE(pending->value(), QString());
}

void TestFormControls::boxOutlineFollowsSelectionAndSize()
{
    // Boxes of one size share the picture of their background: each still shows its own state,
    // and a box that grows draws its outline at its new size.
    QWidget page;
    auto *row = new QHBoxLayout(&page);
    auto *plain = new BorderedBox(nullptr, 1.5);
    auto *chosen = new BorderedBox(nullptr, 1.5, true);
    // Both boxes get the same size on purpose, as that is the case in which they share a picture
    // and could show each other's state.
    for (BorderedBox *box : {plain, chosen}) {
        box->setFixedSize(120, 60);
        row->addWidget(box);
    }
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    // Tells the accent colour from a neutral one without naming either: in a grey, red and blue
    // are nearly equal, so blue has to exceed red by more than 40.
    const auto accent = [](const QImage &picture, int x, int y) {
        const QColor colour = picture.pixelColor(x, y);
        return colour.blue() > colour.red() + 40;
    };
    // Looks one pixel in from the left edge at half the height, on the outline and away from the
    // corners.
    const auto leftEdgeIsAccent = [&](BorderedBox *box) { return accent(box->grab().toImage(), 1, box->height() / 2); };
    QVERIFY(!leftEdgeIsAccent(plain));
    QVERIFY(leftEdgeIsAccent(chosen));
    // Swapping the states after both were drawn checks that each box changes to the other picture
    // and does not keep its first one.
    plain->setSelected(true);
    chosen->setSelected(false);
    QVERIFY(leftEdgeIsAccent(plain));
    QVERIFY(!leftEdgeIsAccent(chosen));

    plain->setFixedSize(120, 90);
    QTRY_COMPARE(plain->height(), 90);
    const QImage tall = plain->grab().toImage();
    // Row 80 lies below the old height of 60, so the left outline has to have grown with the box.
    QVERIFY(accent(tall, 1, 80));
    // Row 88 is at the new bottom edge, the last row being 89. Row 58 is where the bottom edge ran
    // at height 60: accent colour there would mean that the old picture is still drawn.
    QVERIFY(accent(tall, 60, 88));
    QVERIFY(!accent(tall, 60, 58));
}

void TestFormControls::gallery()
{
    auto *page = new QWidget(m_host.get());
    // A child widget paints no background of its own by default, so the page is told to fill it.
    page->setAutoFillBackground(true);
    auto *column = new QVBoxLayout(page);
    column->setSpacing(10);
    auto *name = new TextInput({.hint = QStringLiteral("请输入网站名称")});
    auto *invalid = new TextInput(
        {.hint = QStringLiteral("请输入域名"), .valueCheck = requiredText(QStringLiteral("请输入域名"))});
    auto *password = new TextInput(
        {.hint = QStringLiteral("密码"), .initialText = QStringLiteral("secret"), .hiddenText = true});
    auto *search = new TextInput({.hint = QStringLiteral("搜索网站域名、标题..."), .fontSize = 13});
    auto *stepper = new NumberStepper({.hint = QStringLiteral("端口"), .initialText = QStringLiteral("22")});
    auto *select = new DropdownSelect(
        {.hint = QStringLiteral("请选择服务器"),
         .entries = QJsonArray{QJsonObject{{QStringLiteral("id"), 1},
                                           {QStringLiteral("name"), QStringLiteral("香港服务器")}}}});
    auto *boxed =
        new TextInput({.hint = QStringLiteral("SQL脚本"),
                       .initialText = QStringLiteral(
                           "SELECT * FROM wp_options;\nUPDATE wp_options SET option_value = 'a very long "
                           "line that runs on to the right of the box' WHERE option_name = 'blogname';"),
                       .boxed = true,
                       .boxHeight = 90});
    auto *checks = new QHBoxLayout;
    checks->addWidget(
        new LabelledCheckbox({.value = true, .label = UiHelpers::plainText(QStringLiteral("已勾选"))}));
    checks->addWidget(
        new LabelledCheckbox({.value = false, .label = UiHelpers::plainText(QStringLiteral("未勾选"))}));
    checks->addWidget(new LabelledCheckbox(
        {.value = true, .label = UiHelpers::plainText(QStringLiteral("禁用")), .disabled = true}));
    checks->addStretch();
    auto *boxes = new QHBoxLayout;
    boxes->addWidget(new BorderedBox(UiHelpers::plainText(QStringLiteral("未选中的卡片")), 1, false,
                                     QMargins(10, 10, 10, 10)));
    boxes->addWidget(new BorderedBox(UiHelpers::plainText(QStringLiteral("选中的卡片")), 1.5, true,
                                     QMargins(10, 10, 10, 10)));
    column->addWidget(name);
    column->addWidget(invalid);
    column->addWidget(password);
    column->addWidget(search);
    column->addWidget(stepper);
    column->addWidget(select);
    column->addWidget(boxed);
    column->addLayout(checks);
    column->addLayout(boxes);
    column->addWidget(new EmptyStateView(QStringLiteral("暂无网站，点击右上角 + 开始建站。"),
                                         QStringLiteral("第二行说明")));
    // The width is fixed first, so that adjustSize() picks the height that the controls need at
    // this width.
    page->setFixedWidth(460);
    page->adjustSize();
    page->show();
    // Runs before the screenshot so that the picture contains a field marked as invalid. The
    // validator gets this one field, which leaves the others unmarked.
    QVERIFY(!FormValidator{invalid}.validate());
    name->lineEdit()->setFocus();
    QVERIFY(QTest::qWaitForWindowExposed(page->window()));
    saveScreenshot(page, QStringLiteral("form_controls"));

    // What the picture shows: the controls one below the other, each whole inside the page.
    QWidget *previous = nullptr;
    // The controls are listed from top to bottom as in the column. All are direct children of the
    // page, so their geometries share one coordinate system and can be compared.
    for (QWidget *control : std::initializer_list<QWidget *>{name, invalid, password, search, stepper, select, boxed}) {
        QVERIFY2(control->isVisible(), control->metaObject()->className());
        QVERIFY2(page->rect().contains(control->geometry()), control->metaObject()->className());
        QVERIFY(control->height() > 0);
        // QRect's bottom() is the last row inside the rectangle, so the strict comparison forbids
        // any overlap while still allowing two controls to touch. The first control has none above
        // it.
        if (previous)
            QVERIFY(previous->geometry().bottom() < control->geometry().top());
        previous = control;
    }
    // The field that failed its check is marked; the others are not.
    QVERIFY(invalid->isMarkedInvalid());
    QVERIFY(!name->isMarkedInvalid());
    // The password shows masked, the hints show in the empty fields, the boxed text keeps its
    // height and shows its whole text.
    QVERIFY(password->isTextMasked());
    QCOMPARE(password->lineEdit()->echoMode(), QLineEdit::Password);
    QCOMPARE(name->lineEdit()->placeholderText(), QStringLiteral("请输入网站名称"));
    QVERIFY(name->lineEdit()->text().isEmpty());
    QCOMPARE(stepper->lineEdit()->text(), QStringLiteral("22"));
    QVERIFY(boxed->textEdit());
    QVERIFY(boxed->textEdit()->toPlainText().startsWith(QStringLiteral("SELECT * FROM wp_options;")));
    QVERIFY(boxed->height() >= 90);
    // The check boxes show their values.
    const QList<LabelledCheckbox *> boxesShown = page->findChildren<LabelledCheckbox *>();
    // The three come back in the order in which the row holds them: checked, unchecked, disabled.
    // The indexes below depend on that order.
    QCOMPARE(boxesShown.size(), 3);
    QCOMPARE(boxesShown.at(0)->value(), true);
    QCOMPARE(boxesShown.at(1)->value(), false);
    QVERIFY(!boxesShown.at(2)->box()->isEnabled());
    QVERIFY(boxesShown.at(0)->box()->isEnabled());
}

// Creates the application object and runs the slots. The class is declared in a source file and
// not in a header, so its generated moc code has to be included after it.
QTEST_MAIN(TestFormControls)
#include "test_form_controls.moc"
