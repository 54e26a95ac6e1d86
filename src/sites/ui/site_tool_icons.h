#pragma once

#include "common/style/style.h"

#include <QColor>
#include <QIcon>
#include <QString>

// The icons of the site groups screen and of the back-office and import dialogs, drawn from the
// SVG files under site_tool_icons/ in a given colour: "import", "import_all", "more", "reset".
QIcon siteToolIcon(const QString &name, const QColor &color = Style::grey);
