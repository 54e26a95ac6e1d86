#pragma once

#include <QColor>
#include <QIcon>
#include <QString>

// The article screens' own icons in one colour: the list's actions ("send", "export",
// "folder_label", "person", "rewrite", "picture", "brackets", "stop_square", "file_in") and the
// editor's ("sparkle", "language", "key_text", "notes").
QIcon articleIcon(const QString &name, const QColor &color);
