#pragma once

#include <QCoroTask>
#include <QJsonValue>
#include <QWidget>

// Base of every dialog: a layer inside the main window over a dim mask, the newest on top,
// keyboard focus kept inside it. A dialog closes only through finish(), which emits finished()
// before the layer goes away, whatever closed it.
class DialogLayer : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DialogLayer)

public:
    explicit DialogLayer(QWidget *parent = nullptr);
    ~DialogLayer() override;

    // Emits finished(result) once and removes the layer. An undefined value means nothing was
    // saved.
    void finish(const QJsonValue &result = QJsonValue(QJsonValue::Undefined));
    bool isFinished() const { return m_finished; }

    // Whether a click on the mask outside the dialog closes it with no result (off by default).
    bool closesOnOutsideClick() const { return m_closesOnOutsideClick; }
    void setClosesOnOutsideClick(bool closes) { m_closesOnOutsideClick = closes; }

signals:
    void finished(const QJsonValue &result);

private:
    bool m_finished = false;
    bool m_closesOnOutsideClick = false;
};

// Shows the dialog over the main window's screens and waits until it finishes; the result is
// what it saved, or an undefined value when it was closed without a result.
QCoro::Task<QJsonValue> showDialog(DialogLayer *dialog);
// The dialog on top, or none.
DialogLayer *topDialog();
// Finishes every open dialog with no result, newest first.
void closeAllDialogs();
