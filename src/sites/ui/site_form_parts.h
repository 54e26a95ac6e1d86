#pragma once

#include <QColor>
#include <QIcon>
#include <QString>

#include <initializer_list>

class DialogLayer;
class QPushButton;
class QWidget;
class TextLabel;

// The pieces the add-sites, bulk input and edit-site dialogs share: the title row, the form
// labels, the bottom buttons and their icons.
namespace SiteFormParts {

// The title at the left and the close cross at the right, which closes dialog with no result.
QWidget *titleRow(DialogLayer *dialog, const QString &title);
// The label in front of a field, in a column of the given width.
TextLabel *fieldLabel(const QString &text, int width);
// A button of the bottom row: primary (indigo) or plain (light grey).
QPushButton *actionButton(const QString &text, bool primary, const QString &objectName);
// The bottom row: the buttons at the right end.
QWidget *buttonRow(std::initializer_list<QPushButton *> buttons);
// An icon of these dialogs ("bulk_input", "remove_row") drawn in color.
QIcon icon(const QString &name, const QColor &color);

} // namespace SiteFormParts
