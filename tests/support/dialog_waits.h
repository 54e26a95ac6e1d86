#pragma once

#include "common/dialogs/dialog_layer.h"

#include <QCoreApplication>
#include <QTest>

// Waits until no dialog is open, then lets the screen beneath take the last dialog's answer. A
// screen resumes from a posted event once its dialog has gone, so what it shows changes a moment
// after the dialog leaves the stack; a check made at once could still see the screen as it was.
inline bool dialogsGone(int timeoutMs = 5000)
{
    if (!QTest::qWaitFor([] { return topDialog() == nullptr; }, timeoutMs))
        return false;
    // Twice: what the answer starts may post an event of its own.
    for (int pass = 0; pass < 2; ++pass) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
    return true;
}
