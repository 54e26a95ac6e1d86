#pragma once

#include <QJsonObject>
#include <QWidget>

// Stands in for a screen that is not built yet: shows the route's name and the arguments its
// screen got, and a button that closes it.
class PlaceholderScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PlaceholderScreen)

public:
    PlaceholderScreen(const QString &routeName, const QJsonObject &arguments, QWidget *parent = nullptr);

    QString routeName() const { return m_routeName; }
    QJsonObject arguments() const { return m_arguments; }

private:
    QString m_routeName;
    QJsonObject m_arguments;
};
