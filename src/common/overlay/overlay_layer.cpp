/*
 * Draws the controller's state over a window area and keeps input from what lies beneath. A change
 * signal arrives in onChanged, which switches blocking, places the indicator and starts or skips
 * the fade; painting then reads text, content and style straight from the controller. While
 * blocking, the layer filters events of the whole application and holds the focus. Registered
 * controls stay usable through holes in the widget mask, and small child patches dim them in step
 * with the fade. Geometry changes reach the mask through a zero-delay timer.
 */
#include "common/overlay/overlay_layer.h"

#include "common/dialogs/dialog_layer.h"
#include "common/dialogs/dialog_mask.h"
#include "common/overlay/overlay_controller.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>

namespace {
// Messages joined with CR (as the back-end and the install runs write them) show one per line.
QString shownText(const QString &text)
{
    QString out = text;
    // The pair goes first: replacing lone CRs first would turn one CRLF into two line breaks.
    out.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    out.replace(u'\r', u'\n');
    return out.trimmed();
}


constexpr int fadeMs = 200;
constexpr int spinPeriodMs = 1200;
constexpr int spinDots = 12;
constexpr int paddingX = 20;
constexpr int paddingY = 16;
constexpr int textGap = 12;
constexpr int maxTextWidth = 280;
constexpr int minBoxWidth = 96;

// Live layers in order of creation; current() answers the last one.
QList<QPointer<OverlayLayer>> &layers()
{
    static QList<QPointer<OverlayLayer>> list;
    return list;
}

// Shared by all layers, so a control can be registered before a layer exists. The QPointers turn
// null when a control is destroyed.
QList<QPointer<QWidget>> &letThroughControls()
{
    static QList<QPointer<QWidget>> list;
    return list;
}

bool changesGeometry(QEvent::Type type)
{
    return type == QEvent::Move || type == QEvent::Resize || type == QEvent::Show || type == QEvent::Hide;
}

// The kinds of event the application filter may swallow; others, such as paint and timer events,
// are passed on.
bool isInputEvent(QEvent::Type type)
{
    switch (type) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
    case QEvent::InputMethod:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
        return true;
    default:
        return false;
    }
}

// Measuring in boxRect and drawing in paintEvent share this font, so the wrapped text fits the box
// computed for it.
QFont textFont(const QWidget *widget)
{
    QFont font = widget->font();
    font.setPixelSize(14);
    return font;
}

// Paints the overlay's mask over a let-through control, at the overlay's fade; input passes to
// the control beneath.
class DimPatch final : public QWidget
{
public:
    // As a child of the control the patch moves with it and is deleted with it. It is needed
    // because the layer paints nothing inside its own mask holes.
    DimPatch(QWidget *control, OverlayLayer *layer) : QWidget(control), m_layer(layer)
    {
        setObjectName(QStringLiteral("overlayDimPatch"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        if (!m_layer)
            return;
        QPainter painter(this);
        painter.setOpacity(m_layer->fadeLevel());
        painter.fillRect(rect(), m_layer->maskColor());
    }

private:
    QPointer<OverlayLayer> m_layer;
};

} // namespace

OverlayLayer::OverlayLayer(QWidget *area) : QWidget(area), m_area(area)
{
    setObjectName(QStringLiteral("overlayLayer"));
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    hide();
    layers().append(this);

    m_fadeAnimation.setDuration(fadeMs);
    connect(&m_fadeAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_fade = value.toReal();
        update();
        updateDimPatches();
    });
    connect(&m_fadeAnimation, &QVariantAnimation::finished, this, &OverlayLayer::onFadeFinished);
    // Single shot with no delay: a burst of move and resize events ends in one updateMask, run
    // after the event loop has taken over again.
    m_maskTimer.setSingleShot(true);
    m_maskTimer.setInterval(0);
    connect(&m_maskTimer, &QTimer::timeout, this, &OverlayLayer::updateMask);
    m_spinTimer.setInterval(40);
    connect(&m_spinTimer, &QTimer::timeout, this, [this] { update(indicatorRect()); });

    if (area) {
        setGeometry(area->rect());
        // This filter on the area stays for the layer's whole life, apart from the application
        // filter that setBlocking adds and removes, so a hidden layer keeps the right size too.
        area->installEventFilter(this);
    }
    connect(&OverlayController::instance(), &OverlayController::changed, this, &OverlayLayer::onChanged);
    // A busy indicator or toast may have been raised before this layer existed; it then comes up
    // without a fade.
    if (OverlayController::instance().isShown())
        onChanged(false);
}

OverlayLayer::~OverlayLayer()
{
    // The patches are children of the controls, not of this layer, so they must be deleted here.
    // Those already gone with their control are null.
    for (const QPointer<QWidget> &patch : std::as_const(m_dimPatches))
        delete patch.data();
    layers().removeAll(this);
    if (m_blocking)
        qApp->removeEventFilter(this);
}

OverlayLayer *OverlayLayer::current()
{
    auto &list = layers();
    list.removeAll(nullptr);
    return list.isEmpty() ? nullptr : list.last().data();
}

void OverlayLayer::letThrough(QWidget *control)
{
    auto &list = letThroughControls();
    list.removeAll(nullptr);
    if (control && !list.contains(control))
        list.append(control);
    // Only blocking layers carry a mask, so others need no update; a timer already running will
    // pick up the new control.
    for (const QPointer<OverlayLayer> &layer : std::as_const(layers())) {
        if (layer && layer->m_blocking && !layer->m_maskTimer.isActive())
            layer->m_maskTimer.start();
    }
}

bool OverlayLayer::isLetThrough(const QWidget *widget) const
{
    for (const QPointer<QWidget> &control : std::as_const(letThroughControls())) {
        // Hidden controls and those of other windows do not count. A child widget inside a
        // registered control is let through along with it.
        if (control && control->isVisible() && control->window() == window() &&
            (control == widget || control->isAncestorOf(widget)))
            return true;
    }
    return false;
}

QRegion OverlayLayer::regionLeavingOutLetThrough(const QWidget *widget)
{
    QRegion region(widget->rect());
    for (const QPointer<QWidget> &control : std::as_const(letThroughControls())) {
        if (!control || !control->isVisible() || control->window() != widget->window())
            continue;
        // Maps through the common window, since control and widget need not be parent and child.
        // With the widget at (0, 30) in the window and a control at (700, 40), the hole starts at
        // (700, 10).
        const QPoint at = widget->mapFrom(widget->window(), control->mapTo(widget->window(), QPoint(0, 0)));
        region -= QRect(at, control->size());
    }
    return region;
}

void OverlayLayer::updateMask()
{
    if (!m_blocking) {
        if (!mask().isEmpty())
            clearMask();
        return;
    }
    const QRegion region = regionLeavingOutLetThrough(this);
    // A new mask repaints the whole overlay: set it only when it changes.
    if (region == QRegion(rect())) {
        if (!mask().isEmpty())
            clearMask();
    } else if (region != mask()) {
        setMask(region);
    }
}

void OverlayLayer::updateDimPatches()
{
    m_dimPatches.removeAll(nullptr);
    // Patches show as long as any of the fade is left, so the controls brighten together with the
    // rest during a dismiss.
    const bool shown = isVisible() && m_fade > 0;
    if (shown) {
        for (const QPointer<QWidget> &control : std::as_const(letThroughControls())) {
            if (!control || control->window() != window())
                continue;
            // One patch per control: an existing one is found by its parent and used again.
            bool patched = false;
            for (const QPointer<QWidget> &patch : std::as_const(m_dimPatches))
                patched = patched || patch->parentWidget() == control;
            if (!patched)
                m_dimPatches.append(new DimPatch(control, this));
        }
    }
    // Patches are hidden rather than deleted between showings. While shown, each run fits them to
    // their control again and raises them above its other children.
    for (const QPointer<QWidget> &patch : std::as_const(m_dimPatches)) {
        patch->setVisible(shown);
        if (shown) {
            patch->setGeometry(patch->parentWidget()->rect());
            patch->raise();
            patch->update();
        }
    }
}

void OverlayLayer::setMaskColor(const QColor &color)
{
    m_maskColor = color;
    update();
    updateDimPatches();
}

void OverlayLayer::setBoxColor(const QColor &color)
{
    m_boxColor = color;
    update();
}

void OverlayLayer::setForegroundColor(const QColor &color)
{
    m_foregroundColor = color;
    update();
}

void OverlayLayer::onChanged(bool animated)
{
    const OverlayController &state = OverlayController::instance();
    if (state.isShown()) {
        // Blocking comes first because updateMask cuts holes only while m_blocking is set. The
        // mask is then updated directly, not by the timer, so the holes are there before the layer
        // shows.
        setBlocking(true);
        updateMask();
        placeIndicator();
        if (state.content() == OverlayContent::Busy && !state.indicator()) {
            // A spinner that is already turning keeps its clock, so a new status text does not
            // make it jump back to the start.
            if (!m_spinTimer.isActive()) {
                m_spinClock.start();
                m_spinTimer.start();
            }
        } else {
            m_spinTimer.stop();
        }
        show();
        raise();
        m_fadeAnimation.stop();
        // The fade goes on from its present level: a show that interrupts a fade-out at 0.4 rises
        // from 0.4 instead of flashing from 0.
        if (animated && m_fade < 1) {
            m_fadeAnimation.setStartValue(m_fade);
            m_fadeAnimation.setEndValue(1.0);
            m_fadeAnimation.start();
        } else {
            // A replacement comes up at once.
            m_fade = 1;
        }
        update();
        updateDimPatches();
        return;
    }
    // Dismissed: input passes again at once, the picture fades.
    setBlocking(false);
    m_spinTimer.stop();
    m_fadeAnimation.stop();
    if (animated && isVisible() && m_fade > 0) {
        m_fadeAnimation.setStartValue(m_fade);
        m_fadeAnimation.setEndValue(0.0);
        m_fadeAnimation.start();
    } else {
        m_fade = 0;
        hide();
    }
    updateDimPatches();
}

void OverlayLayer::onFadeFinished()
{
    // Both fade directions end here, so the controller's state decides: after a fade-in the layer
    // stays, after a fade-out it hides.
    if (!OverlayController::instance().isShown()) {
        m_fade = 0;
        hide();
    }
    updateDimPatches();
}

void OverlayLayer::setBlocking(bool blocking)
{
    // Replacing a busy indicator by a toast calls this with true again; returning early keeps the
    // focus remembered at the first show.
    if (blocking == m_blocking)
        return;
    m_blocking = blocking;
    setAttribute(Qt::WA_TransparentForMouseEvents, !blocking);
    if (!blocking) {
        m_maskTimer.stop();
        if (!mask().isEmpty())
            clearMask();
    }
    if (blocking) {
        qApp->installEventFilter(this);
        QWidget *focus = QApplication::focusWidget();
        // Focus in another window is not remembered, so the layer never pulls it back from there.
        if (focus && focus != this && focus->window() == window())
            m_previousFocus = focus;
        setFocusPolicy(Qt::StrongFocus);
        setFocus(Qt::OtherFocusReason);
    } else {
        qApp->removeEventFilter(this);
        setFocusPolicy(Qt::NoFocus);
        QWidget *previous = m_previousFocus;
        m_previousFocus = nullptr;
        // The focus goes back where it was, unless a dialog opened meanwhile: then into it.
        DialogLayer *dialog = topDialog();
        // If the old focus lies inside the top dialog, that widget gets it back in the next
        // branch. Otherwise the dialog's mask chooses where it goes, since the old widget would be
        // beneath the dialog.
        if (dialog && !(previous && dialog->isAncestorOf(previous))) {
            if (auto *mask = qobject_cast<DialogMask *>(dialog->parentWidget()))
                mask->focusDialog();
        } else if (previous && previous->isVisible() && previous->isEnabled()) {
            previous->setFocus(Qt::OtherFocusReason);
        } else if (hasFocus()) {
            clearFocus();
        }
    }
}

void OverlayLayer::placeIndicator()
{
    QWidget *indicator = OverlayController::instance().indicator();
    if (!indicator)
        return;
    // Reparenting hides a widget, so it is done once and not at each resize. The controller has
    // also hidden the indicator, hence the show() at the end.
    if (indicator->parentWidget() != this)
        indicator->setParent(this);
    indicator->setGeometry(indicatorRect());
    indicator->show();
}

// The box is derived anew from style and text at each call. With the default indicator of 45 and
// no text it is 45 + 40 = 85 wide, raised to the minimum of 96, and 45 + 32 = 77 high. A text
// block of 200 by 34 makes it 240 by 77 + 12 + 34 = 123.
QRect OverlayLayer::boxRect() const
{
    const OverlayController &state = OverlayController::instance();
    const int indicator = state.style().indicatorSize;
    int width = indicator + 2 * paddingX;
    int height = indicator + 2 * paddingY;
    if (!state.text().isEmpty()) {
        const QFont font = textFont(this);
        // The spinner asks for this box at each tick, so the text is measured again only when it
        // or the font has changed.
        if (m_textBlock.text != state.text() || m_textBlock.font != font) {
            const QFontMetrics metrics(font);
            m_textBlock = {state.text(), font,
                           metrics.boundingRect(QRect(0, 0, maxTextWidth, 10000), Qt::AlignHCenter | Qt::TextWordWrap,
                                                shownText(state.text()))
                               .size()};
        }
        width = qMax(width, m_textBlock.size.width() + 2 * paddingX);
        height += textGap + m_textBlock.size.height();
    }
    width = qMax(width, minBoxWidth);
    QRect box(0, 0, width, height);
    box.moveCenter(rect().center());
    return box;
}

QRect OverlayLayer::indicatorRect() const
{
    const int size = OverlayController::instance().style().indicatorSize;
    const QRect box = boxRect();
    // QRect::center rounds down for even widths, which the added 1 makes up for. In a box 96 wide
    // from x 0 the centre is 47, so a size of 45 starts at 47 - 22 + 1 = 26 and leaves 25 on the
    // right.
    return QRect(box.center().x() - size / 2 + 1, box.top() + paddingY, size, size);
}

QRect OverlayLayer::textRect() const
{
    const QRect box = boxRect();
    const QRect indicator = indicatorRect();
    // The height left over equals the measured text block. For a box 123 high from y 0 the
    // indicator ends at 60 and the box at 122, so the text starts at 73 and gets 122 - 60 - 12 -
    // 16 = 34.
    return QRect(box.left() + paddingX, indicator.bottom() + 1 + textGap, box.width() - 2 * paddingX,
                 box.bottom() - indicator.bottom() - textGap - paddingY);
}

void OverlayLayer::paintEvent(QPaintEvent *)
{
    const OverlayController &state = OverlayController::instance();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(m_fade);
    // The widget mask clips this fill, so let-through controls are left out here and get the same
    // colour and fade from their DimPatch.
    painter.fillRect(rect(), m_maskColor);
    if (!state.isShown() && m_fade <= 0)
        return;
    // While fading out the box keeps its size and is drawn empty.
    const QRect box = boxRect();
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_boxColor);
    const int radius = state.style().cornerRadius;
    painter.drawRoundedRect(box, radius, radius);
    if (!state.isShown())
        return;
    if (state.content() == OverlayContent::Busy) {
        // A custom indicator is a child widget and paints itself above the box.
        if (!state.indicator())
            paintSpinner(painter, indicatorRect());
    } else {
        paintIcon(painter, indicatorRect(), state.content());
    }
    if (!state.text().isEmpty()) {
        painter.setPen(m_foregroundColor);
        painter.setFont(textFont(this));
        painter.drawText(textRect(), Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, shownText(state.text()));
    }
}

void OverlayLayer::paintSpinner(QPainter &painter, const QRect &rect) const
{
    // Twelve dots on a circle; the bright one walks round clockwise and the others fade
    // behind it.
    const qreal size = rect.width();
    const qreal dot = size * 0.15;
    // Half a dot is taken off so that the dots touch the edge of the square from inside: for 45
    // the dot is 6.75 and the radius 19.125.
    const qreal radius = size / 2 - dot / 2;
    const qreal elapsed = m_spinClock.isValid() ? qreal(m_spinClock.elapsed() % spinPeriodMs) : 0;
    const qreal phase = elapsed / spinPeriodMs;
    const QPointF centre = QRectF(rect).center();
    const qreal opacity = painter.opacity();
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_foregroundColor);
    for (int i = 0; i < spinDots; ++i) {
        // How far dot i trails the bright one, as a part of a turn; subtracting the floor wraps
        // negatives into 0 to 1. At phase 0.25 dot 3 has t = 0 and full opacity, dot 2 just behind
        // has t = 0.083 and about 0.92, and dot 4 just ahead has t = 0.917 and about 0.16.
        qreal t = phase - qreal(i) / spinDots;
        t -= std::floor(t);
        const qreal angle = qDegreesToRadians(i * 360.0 / spinDots);
        // Sine for x and minus cosine for y put dot 0 at the top and count clockwise, as y grows
        // downwards.
        const QPointF at(centre.x() + radius * std::sin(angle), centre.y() - radius * std::cos(angle));
        // Multiplied by the painter's opacity on entry, so the spinner fades with the overlay;
        // that opacity is restored after the loop.
        painter.setOpacity(opacity * (0.08 + 0.92 * (1 - t)));
        painter.drawEllipse(at, dot / 2, dot / 2);
    }
    painter.setOpacity(opacity);
}

void OverlayLayer::paintIcon(QPainter &painter, const QRect &rect, OverlayContent kind) const
{
    const QRectF r(rect);
    // Strokes and offsets are fractions of the side, so the icon scales with indicatorSize.
    const qreal s = r.width();
    QPen pen(m_foregroundColor, s * 0.08, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(pen);
    const QPointF c = r.center();
    // The check mark stands alone and returns before the ring, which the other kinds share.
    if (kind == OverlayContent::SuccessToast) {
        pen.setWidthF(s * 0.1);
        painter.setPen(pen);
        QPainterPath check;
        check.moveTo(r.left() + s * 0.18, r.top() + s * 0.52);
        check.lineTo(r.left() + s * 0.41, r.top() + s * 0.74);
        check.lineTo(r.left() + s * 0.84, r.top() + s * 0.28);
        painter.drawPath(check);
        return;
    }
    const qreal ring = s * 0.42;
    painter.drawEllipse(c, ring, ring);
    painter.setBrush(m_foregroundColor);
    if (kind == OverlayContent::ErrorToast) {
        // An exclamation mark in the ring.
        painter.drawLine(QPointF(c.x(), c.y() - s * 0.2), QPointF(c.x(), c.y() + s * 0.04));
        painter.setPen(Qt::NoPen);
        painter.drawEllipse(QPointF(c.x(), c.y() + s * 0.18), s * 0.05, s * 0.05);
    } else {
        // A letter i in the ring.
        painter.drawLine(QPointF(c.x(), c.y() - s * 0.03), QPointF(c.x(), c.y() + s * 0.2));
        painter.setPen(Qt::NoPen);
        painter.drawEllipse(QPointF(c.x(), c.y() - s * 0.17), s * 0.05, s * 0.05);
    }
}

void OverlayLayer::mousePressEvent(QMouseEvent *event)
{
    // Accepting the press keeps it from going on to the parent and makes the matching release
    // arrive here.
    event->accept();
}

void OverlayLayer::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
    // A tap counts anywhere on the layer, not just on the box; dragging off the layer before
    // letting go cancels it.
    if (rect().contains(event->position().toPoint()))
        OverlayController::instance().tap();
}

void OverlayLayer::keyPressEvent(QKeyEvent *event)
{
    // Keys end here and do not dismiss a toast.
    event->accept();
}

void OverlayLayer::keyReleaseEvent(QKeyEvent *event)
{
    event->accept();
}

bool OverlayLayer::event(QEvent *event)
{
    if (m_blocking && event->type() == QEvent::ShortcutOverride) {
        // No shortcut of the window fires while the overlay shows.
        event->accept();
        return true;
    }
    return QWidget::event(event);
}

bool OverlayLayer::focusNextPrevChild(bool)
{
    // Tab does not lead out from under the overlay.
    return m_blocking;
}

bool OverlayLayer::eventFilter(QObject *watched, QEvent *event)
{
    // Handled before the blocking test, so it also works while nothing shows. The mask waits for
    // the timer because the let-through controls may get their new places after the area does.
    if (watched == m_area && event->type() == QEvent::Resize) {
        setGeometry(m_area->rect());
        placeIndicator();
        if (m_blocking)
            m_maskTimer.start();
        return false;
    }
    // The application filter sees events of all objects, and the cast below is valid for widgets
    // alone.
    if (!m_blocking || !watched->isWidgetType())
        return false;
    auto *widget = static_cast<QWidget *>(watched);
    if (changesGeometry(event->type())) {
        // A let-through control may have moved with its layout: its hole follows.
        if (!m_maskTimer.isActive() && widget != this && !isAncestorOf(widget) && widget->window() == window())
            m_maskTimer.start();
        return false;
    }
    if (!isInputEvent(event->type()))
        return false;
    // Input still reaches the layer, the indicator inside it, other windows and the let-through
    // controls; the rest of this window gets none.
    if (widget == this || isAncestorOf(widget) || widget->window() != window() || isLetThrough(widget))
        return false;
    // Swallowing this event is not enough: left unaccepted, Qt would go on to try the shortcuts
    // for the key.
    if (event->type() == QEvent::ShortcutOverride)
        event->accept();
    return true;
}
