#pragma once

#include "common/style/style.h"

#include <QColor>
#include <QIcon>
#include <QString>

// The icons of the servers, key-pair and Cloudflare screens, drawn from the SVG files under
// icons/ in a given colour: "info", "key", "more", "panel", "reset", "shield" (the shared
// tool icons are commonIcon's).
QIcon serversIcon(const QString &name, const QColor &color = Style::grey);
