/*
 * Keeps what the overlay shows as one small state and announces changes through a single signal.
 * Busy and toast requests pass through replace, which ends the earlier content's time-out,
 * indicator and owner before the caller adds its own. The state is written before the signal goes
 * out, because receivers read it back from here.
 */
#include "common/overlay/overlay_controller.h"

#include <QCoreApplication>
#include <QWidget>

OverlayController &OverlayController::instance()
{
    static QPointer<OverlayController> controller;
    // The application owns the controller and deletes it; the QPointer then turns null and a later
    // call makes a new one.
    if (!controller) {
        controller = new OverlayController;
        controller->setParent(QCoreApplication::instance());
    }
    return *controller;
}

OverlayController::OverlayController()
{
    m_timeout.setSingleShot(true);
    m_timeout.setTimerType(Qt::PreciseTimer);
    connect(&m_timeout, &QTimer::timeout, this, &OverlayController::dismiss);
}

void OverlayController::replace(OverlayContent content, const QString &text, QWidget *indicator)
{
    // Read before m_content changes: None to Busy emits changed(true), Busy to ErrorToast
    // changed(false).
    const bool wasShown = isShown();
    m_timeout.stop();
    // The same widget passed again is kept; a different one is deleted once control is back in the
    // event loop.
    if (m_indicator && m_indicator != indicator)
        m_indicator->deleteLater();
    m_content = content;
    m_text = text;
    m_indicator = indicator;
    setBusyOwner(nullptr);
    if (indicator)
        indicator->hide();
    emit changed(!wasShown);
}

void OverlayController::showBusy(const QString &text, QWidget *indicator, QObject *owner)
{
    replace(OverlayContent::Busy, text, indicator);
    // Must follow replace, which clears the owner.
    setBusyOwner(owner);
    ++m_busyRaised;
}

void OverlayController::handBusyTo(QObject *owner)
{
    if (m_content == OverlayContent::Busy)
        setBusyOwner(owner);
}

void OverlayController::setBusyOwner(QObject *owner)
{
    // Without this the end of a former owner would dismiss an indicator that now belongs to
    // another.
    if (m_busyOwner)
        disconnect(m_busyOwner, &QObject::destroyed, this, &OverlayController::onBusyOwnerDestroyed);
    m_busyOwner = owner;
    if (owner)
        connect(owner, &QObject::destroyed, this, &OverlayController::onBusyOwnerDestroyed);
}

void OverlayController::onBusyOwnerDestroyed()
{
    // The screen or dialog that waited is gone: nothing will take its busy indicator away.
    m_busyOwner = nullptr;
    dismissBusy();
}

void OverlayController::showToast(OverlayContent kind, const QString &message, int timeoutMs)
{
    replace(kind, message, nullptr);
    // The time-out starts once the toast is up and belongs to it alone: the next show or
    // dismiss stops it, so it never removes a later toast.
    if (timeoutMs >= 0)
        m_timeout.start(timeoutMs);
}

void OverlayController::dismissBusy()
{
    if (m_content == OverlayContent::Busy)
        dismiss();
}

void OverlayController::dismiss()
{
    m_timeout.stop();
    // Nothing shown means no signal, so repeated dismissals are harmless.
    if (!isShown())
        return;
    m_content = OverlayContent::None;
    m_text.clear();
    setBusyOwner(nullptr);
    if (m_indicator)
        m_indicator->deleteLater();
    m_indicator = nullptr;
    emit changed(true);
}

void OverlayController::tap()
{
    switch (m_content) {
    case OverlayContent::ErrorToast:
    case OverlayContent::InfoToast:
    case OverlayContent::SuccessToast:
        dismiss();
        break;
    case OverlayContent::None:
    case OverlayContent::Busy:
        break;
    }
}

void OverlayController::setStyle(const OverlayStyle &style)
{
    m_style = style;
    emit changed(false);
}
