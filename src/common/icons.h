#pragma once

#include <QIcon>

// The icons of the shared controls, drawn from the SVG files under icons/ at any size:
// "close", "check", "folder", "empty", "arrow_up", "arrow_down", "eye", "eye_off".
QIcon commonIcon(const QString &name);
