#pragma once

#include <QJsonObject>
#include <QWidget>

#include <functional>

class TextLabel;
class QToolButton;

// One product task: its title; for a publishing task its price rule and whether it runs on a
// schedule; a spinner and its latest progress message; and a close button in the corner, which
// asks to stop the task the card shows at that moment (a list may bind it to another task).
class ProductTaskCard final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ProductTaskCard)

public:
    ProductTaskCard(const QJsonObject &task, std::function<void(qint64 id)> onClose, QWidget *parent = nullptr);

    qint64 taskId() const { return m_id; }
    // Shows a task (another one, or the same as it now stands).
    void setTask(const QJsonObject &task);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    qint64 m_id = 0;
    TextLabel *m_title = nullptr;
    QWidget *m_prices = nullptr;
    QWidget *m_blank = nullptr;
    TextLabel *m_diff = nullptr;
    TextLabel *m_rate = nullptr;
    TextLabel *m_repeat = nullptr;
    TextLabel *m_message = nullptr;
    QToolButton *m_close = nullptr;
};
