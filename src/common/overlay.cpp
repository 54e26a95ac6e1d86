// Interim overlay: keeps the state only, until the window shell draws it.
#include "common/overlay.h"

#include <QWidget>

namespace {
// Content and text are written together through show(), so a reader of one finds the other
// matching it.
OverlayContent g_content = OverlayContent::None;
QString g_text;

void show(OverlayContent content, const QString &text)
{
    g_content = content;
    g_text = text;
}
} // namespace

void showStatusToast(const QString &text, QWidget *indicator)
{
    // The indicator is consumed here although nothing draws it, so the caller must not use it
    // afterwards; null is fine.
    delete indicator;
    show(OverlayContent::Busy, text);
}

void dismissStatusToast()
{
    // A late dismiss after an error leaves that toast and its text in place.
    if (g_content == OverlayContent::Busy)
        show(OverlayContent::None, {});
}

void showErrorToast(const QString &message)
{
    show(OverlayContent::ErrorToast, message);
}

void showInfoToast(const QString &message)
{
    show(OverlayContent::InfoToast, message);
}

void showSuccessToast(const QString &message, int)
{
    show(OverlayContent::SuccessToast, message);
}

bool isOverlayShown()
{
    return g_content != OverlayContent::None;
}

OverlayContent overlayContent()
{
    return g_content;
}

QString overlayText()
{
    return g_text;
}
