#include "common/overlay/overlay.h"

#include "common/navigation/navigation.h"
#include "common/dialogs/dialog_layer.h"
#include "common/overlay/overlay_controller.h"

void showStatusToast(const QString &text, QWidget *indicator)
{
    // The wait belongs to what the user is looking at: the top dialog, else the top screen. When
    // that closes while it waits, the indicator goes with it, so a closed screen never leaves the
    // window blocked.
    QObject *owner = topDialog();
    if (!owner)
        owner = currentScreen();
    OverlayController::instance().showBusy(text, indicator, owner);
}

void showStatusToastFor(QObject *owner, const QString &text, QWidget *indicator)
{
    OverlayController::instance().showBusy(text, indicator, owner);
}

void dismissStatusToast()
{
    OverlayController::instance().dismissBusy();
}

void showErrorToast(const QString &message)
{
    OverlayController::instance().showToast(OverlayContent::ErrorToast, message);
}

void showInfoToast(const QString &message)
{
    OverlayController::instance().showToast(OverlayContent::InfoToast, message);
}

void showSuccessToast(const QString &message, int durationMs)
{
    OverlayController::instance().showToast(OverlayContent::SuccessToast, message, qMax(0, durationMs));
}

bool isOverlayShown()
{
    return OverlayController::instance().isShown();
}

OverlayContent overlayContent()
{
    return OverlayController::instance().content();
}

QString overlayText()
{
    return OverlayController::instance().text();
}

void dismissOverlay()
{
    OverlayController::instance().dismiss();
}

void setOverlayStyle(const OverlayStyle &style)
{
    OverlayController::instance().setStyle(style);
}

OverlayStyle overlayStyle()
{
    return OverlayController::instance().style();
}
