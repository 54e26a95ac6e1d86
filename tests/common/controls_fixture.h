#pragma once

#include "common/dialogs/dialog_layer.h"
#include "common/overlay/overlay.h"
#include "common/style/app_style.h"
#include "common/style/style.h"

#include <QApplication>
#include <QDir>
#include <QPointer>
#include <QTest>
#include <QWidget>

#include <memory>

// The window that dialogs and alerts are shown in, styled as the client is.
inline std::unique_ptr<QWidget> makeHostWindow()
{
    applyAppStyle(*qobject_cast<QApplication *>(QCoreApplication::instance()));
    auto host = std::make_unique<QWidget>();
    host->setObjectName(QStringLiteral("hostWindow"));
    host->resize(1024, 750);
    host->show();
    host->activateWindow();
    QApplication::setActiveWindow(host.get());
    [[maybe_unused]] const bool active = QTest::qWaitForWindowActive(host.get());
    return host;
}

// Removes every window a test left (the navigator that navigation makes without a main
// window among them) and what they hold, so nothing outlives the test.
inline void closeHostWindows()
{
    QList<QPointer<QWidget>> windows;
    for (QWidget *widget : QApplication::topLevelWidgets())
        windows.append(widget);
    for (const QPointer<QWidget> &window : windows)
        delete window.data();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// What the user's tap on a toast does: the overlay shows nothing afterwards.
inline void tapAwayToast()
{
    showStatusToast();
    dismissStatusToast();
}

// Saves a picture of widget into $SCREENSHOT_DIR when it is set.
inline void saveScreenshot(QWidget *widget, const QString &name)
{
    const QString dir = qEnvironmentVariable("SCREENSHOT_DIR");
    if (dir.isEmpty() || !widget)
        return;
    QDir().mkpath(dir);
    QTest::qWait(500); // let an alert finish sliding in
    widget->grab().save(QDir(dir).filePath(name + QStringLiteral(".png")));
}

// Types text into the focused editor as keyboard input (Chinese characters as the input method
// hands them over, one key event each).
inline void typeText(QWidget *editor, const QString &text)
{
    for (const QChar ch : text) {
        if (ch.unicode() < 0x80)
            QTest::keyClicks(editor, QString(ch));
        else
            QTest::sendKeyEvent(QTest::Click, editor, Qt::Key_unknown, QString(ch), Qt::NoModifier);
    }
}

// The dialog of type T on top, or none.
template <typename T> T *topDialogAs()
{
    return qobject_cast<T *>(topDialog());
}
