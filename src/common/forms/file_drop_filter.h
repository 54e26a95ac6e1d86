#pragma once

#include <QList>
#include <QObject>
#include <QUrl>

#include <functional>

class QWidget;

// Lets a widget take files dragged onto it from the desktop: a drag that carries addresses is
// accepted and onDragging(true) called; leaving or dropping calls onDragging(false). The
// dropped addresses go to onDrop once the drop has been answered (the work may replace the
// widget). It lives as long as the widget.
class FileDropFilter final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FileDropFilter)

public:
    FileDropFilter(QWidget *target, std::function<void(bool dragging)> onDragging,
                   std::function<void(const QList<QUrl> &urls)> onDrop);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::function<void(bool)> m_onDragging;
    std::function<void(const QList<QUrl> &)> m_onDrop;
};
