#pragma once

#include <QJsonObject>
#include <QWidget>

class PageFrame;

// Stands in for a screen that is not built yet: shows, inside the page frame, the route's name
// and the keys of the arguments its screen got (never their values); the frame's back button
// closes it.
class PlaceholderScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PlaceholderScreen)

public:
    PlaceholderScreen(const QString &routeName, const QJsonObject &arguments, QWidget *parent = nullptr);

    QString routeName() const { return m_routeName; }
    QJsonObject arguments() const { return m_arguments; }
    PageFrame *frame() const { return m_frame; }

private:
    QString m_routeName;
    QJsonObject m_arguments;
    PageFrame *m_frame = nullptr;
};
