#pragma once

#include "common/overlay/overlay.h"

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>


// The state of the one overlay of the process: nothing, the busy indicator, or a toast. The
// overlay layer of the window draws it; the state also works with no window (tests).
class OverlayController final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OverlayController)

public:
    static OverlayController &instance();

    // owner, when given, takes the busy indicator with it when it is destroyed while it shows.
    void showBusy(const QString &text, QWidget *indicator, QObject *owner = nullptr);
    void showToast(OverlayContent kind, const QString &message, int timeoutMs = -1);
    // dismissStatusToast: only the busy indicator goes; a toast stays.
    void dismissBusy();
    // Removes whatever shows.
    void dismiss();
    // A tap on the masked window: a toast goes, the busy indicator stays.
    void tap();
    // Counts the busy indicators raised so far, so that a caller can tell whether one was raised
    // while it ran something.
    quint64 busyRaisedCount() const { return m_busyRaised; }
    // The busy indicator, while it shows, goes with owner from now on.
    void handBusyTo(QObject *owner);

    OverlayContent content() const { return m_content; }
    QString text() const { return m_text; }
    // The view shown in place of the spinning circle, or none.
    QWidget *indicator() const { return m_indicator; }
    bool isShown() const { return m_content != OverlayContent::None; }
    bool isTimeoutPending() const { return m_timeout.isActive(); }

    OverlayStyle style() const { return m_style; }
    void setStyle(const OverlayStyle &style);

signals:
    // The content changed; animated is true for an entry from nothing and for a dismiss, false
    // for a replacement.
    void changed(bool animated);

private:
    OverlayController();
    void replace(OverlayContent content, const QString &text, QWidget *indicator);
    void setBusyOwner(QObject *owner);
    void onBusyOwnerDestroyed();

    OverlayContent m_content = OverlayContent::None;
    QString m_text;
    QPointer<QWidget> m_indicator;
    QPointer<QObject> m_busyOwner;
    quint64 m_busyRaised = 0;
    QTimer m_timeout;
    OverlayStyle m_style;
};
