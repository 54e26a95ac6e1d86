/*
 * Keeps the open dialogs of one window area as a list of masks, oldest first, and covers the area
 * while the list isn't empty. open() wraps a dialog in a mask, and finish() comes back through
 * holding() and remove() to take it out again and move the focus. While a dialog is open, an
 * application-wide event filter watches for widgets that move, show or hide, and a timer then has
 * updateHoles() recompute the region in which the layers take part.
 */
#include "common/dialogs/dialog_stack.h"

#include "common/dialogs/dialog_layer.h"
#include "common/dialogs/dialog_mask.h"
#include "common/overlay/overlay_layer.h"

#include <QApplication>
#include <QEvent>

namespace {
// Stacks in order of creation; current() drops the dead ones and answers the newest.
QList<QPointer<DialogStack>> &stacks()
{
    static QList<QPointer<DialogStack>> list;
    return list;
}
} // namespace

DialogStack::DialogStack(QWidget *area) : QWidget(area), m_area(area)
{
    setObjectName(QStringLiteral("dialogStack"));
    setAttribute(Qt::WA_NoSystemBackground);
    hide();
    stacks().append(this);
    // A zero single-shot timer gathers a burst of moves and resizes into one updateHoles() on a
    // later turn of the event loop.
    m_holeTimer.setSingleShot(true);
    m_holeTimer.setInterval(0);
    connect(&m_holeTimer, &QTimer::timeout, this, &DialogStack::updateHoles);
    if (area) {
        setGeometry(area->rect());
        area->installEventFilter(this);
    }
}

DialogStack::~DialogStack()
{
    setWatching(false);
    stacks().removeAll(this);
    // Dialogs still on their way out (their masks wait for deletion) are destroyed with the
    // stack's children, after this object has stopped being a DialogStack.
    for (DialogLayer *dialog : findChildren<DialogLayer *>())
        disconnect(dialog, &QObject::destroyed, this, &DialogStack::onDialogDestroyed);
    // Every dialog still open reports that it closed without a result before it goes.
    const QList<QPointer<DialogMask>> masks = std::exchange(m_masks, {});
    for (auto it = masks.crbegin(); it != masks.crend(); ++it) {
        if (*it && (*it)->dialog()) {
            disconnect((*it)->dialog(), &QObject::destroyed, this, &DialogStack::onDialogDestroyed);
            (*it)->dialog()->finish();
        }
    }
}

DialogStack *DialogStack::current()
{
    auto &list = stacks();
    list.removeAll(nullptr);
    return list.isEmpty() ? nullptr : list.last().data();
}

DialogStack *DialogStack::holding(const DialogLayer *dialog)
{
    // A dialog counts as held only while its parent is a mask and that mask's parent is a stack;
    // null gives null.
    auto *mask = qobject_cast<DialogMask *>(dialog ? dialog->parentWidget() : nullptr);
    return mask ? qobject_cast<DialogStack *>(mask->parentWidget()) : nullptr;
}

void DialogStack::open(DialogLayer *dialog)
{
    if (holding(dialog))
        return;
    // The mask notes the current focus and becomes the dialog's parent, so it has to be made
    // before anything is shown or focused.
    auto *mask = new DialogMask(this, dialog);
    m_masks.append(mask);
    connect(dialog, &QObject::destroyed, this, &DialogStack::onDialogDestroyed);
    if (m_area)
        setGeometry(m_area->rect());
    show();
    mask->setGeometry(rect());
    mask->show();
    mask->raise();
    dialog->show();
    // The style sheet has to be applied before placing, since fonts and padding change the size
    // hint.
    dialog->ensurePolished();
    mask->placeDialog(dialog->slidesInFromTop());
    mask->focusDialog();
    setWatching(true);
    updateHoles();
}

void DialogStack::remove(DialogLayer *dialog)
{
    for (const QPointer<DialogMask> &mask : std::as_const(m_masks)) {
        if (mask && mask->dialog() == dialog) {
            removeMask(mask);
            return;
        }
    }
}

void DialogStack::removeMask(DialogMask *mask)
{
    // Read before the mask leaves the list. Deletion is deferred because this often runs inside a
    // click handler of a button in the same dialog. Both callers stop their loop right after this
    // call, as it changes the list they walk.
    QPointer<QWidget> previousFocus = mask->previousFocus();
    m_masks.removeAll(mask);
    m_masks.removeAll(nullptr);
    mask->hide();
    mask->deleteLater();
    if (m_masks.isEmpty()) {
        setWatching(false);
        hide();
        // The focus goes back to the screen only after the last dialog; until then it belongs to
        // the dialog now on top. A widget that has been hidden meanwhile is passed over.
        if (previousFocus && previousFocus->isVisible())
            previousFocus->setFocus(Qt::OtherFocusReason);
    } else {
        m_masks.last()->focusDialog();
    }
}

void DialogStack::onDialogDestroyed(QObject *dialog)
{
    // A dialog deleted by someone else: its mask goes too.
    for (const QPointer<DialogMask> &mask : std::as_const(m_masks)) {
        // QPointer is already null when destroyed() is emitted, so the null test finds the mask;
        // the pointer passed in serves only for comparison.
        if (mask && (mask->dialog() == nullptr || mask->dialog() == dialog)) {
            removeMask(mask);
            return;
        }
    }
}

DialogLayer *DialogStack::top() const
{
    for (auto it = m_masks.crbegin(); it != m_masks.crend(); ++it) {
        // During finished() the dialog is still in the list but marked finished, so a slot asking
        // for the top gets the one beneath it.
        if (*it && (*it)->dialog() && !(*it)->dialog()->isFinished())
            return (*it)->dialog();
    }
    return nullptr;
}

int DialogStack::count() const
{
    return int(dialogs().size());
}

QList<DialogLayer *> DialogStack::dialogs() const
{
    QList<DialogLayer *> result;
    for (const QPointer<DialogMask> &mask : m_masks) {
        if (mask && mask->dialog() && !mask->dialog()->isFinished())
            result.append(mask->dialog());
    }
    return result;
}

bool DialogStack::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_area && event->type() == QEvent::Resize) {
        setGeometry(m_area->rect());
        for (const QPointer<DialogMask> &mask : std::as_const(m_masks)) {
            // Each mask places its dialog again from its own resizeEvent().
            if (mask)
                mask->setGeometry(rect());
        }
        if (m_watching)
            m_holeTimer.start();
        return false;
    }
    const QEvent::Type type = event->type();
    // This filter sees every event of the application's main thread, so the cheap tests come first
    // and nothing more is checked once an update is pending.
    if (m_watching && !m_holeTimer.isActive() && watched->isWidgetType() &&
        (type == QEvent::Move || type == QEvent::Resize || type == QEvent::Show || type == QEvent::Hide)) {
        // A let-through control may have moved with its layout, or another screen's come up.
        auto *widget = static_cast<QWidget *>(watched);
        // The stack's own widgets are left out, so placing or sliding a dialog doesn't trigger
        // updates; other windows don't matter here.
        if (widget != this && !isAncestorOf(widget) && widget->window() == window())
            m_holeTimer.start();
    }
    return false;
}

void DialogStack::setWatching(bool watching)
{
    // Called on each open and close, but the filter is installed or removed only when the state
    // changes.
    if (watching == m_watching)
        return;
    m_watching = watching;
    if (watching) {
        qApp->installEventFilter(this);
    } else {
        qApp->removeEventFilter(this);
        m_holeTimer.stop();
    }
}

void DialogStack::updateHoles()
{
    const QRegion region = OverlayLayer::regionLeavingOutLetThrough(this);
    const bool whole = region == QRegion(rect());
    // The masks fill the stack from its top left corner, so one region fits them all without
    // translation.
    QList<QWidget *> layers{this};
    for (const QPointer<DialogMask> &mask : std::as_const(m_masks)) {
        if (mask)
            layers.append(mask);
    }
    // A new mask repaints the whole layer: set it only when it changes.
    for (QWidget *layer : std::as_const(layers)) {
        // With nothing to leave out, no mask is needed at all, and clearing it is simpler than
        // setting the full rectangle.
        if (whole) {
            if (!layer->mask().isEmpty())
                layer->clearMask();
        } else if (layer->mask() != region) {
            layer->setMask(region);
        }
    }
}
