#pragma once

#include <QMargins>
#include <QWidget>

class QPainter;

// A card with a thin border around a content view: the border is drawn in the indigo accent
// when the box is selected, otherwise in a translucent grey.
class BorderedBox final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(BorderedBox)

public:
    BorderedBox(QWidget *content, qreal borderWidth, bool selected = false, const QMargins &padding = {},
                QWidget *parent = nullptr);

    bool isSelected() const { return m_selected; }
    void setSelected(bool selected);
    QWidget *content() const { return m_content; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void paintBackground(QPainter &painter, const QSizeF &size) const;

    QWidget *m_content;
    qreal m_borderWidth;
    bool m_selected;
};
