#pragma once

#include "common/dialog_layer.h"

#include <QJsonObject>

// Stands in for a dialog that is not built yet: shows the dialog's name and the keys of the
// arguments it was opened with (never their values: they may hold a password or an API key),
// and closes with no result.
class PlaceholderDialog final : public DialogLayer
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PlaceholderDialog)

public:
    PlaceholderDialog(const QString &dialogName, const QJsonObject &arguments, QWidget *parent = nullptr);

    // The keys of arguments, one a line in their order; "（无参数）" when there are none.
    static QString argumentKeysText(const QJsonObject &arguments);

    QString dialogName() const { return m_dialogName; }
    QJsonObject arguments() const { return m_arguments; }

private:
    QString m_dialogName;
    QJsonObject m_arguments;
};
