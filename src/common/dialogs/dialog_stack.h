#pragma once

#include <QList>
#include <QPointer>
#include <QTimer>
#include <QWidget>

class DialogLayer;
class DialogMask;

// The open dialogs of the window, each over its own mask, the newest on top. It covers the
// window area above the screens and below the overlay, and is hidden while no dialog is open.
// Like the overlay it leaves out the title strip's minimise and close (the let-through
// controls), so a person can always leave while a dialog waits.
class DialogStack final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DialogStack)

public:
    // Covers area and follows its size.
    explicit DialogStack(QWidget *area);
    ~DialogStack() override;

    // The stack dialogs open in: the newest one alive.
    static DialogStack *current();
    // The stack that shows dialog, or none.
    static DialogStack *holding(const DialogLayer *dialog);

    void open(DialogLayer *dialog);
    // Takes a finished dialog's mask away (the dialog goes with it).
    void remove(DialogLayer *dialog);

    DialogLayer *top() const;
    int count() const;
    QList<DialogLayer *> dialogs() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void removeMask(DialogMask *mask);
    void onDialogDestroyed(QObject *dialog);
    // Cuts the let-through controls out of this stack and its masks.
    void updateHoles();
    // While dialogs are open, the holes follow the controls as they move.
    void setWatching(bool watching);

    QPointer<QWidget> m_area;
    QList<QPointer<DialogMask>> m_masks;
    QTimer m_holeTimer;
    bool m_watching = false;
};
