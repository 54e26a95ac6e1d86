#pragma once

class DialogStack;
class QWidget;

// Puts the layers above the screens over area (the main window's central area): the dialog
// stack, then the overlay with its toasts on top. From then on every dialog, alert and toast
// of the process shows there, and closeRoute/resetToRoute reach its dialogs.
void installWindowLayers(QWidget *area);

// The dialog stack in use. Without a main window (a test of one control) the layers are put
// over the active window, or over a new bare window when there is none.
DialogStack *ensureWindowLayers();
