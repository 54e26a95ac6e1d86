#pragma once

#include <QColor>
#include <QIcon>
#include <QString>

// The product screens' own icons ("import", "tag", "file", "publish") in one colour.
QIcon productIcon(const QString &name, const QColor &color);
