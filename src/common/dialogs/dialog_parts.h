#pragma once

#include <QString>

#include <functional>

class DialogLayer;
class QPushButton;
class QVBoxLayout;
class QWidget;
class TextLabel;

// The pieces the dialogs repeat: the title row over the content, the form labels, the
// buttons of the bottom row and the copy to the clipboard.
namespace DialogParts {

// The title at the left, an optional view beside it, the close cross at the right; the cross
// closes dialog with no result.
QWidget *titleRow(DialogLayer *dialog, const QString &title, QWidget *extra = nullptr);
// Lays dialog out as its title row over a content box named contentName, contentWidth wide
// plus the dialog padding at both sides and, when height is above 0, height high. Answers the
// box's column, inside the dialog padding, for the content.
QVBoxLayout *titledColumn(DialogLayer *dialog, const QString &title, const QString &contentName,
                          int contentWidth, int height = 0);
// The label in front of a field, of the given width, vertically centred on the field.
TextLabel *fieldLabel(const QString &text, int width = 80);
// A form row: the label (of labelWidth) in front of the field, which takes the rest.
QWidget *fieldRow(const QString &label, QWidget *field, int labelWidth = 80);
// A button of the bottom row: role "primary", "danger", "grey" or "plain" (light grey).
QPushButton *actionButton(const QString &text, const QString &role, const QString &objectName);
// The bottom row: the buttons at the right end.
QWidget *buttonRow(std::initializer_list<QPushButton *> buttons);
// The bottom row of a form over a record: a red "删除" ("deleteButton") running onDelete when
// deletes is on, else "取消" ("cancelButton") closing dialog without a result; then "提交"
// ("submitButton", the default button) running onSubmit.
QWidget *deleteOrCancelRow(DialogLayer *dialog, bool deletes, const std::function<void()> &onDelete,
                           const std::function<void()> &onSubmit);
// Puts text on the clipboard and shows message in the success toast.
void copyText(const QString &text, const QString &message);

} // namespace DialogParts
