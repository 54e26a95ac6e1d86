#pragma once

#include <QString>

class QObject;
class QWidget;

// The busy overlay and the toasts: one layer above every screen and dialog of the main window.
// While it shows anything, nothing beneath it takes mouse or keyboard input but the title strip's
// minimise and close (OverlayLayer::letThrough), so a person can always leave.

// The busy indicator with an optional status text below it; indicator, when given, is shown in
// place of the spinning circle (the overlay takes it over). It belongs to the top dialog, or to
// the top screen when no dialog shows: when that is destroyed while the indicator still shows,
// the indicator goes too.
void showStatusToast(const QString &text = {}, QWidget *indicator = nullptr);
// The same on behalf of owner (a screen or dialog waiting for the back-end): when owner is
// destroyed while this indicator still shows (closed while it waited), the indicator goes too.
void showStatusToastFor(QObject *owner, const QString &text = {}, QWidget *indicator = nullptr);
inline void showLoading(const QString &text = {})
{
    showStatusToast(text);
}
// Removes the busy indicator only: an error or info toast stays until tapped or replaced, a
// success toast until its time has passed.
void dismissStatusToast();
inline void hideLoading()
{
    dismissStatusToast();
}
void showErrorToast(const QString &message);
void showInfoToast(const QString &message);
void showSuccessToast(const QString &message, int durationMs = 2000);
// True while the busy indicator or a toast shows; false as soon as a dismiss starts.
bool isOverlayShown();

// What the overlay shows now (for tests and for controls that must not toast twice).
enum class OverlayContent { None, Busy, ErrorToast, InfoToast, SuccessToast };
OverlayContent overlayContent();
// The status text or the toast's message.
QString overlayText();

// Removes whatever shows, busy indicator or toast, with a fade (what a tap on a toast does).
void dismissOverlay();

// The look set once at start: indicator size and the box's corner radius (its colours are in
// the style sheet).
struct OverlayStyle
{
    int indicatorSize = 45;
    int cornerRadius = 10;
};
void setOverlayStyle(const OverlayStyle &style);
OverlayStyle overlayStyle();
