#pragma once

#include <QMargins>
#include <QWidget>

class QPainter;
class QPixmap;

// A card with a thin border around a content view: the border is drawn in the indigo accent
// when the box is selected, otherwise in a translucent grey.
class BorderedBox final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(BorderedBox)

public:
    BorderedBox(QWidget *content, qreal borderWidth, bool selected = false, const QMargins &padding = {},
                QWidget *parent = nullptr);
    ~BorderedBox() override;

    bool isSelected() const { return m_selected; }
    void setSelected(bool selected);
    QWidget *content() const { return m_content; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void paintBackground(QPainter &painter, const QSizeF &size) const;
    // Takes this box's use of the shared background picture of that kind (none: empty), gives
    // up the one it had, and returns the picture (null until it is drawn once).
    QPixmap *useBackground(const QString &key);

    QWidget *m_content;
    qreal m_borderWidth;
    bool m_selected;
    QString m_backgroundKey; // the kind of shared background picture this box uses
};
