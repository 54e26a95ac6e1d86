#pragma once

#include "base/app_globals.h"
#include "base/settings_store.h"
#include "common/overlay/overlay.h"
#include "common/forms/text_input.h"
#include "app/app_test_support.h"
#include "support/sign_in_replies.h"

#include <QAbstractButton>
#include <QDesktopServices>
#include <QDir>
#include <QLineEdit>
#include <QTest>
#include <QUrl>

// Helpers for driving the real screens inside the main window as a person would.
namespace ScreenTest {

inline const QString sessionKey = QStringLiteral("0123456789abcdef0123456789abcdef");

// The visible widget of type T with that object name under root (the newest one first), or none.
template <typename T> T *visible(QWidget *root, const QString &name = {})
{
    const QList<T *> found = root->findChildren<T *>(name);
    for (auto it = found.crbegin(); it != found.crend(); ++it) {
        if ((*it)->isVisible())
            return *it;
    }
    return nullptr;
}

// The visible button under root whose text is text.
inline QAbstractButton *buttonWithText(QWidget *root, const QString &text)
{
    const QList<QAbstractButton *> found = root->findChildren<QAbstractButton *>();
    for (QAbstractButton *button : found) {
        if (button->isVisible() && button->text() == text)
            return button;
    }
    return nullptr;
}

inline void click(QWidget *widget)
{
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
}

// Types at the end of a text field as keyboard input (Chinese characters as the input method
// hands them over, one key event each).
inline void typeInto(TextInput *input, const QString &text)
{
    QWidget *editor = input->editor();
    editor->setFocus(Qt::MouseFocusReason);
    QTest::keyClick(editor, Qt::Key_End);
    for (const QChar ch : text) {
        if (ch.unicode() < 0x80)
            QTest::keyClicks(editor, QString(ch));
        else
            QTest::sendKeyEvent(QTest::Click, editor, Qt::Key_unknown, QString(ch), Qt::NoModifier);
    }
}

// What the user's tap on a toast does.
inline void tapToast()
{
    dismissOverlay();
    QTRY_COMPARE(overlayContent(), OverlayContent::None);
}

inline QString storedToken()
{
    return globals().settings->getString(QStringLiteral("access_token")).value_or(QStringLiteral("<none>"));
}

// admin.auth's reply for a signed-in session, sealed as the back-end sends it.
inline QByteArray signedInReply(const QJsonObject &admin = {{"id", 3}, {"username", "boss"}},
                                const QString &version = QStringLiteral("25.10.23"), int uniKeyParts = 6,
                                const QString &token = QStringLiteral("tok-new"))
{
    return SignInReplies::sealed({{"code", 5},
                                  {"version", version},
                                  {"status", 1},
                                  {"access_token", token},
                                  {"uni_key", SignInReplies::uniKey(sessionKey, uniKeyParts)},
                                  {"admin", admin}});
}

// admin.auth's reply when nobody is signed in.
inline QByteArray signedOutReply(const QString &version = QStringLiteral("25.10.23"))
{
    return SignInReplies::sealed({{"version", version}, {"status", 0}});
}

// Saves a picture of widget into $SCREENSHOT_DIR when it is set, once alerts have slid in.
inline void screenshot(QWidget *widget, const QString &name)
{
    const QString folder = qEnvironmentVariable("SCREENSHOT_DIR");
    if (folder.isEmpty())
        return;
    QTest::qWait(450);
    QDir().mkpath(folder);
    widget->grab().save(QDir(folder).filePath(name + QStringLiteral(".png")));
}

} // namespace ScreenTest

// Records the addresses handed to the browser.
class UrlRecorder final : public QObject
{
    Q_OBJECT

public:
    UrlRecorder()
    {
        QDesktopServices::setUrlHandler(QStringLiteral("http"), this, "open");
        QDesktopServices::setUrlHandler(QStringLiteral("https"), this, "open");
    }
    ~UrlRecorder() override
    {
        QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    }

    QList<QUrl> opened;

public slots:
    void open(const QUrl &url) { opened.append(url); }
};
