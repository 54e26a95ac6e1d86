/*
 * Drives the user interface the way a person would: finds widgets by object name or text, then
 * sends mouse clicks, key presses, input method text or file drops. Searches start from the
 * topmost dialog or, without one, the current screen, so what lies under a dialog is out of reach.
 * Steps report failure by returning false and logging a warning instead of stopping the test, so
 * callers must check the result. The waiting steps poll until a condition holds or a time limit
 * passes.
 */
#include "press_steps.h"

#include "common/dialogs/dialog_layer.h"
#include "common/navigation/navigation.h"
#include "support/file_drops.h"

#include <QAbstractButton>
#include <QApplication>
#include <QInputMethodEvent>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QUrl>

namespace PressSteps {

namespace {

#if defined(__SANITIZE_ADDRESS__)
// Code built with AddressSanitizer runs several times slower, so the limit is tripled. It is an
// upper bound: a wait ends as soon as its condition holds.
constexpr int kWaitMs = 30000;
#else
constexpr int kWaitMs = 10000;
#endif

// Returns false in every case, so a step can end with `return missing(...)` or `ok ||
// missing(...)`, which logs only on failure.
bool missing(const QString &what)
{
    qWarning().noquote() << "press steps: not found, hidden or disabled:" << what;
    return false;
}

// Disabled widgets are included, as only visibility is checked; the steps that act on a widget
// test for enabled themselves. The list is empty when there is neither a dialog nor a screen.
QList<QWidget *> visibleNamed(const QString &objectName)
{
    QList<QWidget *> found;
    QWidget *top = onTop();
    if (!top)
        return found;
    // findChildren does not return the widget it is called on, so the top one is tested separately
    // and comes first.
    if (top->objectName() == objectName)
        found.append(top);
    for (QWidget *widget : top->findChildren<QWidget *>(objectName)) {
        if (widget->isVisible())
            found.append(widget);
    }
    return found;
}

// Gives the raw text, so a '&' that marks a shortcut, or markup in a label, is part of what
// callers must match. Other widgets are asked for a "text" property; one without it gives an empty
// string.
QString textOf(const QWidget *widget)
{
    if (const auto *button = qobject_cast<const QAbstractButton *>(widget))
        return button->text();
    if (const auto *label = qobject_cast<const QLabel *>(widget))
        return label->text();
    return widget->property("text").toString();
}

bool clickWidget(QWidget *widget, const QString &what)
{
    // Accepts null, so callers can pass on the result of a search directly.
    if (!widget || !widget->isVisible() || !widget->isEnabled())
        return missing(what);
    QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, widget->rect().center());
    return true;
}

// An object name may sit on the editor itself or on a wrapper around it; in a wrapper the first
// visible editor of the type is used.
template<typename Editor>
Editor *editorIn(QWidget *widget)
{
    if (auto *editor = qobject_cast<Editor *>(widget))
        return editor;
    for (Editor *editor : widget->findChildren<Editor *>()) {
        if (editor->isVisible())
            return editor;
    }
    return nullptr;
}

// Types text into the focused editor: Latin letters as keys, anything else (Chinese) as an
// input method commits it.
void typeInto(QWidget *editor, const QString &text)
{
    // Collects a run of characters outside ASCII so that it is committed as one piece. For "ab中文c"
    // the order is key a, key b, commit 中文, key c. Both halves of a surrogate pair are above 127,
    // so they stay together.
    QString pending;
    const auto commit = [&] {
        if (pending.isEmpty())
            return;
        QInputMethodEvent event;
        event.setCommitString(pending);
        QApplication::sendEvent(editor, &event);
        pending.clear();
    };
    for (const QChar c : text) {
        if (c == u'\n') {
            commit();
            QTest::keyClick(editor, Qt::Key_Return);
        } else if (c.unicode() < 128) {
            commit();
            QTest::keyClick(editor, char(c.unicode()));
        } else {
            pending.append(c);
        }
    }
    // Without this last commit, a text ending in Chinese would lose its final run.
    commit();
}

} // namespace

QWidget *onTop()
{
    if (DialogLayer *dialog = topDialog())
        return dialog;
    return currentScreen();
}

QWidget *find(const QString &objectName)
{
    const QList<QWidget *> found = visibleNamed(objectName);
    return found.isEmpty() ? nullptr : found.first();
}

QWidget *findWithText(const QString &objectName, const QString &text)
{
    for (QWidget *widget : visibleNamed(objectName)) {
        if (textOf(widget) == text)
            return widget;
    }
    return nullptr;
}

bool click(const QString &objectName)
{
    return clickWidget(find(objectName), objectName);
}

// The index counts from 0 among the visible matches and must not be negative; one past the end is
// reported as missing.
bool clickNth(const QString &objectName, int index)
{
    const QList<QWidget *> found = visibleNamed(objectName);
    return clickWidget(index < found.size() ? found.at(index) : nullptr,
                       objectName + QStringLiteral(" #") + QString::number(index));
}

bool clickText(const QString &text)
{
    QWidget *top = onTop();
    if (!top)
        return missing(text);
    // Takes the first match among buttons and labels. Other widgets with the same text, such as a
    // line edit, are passed over.
    for (QWidget *widget : top->findChildren<QWidget *>()) {
        if (widget->isVisible() && widget->isEnabled() && textOf(widget) == text
            && (qobject_cast<QAbstractButton *>(widget) || qobject_cast<QLabel *>(widget)))
            return clickWidget(widget, text);
    }
    return missing(text);
}

// Clears the field by selecting its text and pressing Delete, not by setting the text, so signals
// for user edits such as textEdited fire. An empty text leaves the field cleared. True means an
// editor was found; a validator or length limit may still have refused characters.
bool fill(const QString &objectName, const QString &text)
{
    QWidget *widget = find(objectName);
    if (!widget || !widget->isEnabled())
        return missing(objectName);
    if (auto *line = editorIn<QLineEdit>(widget)) {
        line->setFocus();
        line->selectAll();
        QTest::keyClick(line, Qt::Key_Delete);
        typeInto(line, text);
        return true;
    }
    // QPlainTextEdit does not derive from QTextEdit, so both need a branch of their own.
    if (auto *plain = editorIn<QPlainTextEdit>(widget)) {
        plain->setFocus();
        plain->selectAll();
        QTest::keyClick(plain, Qt::Key_Delete);
        typeInto(plain, text);
        return true;
    }
    if (auto *rich = editorIn<QTextEdit>(widget)) {
        rich->setFocus();
        rich->selectAll();
        QTest::keyClick(rich, Qt::Key_Delete);
        typeInto(rich, text);
        return true;
    }
    return missing(objectName + QStringLiteral(" (no text input in it)"));
}

bool tick(const QString &objectName, bool on)
{
    QWidget *widget = find(objectName);
    QCheckBox *box = widget ? editorIn<QCheckBox>(widget) : nullptr;
    if (!box || !box->isEnabled())
        return missing(objectName);
    // Clicks near the left edge, where the indicator is: a box 20 high is clicked at (10, 10). The
    // centre of a box stretched across a wide layout can lie in blank space that does not toggle
    // it.
    if (box->isChecked() != on)
        QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, QPoint(box->height() / 2, box->height() / 2));
    return box->isChecked() == on || missing(objectName + QStringLiteral(" (did not change)"));
}

bool choose(const QString &objectName, int index)
{
    QWidget *widget = find(objectName);
    QComboBox *combo = widget ? editorIn<QComboBox>(widget) : nullptr;
    if (!combo || !combo->isEnabled() || index >= combo->count())
        return missing(objectName);
    combo->setCurrentIndex(index);
    // setCurrentIndex does not emit activated, which Qt keeps for choices made by the user, so it
    // is emitted by hand for code that listens to it.
    emit combo->activated(index);
    return true;
}

bool waitForDialog(const char *className)
{
    const bool shown = QTest::qWaitFor(
        [className] {
            // Asked again at each poll, since the dialog may open during the wait. inherits also
            // accepts a subclass of the named class.
            DialogLayer *dialog = topDialog();
            return dialog && dialog->isVisible() && dialog->inherits(className);
        },
        kWaitMs);
    return shown || missing(QString::fromLatin1(className));
}

bool waitFor(const QString &objectName)
{
    return QTest::qWaitFor([&objectName] { return find(objectName) != nullptr; }, kWaitMs) || missing(objectName);
}

bool confirm()
{
    if (!waitForDialog("AlertDialog"))
        return false;
    DialogLayer *alert = topDialog();
    for (QAbstractButton *button : alert->findChildren<QAbstractButton *>()) {
        // Takes the first visible button that is marked primary or reads 确定, so a confirm button
        // with other wording is still found.
        if (button->isVisible() && (button->property("primary").toBool() || button->text() == QStringLiteral("确定")))
            return clickWidget(button, QStringLiteral("确定"));
    }
    return missing(QStringLiteral("确定"));
}

QString fixtureFile(const QString &name, const QByteArray &bytes)
{
    // One folder serves the whole run and is removed at exit. A file is written the first time its
    // name is used; a later call with the same name gets that file whatever its bytes, so
    // different contents need different names.
    static QTemporaryDir folder;
    const QString path = folder.filePath(name);
    if (!QFile::exists(path)) {
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(bytes);
    }
    return path;
}

bool dropOn(const QString &objectName, const QString &path)
{
    QWidget *area = find(objectName);
    // Needs a visible area but does not test whether it is enabled, unlike the click steps.
    if (!area) {
        qWarning().noquote() << "press steps: no drop area" << objectName;
        return false;
    }
    dropFilesOn(area, {QUrl::fromLocalFile(path)});
    return true;
}

} // namespace PressSteps
