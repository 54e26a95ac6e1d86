#pragma once

#include <QJsonObject>
#include <QWidget>

#include <functional>

class PackagePicture;
class QToolButton;
class TextLabel;

// The tile of a site package (online and local lists): its picture (4:3) or "(>_<)", a
// "v" + version badge over the picture's corner when the package has a version, and below it
// the bold name on at most 2 lines. A tap runs onTap; with onDelete a small dark delete button
// sits in the picture's other corner.
class PackageTile final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PackageTile)

public:
    static constexpr int maxWidth = 200;
    static constexpr int height = 200;

    PackageTile(const QJsonObject &package, std::function<void()> onTap, std::function<void()> onDelete = {},
                QWidget *parent = nullptr);

    const QJsonObject &package() const { return m_package; }
    // Shows another package on the tile (a recycled card bound to another row).
    void setPackage(const QJsonObject &package);
    void setTapAction(std::function<void()> onTap);
    PackagePicture *picture() const { return m_picture; }
    // The badge, none without a version.
    TextLabel *badge() const;
    TextLabel *nameLabel() const { return m_name; }
    QToolButton *deleteButton() const { return m_delete; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void placeCorners();

    QJsonObject m_package;
    std::function<void()> m_onTap;
    PackagePicture *m_picture = nullptr;
    TextLabel *m_badge = nullptr;
    TextLabel *m_name = nullptr;
    QToolButton *m_delete = nullptr;
};
