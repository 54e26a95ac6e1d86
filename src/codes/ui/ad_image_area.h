#pragma once

#include <QList>
#include <QUrl>
#include <QWidget>

#include <functional>

class PackagePicture;
class QLabel;
class TextLabel;

// The picture of one ad box: while it has no address, an add-image icon and its hint; with one,
// the picture loaded from it. Files dragged over it turn its icon and border to the accent
// colour; dropped files go to the owner, who decides what they mean.
class AdImageArea final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AdImageArea)

public:
    AdImageArea(const QString &address, const QString &hint, std::function<void(const QList<QUrl> &)> onDrop,
                QWidget *parent = nullptr);

    QString address() const { return m_address; }
    bool isDragging() const { return m_dragging; }
    PackagePicture *picture() const { return m_picture; }

private:
    void setDragging(bool dragging);

    QString m_address;
    bool m_dragging = false;
    QWidget *m_empty = nullptr;
    QLabel *m_icon = nullptr;
    TextLabel *m_hint = nullptr;
    PackagePicture *m_picture = nullptr;
};
