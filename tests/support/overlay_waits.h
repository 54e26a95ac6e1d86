#pragma once

#include "common/overlay/overlay.h"
#include "common/overlay/overlay_controller.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTest>

// Waits waitMs and answers whether what the overlay shows now stayed that long. The overlay's own
// changes decide, not a look once the wait is over: a loaded machine that wakes up late, after a
// toast's time, does not count a toast that stayed long enough as gone early.
inline bool overlayStaysFor(int waitMs)
{
    const OverlayContent content = overlayContent();
    const QString text = overlayText();
    QElapsedTimer since;
    since.start();
    bool goneEarly = false;
    const QMetaObject::Connection watch =
        QObject::connect(&OverlayController::instance(), &OverlayController::changed, [&] {
            if (since.elapsed() < waitMs && (overlayContent() != content || overlayText() != text))
                goneEarly = true;
        });
    QTest::qWait(waitMs);
    QObject::disconnect(watch);
    return !goneEarly;
}
