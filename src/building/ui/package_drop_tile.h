#pragma once

#include <QList>
#include <QUrl>
#include <QWidget>

#include <functional>

class QLabel;
class QToolButton;
class TextLabel;

// The home screen's drop tile: files dragged from the desktop are dropped here to be imported.
// It shows a large icon and "将站包拖到此处"; while files are dragged over it the text takes the
// accent colour and the icon the default icon colour. With a help action a small round help
// button sits in its corner ("点击查看如何制作站包").
class PackageDropTile final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PackageDropTile)

public:
    PackageDropTile(std::function<void(const QList<QUrl> &urls)> onDrop, std::function<void()> onHelp = {},
                    QWidget *parent = nullptr);

    bool isDragging() const { return m_dragging; }
    QToolButton *helpButton() const { return m_help; }
    TextLabel *text() const { return m_text; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void setDragging(bool dragging);

    bool m_dragging = false;
    QLabel *m_icon = nullptr;
    TextLabel *m_text = nullptr;
    QToolButton *m_help = nullptr;
};
