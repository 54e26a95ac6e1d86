#pragma once

#include <QList>
#include <QPixmap>
#include <QUrl>
#include <QWidget>

#include <functional>

class QLabel;
class TextLabel;

// The export dialog's picture field: files dragged from the desktop are dropped here. Without
// a picture it is a light box with an icon, "拖拽上传" and "图片尺寸 400px*300px" in grey (in the
// accent colour while files are dragged over it); with a picture it shows it.
class PreviewDropArea final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PreviewDropArea)

public:
    explicit PreviewDropArea(std::function<void(const QList<QUrl> &urls)> onDrop, QWidget *parent = nullptr);

    // Shows the picture decoded from Base64 text (an empty or unreadable text shows the box).
    void setPreview(const QString &base64);
    bool hasPreview() const { return !m_preview.isNull(); }
    bool isDragging() const { return m_dragging; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void setDragging(bool dragging);

    bool m_dragging = false;
    QPixmap m_preview;
    QWidget *m_empty = nullptr;
    QLabel *m_icon = nullptr;
    TextLabel *m_title = nullptr;
    TextLabel *m_size = nullptr;
};
