#pragma once

#include "common/dialog_layer.h"

#include <QJsonObject>

// Stands in for a dialog that is not built yet: shows the dialog's name and the arguments it
// was opened with, and closes with no result.
class PlaceholderDialog final : public DialogLayer
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PlaceholderDialog)

public:
    PlaceholderDialog(const QString &dialogName, const QJsonObject &arguments, QWidget *parent = nullptr);

    QString dialogName() const { return m_dialogName; }
    QJsonObject arguments() const { return m_arguments; }

private:
    QString m_dialogName;
    QJsonObject m_arguments;
};
