#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QString>

// The icons of the page frame, the side menu and the sign-in screens, drawn in one colour from
// the SVG files under icons/: "start", "web", "article", "product", "settings", "logout",
// "person_add", "back", "minimise", "maximise", "restore", "close", "entry", "warning".
QIcon frameIcon(const QString &name, const QColor &color, int size = 24);
QPixmap framePixmap(const QString &name, const QColor &color, int size = 24);
// The built-in logo, in its own colours.
QPixmap builtInLogo(int size);
