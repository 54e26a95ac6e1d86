/*
 * Turns the drag events of a target widget into two callbacks, one for the drag state and one for
 * the dropped addresses. The drag events end here, so the target's own handlers do not get them;
 * other events pass through.
 */
#include "common/forms/file_drop_filter.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QWidget>

FileDropFilter::FileDropFilter(QWidget *target, std::function<void(bool)> onDragging,
                               std::function<void(const QList<QUrl> &)> onDrop)
    : QObject(target), m_onDragging(std::move(onDragging)), m_onDrop(std::move(onDrop))
{
    target->setAcceptDrops(true);
    target->installEventFilter(this);
}

bool FileDropFilter::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::DragEnter: {
        auto *enter = static_cast<QDragEnterEvent *>(event);
        if (!enter->mimeData()->hasUrls()) {
            enter->ignore();
            return true;
        }
        enter->acceptProposedAction();
        m_onDragging(true);
        return true;
    }
    case QEvent::DragMove: {
        auto *move = static_cast<QDragMoveEvent *>(event);
        if (move->mimeData()->hasUrls())
            move->acceptProposedAction();
        return true;
    }
    case QEvent::DragLeave:
        m_onDragging(false);
        return true;
    case QEvent::Drop: {
        auto *drop = static_cast<QDropEvent *>(event);
        // A drop brings no DragLeave, so the dragging state is ended here, even for a drop that is
        // then ignored.
        m_onDragging(false);
        if (!drop->mimeData()->hasUrls()) {
            drop->ignore();
            return true;
        }
        drop->acceptProposedAction();
        const QList<QUrl> urls = drop->mimeData()->urls();
        // The addresses are copied because the mime data may be gone when the queued call runs.
        // With this as its context, the call is dropped if the filter is destroyed first.
        QMetaObject::invokeMethod(
            this, [this, urls] { m_onDrop(urls); }, Qt::QueuedConnection);
        return true;
    }
    default:
        return QObject::eventFilter(watched, event);
    }
}
