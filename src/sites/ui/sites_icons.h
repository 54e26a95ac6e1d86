#pragma once

#include "common/style/style.h"

#include <QColor>
#include <QIcon>
#include <QString>

// The icons of the websites screens, drawn from the SVG files under icons/ in a given colour:
// "build", "bulk_input", "close", "file", "import", "lock", "panel", "remove_row".
QIcon sitesIcon(const QString &name, const QColor &color = Style::grey);
