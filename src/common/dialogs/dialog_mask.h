#pragma once

#include <QPointer>
#include <QPropertyAnimation>
#include <QWidget>

class DialogLayer;

// The dim surface behind one open dialog: it covers the window area, holds the dialog in its
// centre and takes every click beside it (closing the dialog only when the dialog allows it).
class DialogMask final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DialogMask)

public:
    DialogMask(QWidget *stack, DialogLayer *dialog);
    ~DialogMask() override;

    DialogLayer *dialog() const { return m_dialog; }
    // Sizes the dialog to its size hint within the window margins and centres it; with
    // slideIn the dialog comes down from above the window.
    void placeDialog(bool slideIn = false);
    bool isSliding() const { return m_slide.state() == QAbstractAnimation::Running; }
    // The widget that had the focus before the dialog opened.
    QWidget *previousFocus() const { return m_previousFocus; }
    void focusDialog();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QRect targetGeometry() const;

    QPointer<DialogLayer> m_dialog;
    QPointer<QWidget> m_previousFocus;
    QPropertyAnimation m_slide;
};
