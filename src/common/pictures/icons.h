#pragma once

#include <QColor>
#include <QIcon>
#include <QString>

// The icons of the shared controls, drawn from the SVG files under icons/ at any size:
// "close", "check", "folder", "empty", "arrow_up", "arrow_down", "eye", "eye_off", the drop
// areas' "image" and "upload_file", and the tool icons every list screen uses: "search", "add",
// "edit", "delete".
QIcon commonIcon(const QString &name);
// The same file drawn in one colour (see tintedSvgIcon).
QIcon commonIcon(const QString &name, const QColor &color);

// An SVG resource drawn in one colour: every "currentColor" of the file becomes color (its alpha
// the opacity). One icon per file and colour for the whole run, for the reason given above.
QIcon tintedSvgIcon(const QString &resourcePath, const QColor &color);
