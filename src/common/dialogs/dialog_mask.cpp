/*
 * Holds one dialog as its child, paints the dim colour behind it and swallows the mouse, wheel and
 * key events that reach it, so the screens below get none of them. Every change of the window size
 * or of the dialog's layout leads to placeDialog(), which works out the geometry afresh and either
 * sets it or steers a running slide towards it. The dialog is held by a QPointer because it can be
 * deleted before its mask.
 */
#include "common/dialogs/dialog_mask.h"

#include "common/dialogs/dialog_layer.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace {
constexpr int slideMs = 400;
} // namespace

DialogMask::DialogMask(QWidget *stack, DialogLayer *dialog) : QWidget(stack), m_dialog(dialog)
{
    setObjectName(QStringLiteral("dialogMask"));
    setAttribute(Qt::WA_NoSystemBackground);
    // Read before the dialog is shown and takes the focus, else there would be nothing to give
    // back on closing.
    m_previousFocus = QApplication::focusWidget();
    dialog->setParent(this);
    dialog->installEventFilter(this);
    m_slide.setTargetObject(dialog);
    m_slide.setPropertyName("pos");
    m_slide.setDuration(slideMs);
    m_slide.setEasingCurve(QEasingCurve::OutCubic);
}

DialogMask::~DialogMask()
{
    m_slide.stop();
    if (m_dialog)
        m_dialog->removeEventFilter(this);
}

// The size hint is raised to the minimum, cut to the maximum, then cut to the window less the
// margins. In a 1000x700 window with margins 40, 24, 40, 24 the room is 920x652, so a hint of
// 1200x300 becomes 920x300 at (40, 200). The width is settled before heightForWidth() is asked,
// since the height depends on it.
QRect DialogMask::targetGeometry() const
{
    if (!m_dialog)
        return {};
    const QRect available = rect().marginsRemoved(m_dialog->windowMargins());
    QSize size = m_dialog->sizeHint().expandedTo(m_dialog->minimumSizeHint());
    size = size.expandedTo(m_dialog->minimumSize()).boundedTo(m_dialog->maximumSize());
    size = size.boundedTo(available.size()).expandedTo(QSize(1, 1));
    if (m_dialog->hasHeightForWidth())
        size.setHeight(qMin(qMax(size.height(), m_dialog->heightForWidth(size.width())), available.height()));
    QRect geometry(QPoint(0, 0), size);
    geometry.moveCenter(rect().center());
    return geometry;
}

void DialogMask::placeDialog(bool slideIn)
{
    if (!m_dialog)
        return;
    const QRect target = targetGeometry();
    if (slideIn) {
        m_dialog->resize(target.size());
        m_slide.stop();
        // A dialog 200 high starts at y = -200, with its bottom edge just above the window.
        m_slide.setStartValue(QPoint(target.x(), -target.height()));
        m_slide.setEndValue(target.topLeft());
        m_dialog->move(target.x(), -target.height());
        m_slide.start();
        return;
    }
    // Only the end point moves while the slide runs; a position set here would be overwritten by
    // the next animation step.
    if (isSliding()) {
        m_dialog->resize(target.size());
        m_slide.setEndValue(target.topLeft());
        return;
    }
    m_dialog->setGeometry(target);
}

void DialogMask::focusDialog()
{
    if (!m_dialog)
        return;
    // A dialog that comes back on top returns to the control that last had the focus in it.
    if (QWidget *inside = m_dialog->focusWidget(); inside && inside != m_dialog) {
        inside->setFocus(Qt::OtherFocusReason);
        return;
    }
    for (QWidget *widget = m_dialog->nextInFocusChain(); widget && widget != m_dialog;
         widget = widget->nextInFocusChain()) {
        if (m_dialog->isAncestorOf(widget) && widget->isEnabled() && widget->isVisibleTo(m_dialog) &&
            (widget->focusPolicy() & Qt::TabFocus)) {
            widget->setFocus(Qt::TabFocusReason);
            return;
        }
    }
    // With no control to focus, the dialog takes the focus itself, so that Esc and Enter still
    // reach its keyPressEvent().
    if (m_dialog->focusPolicy() == Qt::NoFocus)
        m_dialog->setFocusPolicy(Qt::StrongFocus);
    m_dialog->setFocus(Qt::OtherFocusReason);
}

void DialogMask::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), m_dialog ? m_dialog->maskColor() : QColor(0, 0, 0, 138));
}

void DialogMask::mousePressEvent(QMouseEvent *event)
{
    event->accept();
}

void DialogMask::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
    if (!m_dialog || m_dialog->isFinished() || !m_dialog->closesOnOutsideClick())
        return;
    const QPoint at = event->position().toPoint();
    // A release the dialog ignores is passed up to this mask, so its own area is left out. The
    // mask keeps the mouse while a button is down, so the point may also lie outside it.
    if (rect().contains(at) && !m_dialog->geometry().contains(at))
        m_dialog->finish();
}

void DialogMask::mouseDoubleClickEvent(QMouseEvent *event)
{
    event->accept();
}

void DialogMask::wheelEvent(QWheelEvent *event)
{
    event->accept();
}

void DialogMask::keyPressEvent(QKeyEvent *event)
{
    // Keys the dialog leaves go no further than its mask.
    event->accept();
}

void DialogMask::resizeEvent(QResizeEvent *)
{
    placeDialog();
}

bool DialogMask::eventFilter(QObject *watched, QEvent *event)
{
    // The dialog's layout asks for a new pass when its content changes, and with it the size hint
    // may change. The answer stays false so the dialog still handles the event.
    if (watched == m_dialog && event->type() == QEvent::LayoutRequest)
        placeDialog();
    return false;
}
