#pragma once

#include <QString>

#include <functional>

class DialogLayer;
class QPushButton;
class QWidget;
class TextLabel;

// The pieces the dialogs repeat: the title row, the form labels, the
// buttons of the bottom row and the copy to the clipboard.
namespace DialogParts {

// The title at the left, an optional view beside it, the close cross at the right; the cross
// closes dialog with no result.
QWidget *titleRow(DialogLayer *dialog, const QString &title, QWidget *extra = nullptr);
// The label in front of a field, of the given width, vertically centred on the field.
TextLabel *fieldLabel(const QString &text, int width = 80);
// A button of the bottom row: role "primary", "danger", "grey" or "plain" (light grey).
QPushButton *actionButton(const QString &text, const QString &role, const QString &objectName);
// The bottom row: the buttons at the right end.
QWidget *buttonRow(std::initializer_list<QPushButton *> buttons);
// Puts text on the clipboard and shows message in the success toast.
void copyText(const QString &text, const QString &message);

} // namespace DialogParts
