#pragma once

#include <QTimer>
#include <QWidget>

// The small turning arc of a card's task layer; it turns only while it is shown.
class TaskSpinner final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TaskSpinner)

public:
    explicit TaskSpinner(int size = 28, QWidget *parent = nullptr);

    bool isTurning() const { return m_timer.isActive(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QTimer m_timer;
    int m_angle = 0;
};
