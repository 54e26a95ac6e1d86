#pragma once

#include "common/style/style.h"

#include <QColor>
#include <QIcon>
#include <QString>

// The icons of the batch bar, the batch SQL and TDK screens and the file browser, drawn from
// the SVG files under icons/ in a given colour: "clear", "code", "delete", "download", "file",
// "folder", "home", "link", "lock", "package", "refresh", "run", "sql", "stop", "tdk".
QIcon batchIcon(const QString &name, const QColor &color = Style::grey);
