#pragma once

#include "common/style/style.h"

#include <QColor>
#include <QIcon>
#include <QString>

// The icons of the writing screens, drawn from the SVG files under icons/ in a given colour:
// "history", "help".
QIcon writingIcon(const QString &name, const QColor &color = Style::grey);
