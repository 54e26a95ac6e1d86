#pragma once

#include <QByteArray>
#include <QString>

class QWidget;

// What a person does on the screen or dialog on top, for the action rows: each finds what it
// acts on by object name, visible, in the dialog on top (or, with none, in the current screen),
// acts on it through mouse and keys, and answers false (with a warning naming it) when it is
// missing or disabled.
namespace PressSteps {

// The dialog on top, otherwise the current screen.
QWidget *onTop();
// The visible widget of that name on top (the first in a depth-first walk); null when none.
QWidget *find(const QString &objectName);
// The visible widget on top of that name whose text (a button's, a label's) is text.
QWidget *findWithText(const QString &objectName, const QString &text);

// Clicks the middle of the widget of that name.
bool click(const QString &objectName);
// Clicks the button (or any widget with a text) that shows text, whatever its name.
bool clickText(const QString &text);
// Clicks the index-th visible widget of that name (the cards of a list share one).
bool clickNth(const QString &objectName, int index);
// Puts text into the line, text or number input of that name, as typed: what was there goes.
bool fill(const QString &objectName, const QString &text);
// Ticks (or unticks) the check box of that name.
bool tick(const QString &objectName, bool on = true);
// Picks the entry at index of the combo or dropdown of that name.
bool choose(const QString &objectName, int index);

// Waits until a dialog of that class is on top (the suite's settle time at most).
bool waitForDialog(const char *className);
// Waits until a visible widget of that name is on top.
bool waitFor(const QString &objectName);
// Presses "确定" (or the primary button) of the confirmation on top, waiting for it.
bool confirm();

// A file of that name holding bytes, for the import rows to drop; made once for the run.
QString fixtureFile(const QString &name, const QByteArray &bytes);
// Drops the file on the drop area of that name.
bool dropOn(const QString &objectName, const QString &path);

} // namespace PressSteps
