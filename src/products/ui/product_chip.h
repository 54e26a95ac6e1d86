#pragma once

#include <QIcon>
#include <QString>
#include <QWidget>

#include <functional>

class TextLabel;

// A tappable chip of a category or tag. Plain, it is the name in small grey text (the lines of
// a product card); with an icon it is the icon and the label in small black text on a light
// ground with corners of radius 10 (the categories and tags pages).
class ProductChip final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ProductChip)

public:
    ProductChip(const QString &label, std::function<void()> onTap, const QIcon &icon = {}, QWidget *parent = nullptr);

    QString label() const;
    // A chip shown for another entry: what it reads and what a tap does.
    void setLabel(const QString &label);
    void setOnTap(std::function<void()> onTap);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    std::function<void()> m_onTap;
    TextLabel *m_label = nullptr;
    bool m_filled = false;
};
