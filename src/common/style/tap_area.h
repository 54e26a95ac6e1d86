#pragma once

#include <QWidget>

#include <functional>

// A tappable area around other views: a click runs its action, a press shows feedback.
class TapArea final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TapArea)

public:
    explicit TapArea(std::function<void()> action = {}, QWidget *parent = nullptr);

    void setTapAction(std::function<void()> action) { m_action = std::move(action); }

signals:
    void tapped();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    std::function<void()> m_action;
    bool m_pressed = false;
};
