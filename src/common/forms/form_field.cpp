#include "common/forms/form_field.h"

#include "common/overlay/overlay.h"
#include "common/style/style.h"

#include <QFocusEvent>
#include <QPainter>

FormField::FormField(ToastKind toastKind, QWidget *parent) : QWidget(parent), m_toastKind(toastKind) {}

bool FormField::validate()
{
    return runCheck(true);
}

void FormField::clearMark()
{
    m_mode = CheckMode::Off;
    setMarkedInvalid(false);
}

void FormField::recheck()
{
    if (m_mode == CheckMode::Continuous)
        runCheck(false);
    update();
}

bool FormField::runCheck(bool formCheck)
{
    const std::optional<QString> message = valueMessage();
    if (!message) {
        setMarkedInvalid(false);
        return true;
    }
    if (isOverlayShown()) {
        // Another field of this check (or something else) already shows its message. A form
        // check leaves this field unmarked; a check after a change leaves the mark as it is.
        if (formCheck)
            setMarkedInvalid(false);
        return false;
    }
    const bool toast = !message->isEmpty() && (m_mode == CheckMode::Off || m_toastAgain);
    if (toast) {
        if (m_toastKind == ToastKind::Info)
            showInfoToast(*message);
        else
            showErrorToast(*message);
    }
    m_mode = CheckMode::Continuous;
    setMarkedInvalid(true);
    return false;
}

void FormField::setMarkedInvalid(bool invalid)
{
    if (m_invalid == invalid)
        return;
    m_invalid = invalid;
    update();
}

void FormField::watchFocus(QWidget *editor)
{
    m_editor = editor;
    editor->installEventFilter(this);
}

bool FormField::editorHasFocus() const
{
    return m_editor && m_editor->hasFocus();
}

bool FormField::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_editor) {
        if (event->type() == QEvent::FocusIn) {
            update();
        } else if (event->type() == QEvent::FocusOut) {
            const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
            // Focus taken by a popup of the control, by another window or by the overlay (a
            // toast of this very check) is not the user leaving the field.
            const bool userLeft =
                reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason && !isOverlayShown();
            if (userLeft)
                m_mode = CheckMode::Off;
            update();
        }
    }
    return QWidget::eventFilter(watched, event);
}

void FormField::paintEvent(QPaintEvent *)
{
    const QRect frame = frameRect();
    if (frame.isEmpty())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool focused = isEnabled() && editorHasFocus();
    QColor color = Style::border45;
    if (m_invalid)
        color = Style::redAccent;
    else if (focused)
        color = Style::indigo;
    const qreal width = focused ? Style::fieldBorderFocused : Style::fieldBorder;
    QPen pen(color, width);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    const qreal inset = width / 2;
    painter.drawRoundedRect(QRectF(frame).adjusted(inset, inset, -inset, -inset), Style::fieldRadius,
                            Style::fieldRadius);
}
