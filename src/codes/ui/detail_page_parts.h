#pragma once

#include <QString>

class QPushButton;
class QScrollArea;
class QWidget;

// What the ad code and link group detail pages share around their own content.
namespace DetailPageParts {

// The header's "保存" button with its icon and tooltip.
QPushButton *saveButton(const QString &tooltip);
// A frameless scroll area that scrolls up and down only, for the editing column.
QScrollArea *editingScroll(const QString &objectName);
// The body: the editing column on three quarters of the width, the carrying sites beside it.
QWidget *twoColumns(const QString &objectName, QWidget *editing, QWidget *sites);

} // namespace DetailPageParts
