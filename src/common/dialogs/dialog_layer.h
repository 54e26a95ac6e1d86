#pragma once

#include "base/pending_result.h"

#include <QColor>
#include <QCoroTask>
#include <QJsonValue>
#include <QMargins>
#include <QWidget>

// Base of every dialog: a layer inside the main window over a dim mask, the newest on top,
// keyboard focus kept inside it. A dialog closes only through finish(), which emits finished()
// before the layer goes away, whatever closed it.
//
// A subclass builds its content on the widget itself (a layout on this); the window centres
// it at its size hint within the margins. Enter presses the dialog's default button (a
// QPushButton with isDefault()); Esc closes it only when closesOnEscape() is on.
class DialogLayer : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DialogLayer)
    Q_PROPERTY(QColor maskColor READ maskColor WRITE setMaskColor)

public:
    explicit DialogLayer(QWidget *parent = nullptr);
    ~DialogLayer() override;

    // Emits finished(result) once and removes the layer. An undefined value means nothing was
    // saved (the dialog then closes with resultWithoutSave()).
    void finish(const QJsonValue &result = QJsonValue(QJsonValue::Undefined));
    bool isFinished() const { return m_finished; }

    // Whether a click on the mask outside the dialog closes it with no result (off by default).
    bool closesOnOutsideClick() const { return m_closesOnOutsideClick; }
    void setClosesOnOutsideClick(bool closes) { m_closesOnOutsideClick = closes; }

    // Whether Esc closes the dialog with no result (off by default).
    bool closesOnEscape() const { return m_closesOnEscape; }
    void setClosesOnEscape(bool closes) { m_closesOnEscape = closes; }

    // Whether the dialog slides in from the top when it opens (the alerts do).
    bool slidesInFromTop() const { return m_slidesInFromTop; }
    void setSlidesInFromTop(bool slides) { m_slidesInFromTop = slides; }

    // The least space kept between the dialog and the window's edges.
    QMargins windowMargins() const { return m_windowMargins; }
    void setWindowMargins(const QMargins &margins) { m_windowMargins = margins; }

    // The colour of the mask behind the dialog (set in the style sheet).
    QColor maskColor() const { return m_maskColor; }
    void setMaskColor(const QColor &color);

    // Completes when the dialog finishes, with its result.
    PendingResult result() const { return m_result; }

signals:
    void finished(const QJsonValue &result);

protected:
    // What the dialog closes with when it is closed without a result (finish() with an undefined
    // value: closeRoute, closeAllDialogs): undefined unless the dialog always returns something.
    virtual QJsonValue resultWithoutSave() const { return QJsonValue(QJsonValue::Undefined); }

    void keyPressEvent(QKeyEvent *event) override;
    bool focusNextPrevChild(bool next) override;
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_finished = false;
    bool m_closesOnOutsideClick = false;
    bool m_closesOnEscape = false;
    bool m_slidesInFromTop = false;
    QMargins m_windowMargins = QMargins(40, 24, 40, 24);
    QColor m_maskColor = QColor(0, 0, 0, 138);
    PendingResult m_result;
};

// Shows the dialog over the main window's screens and waits until it finishes; the result is
// what it saved, or an undefined value when it was closed without a result.
QCoro::Task<QJsonValue> showDialog(DialogLayer *dialog);
// Shows the dialog without waiting; its result() or finished() tell when it closes.
void openDialog(DialogLayer *dialog);
// The dialog on top, or none.
DialogLayer *topDialog();
// Finishes every open dialog with no result, newest first.
void closeAllDialogs();
// How many dialogs are open.
int openDialogCount();
