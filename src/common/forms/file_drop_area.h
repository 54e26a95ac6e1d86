#pragma once

#include <QList>
#include <QUrl>
#include <QWidget>

#include <functional>

class QLabel;
class TextLabel;

// What the owner gives a FileDropArea.
struct FileDropAreaOptions
{
    QString icon = QStringLiteral("upload_file"); // a common icon's name
    int iconSize = 80;
    QString text{};
    // The dropped addresses, once the drop has been answered (the owner may replace the area).
    std::function<void(const QList<QUrl> &urls)> onDrop{};
};

// A place to drop files from the desktop: a large icon over a text, grey while nothing is
// dragged over it and in the accent colour while something is.
class FileDropArea final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FileDropArea)

public:
    explicit FileDropArea(FileDropAreaOptions options, QWidget *parent = nullptr);

    bool isDragging() const { return m_dragging; }
    TextLabel *textLabel() const { return m_text; }
    // Puts a view below the text (a link of the owner's).
    void addBelow(QWidget *view);

private:
    void setDragging(bool dragging);

    FileDropAreaOptions m_options;
    bool m_dragging = false;
    QLabel *m_icon = nullptr;
    TextLabel *m_text = nullptr;
};
