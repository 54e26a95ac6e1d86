#pragma once

#include "common/style/style.h"

#include <QColor>
#include <QIcon>
#include <QString>

// The icons of the ad code and link group screens, drawn from the SVG files under icons/ in a
// given colour: "arrow_forward", "add_image", "save", "remove".
QIcon adCodesIcon(const QString &name, const QColor &color = Style::grey);
