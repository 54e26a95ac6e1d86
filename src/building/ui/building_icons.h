#pragma once

#include "common/style/style.h"

#include <QColor>
#include <QIcon>
#include <QString>

// The icons of the site-building screens, drawn from the SVG files under images/ in a given
// colour: "add", "edit", "help", "image", "package_drop".
QIcon buildingIcon(const QString &name, const QColor &color = Style::grey);
