#pragma once

#include "servers_ui/servers_ui_fixture.h"

#include <QAbstractButton>

// The visible button under root whose text is text, or none.
inline QAbstractButton *buttonWithText(QWidget *root, const QString &text)
{
    const QList<QAbstractButton *> found = root->findChildren<QAbstractButton *>();
    for (QAbstractButton *button : found) {
        if (button->isVisible() && button->text() == text)
            return button;
    }
    return nullptr;
}
