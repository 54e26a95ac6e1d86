#pragma once

#include "app/app_test_support.h"
#include "support/quiet_screen.h"

#include "app/dialog_table.h"
#include "common/dialogs/dialog_layer.h"
#include "common/forms/dropdown_select.h"
#include "common/overlay/overlay.h"
#include "common/forms/text_input.h"
#include "common/style/text_label.h"

#include <QComboBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

// The real main window over a fake back-end with the websites dialogs installed, resting on a
// quiet placeholder screen.
class SiteFormsFixture
{
public:
    SiteFormsFixture()
    {
        installDialogTable();
        resetToRoute(QuietScreen::route);
    }

    bool ready() { return m_shell.ready(); }
    MainWindow &window() { return m_shell.window(); }
    FakeBackend &fake() { return m_shell.fake(); }

private:
    ShellFixture m_shell;
};

namespace SiteForms {

inline QByteArray json(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

inline QByteArray failure(const QString &msg, qint64 code = -1)
{
    return json(QJsonObject{{QStringLiteral("code"), code}, {QStringLiteral("msg"), msg}});
}

// The dialog of type T on top once it shows.
template <typename T> T *waitForDialog()
{
    T *dialog = nullptr;
    [[maybe_unused]] const bool shown = QTest::qWaitFor([&] { return (dialog = dynamic_cast<T *>(topDialog())); });
    return dialog;
}

template <typename T = QWidget> T *child(QObject *parent, const QString &name)
{
    return parent ? parent->findChild<T *>(name) : nullptr;
}

inline void click(QWidget *widget)
{
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
}

// Replaces the text of a field as the user types it (line breaks as the Return key).
inline void typeInto(TextInput *input, const QString &text)
{
    QWidget *editor = input->editor();
    editor->setFocus(Qt::MouseFocusReason);
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(editor, Qt::Key_Delete);
    for (const QChar ch : text) {
        if (ch == u'\n')
            QTest::keyClick(editor, Qt::Key_Return);
        else if (ch.unicode() < 0x80)
            QTest::keyClicks(editor, QString(ch));
        else
            QTest::sendKeyEvent(QTest::Click, editor, Qt::Key_unknown, QString(ch), Qt::NoModifier);
    }
}

// The request's fields without the session token.
inline QStringList sentFields(const ReceivedRequest &request)
{
    QStringList lines = request.fieldLines();
    lines.removeIf([](const QString &line) { return line.startsWith(QStringLiteral("access_token=")); });
    return lines;
}

// What the user's tap on a toast does.
inline void tapToast()
{
    dismissOverlay();
    QTRY_COMPARE(overlayContent(), OverlayContent::None);
}

// Saves a picture of the window into $SCREENSHOT_DIR when it is set, once animations ended.
inline void shoot(QWidget *widget, const QString &name)
{
    if (qEnvironmentVariable("SCREENSHOT_DIR").isEmpty())
        return;
    QTest::qWait(1200);
    saveScreenshot(widget, name);
}

} // namespace SiteForms
