#pragma once

#include "app/app_test_support.h"

#include "base/app_globals.h"
#include "app/dialog_table.h"
#include "common/dialogs/alert_dialog.h"
#include "common/dialogs/dialog_layer.h"
#include "common/forms/labelled_checkbox.h"
#include "common/overlay/overlay.h"
#include "common/forms/text_input.h"
#include "common/style/text_label.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDesktopServices>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTest>
#include <QUrl>
#include <QWebSocket>

// The real main window over a fake back-end with the dialogs of the servers screens installed.
class ServersUiFixture
{
public:
    ServersUiFixture() { installDialogTable(); }

    bool ready() { return m_shell.ready(); }
    MainWindow &window() { return m_shell.window(); }
    FakeBackend &fake() { return m_shell.fake(); }
    TestEnvironment &environment() { return m_shell.environment(); }

    // Opens a route above the home screen and answers the screen of type T once shown.
    template <typename T> T *open(const QString &route)
    {
        openRoute(route);
        T *screen = nullptr;
        [[maybe_unused]] const bool opened =
            QTest::qWaitFor([&] { return (screen = qobject_cast<T *>(currentScreen())) != nullptr; });
        return screen;
    }

private:
    ShellFixture m_shell;
};

// Receives what the desktop would open, so that no browser starts.
class UrlRecorder final : public QObject
{
    Q_OBJECT

public:
    UrlRecorder()
    {
        QDesktopServices::setUrlHandler(QStringLiteral("https"), this, "open");
        QDesktopServices::setUrlHandler(QStringLiteral("http"), this, "open");
    }
    ~UrlRecorder() override
    {
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
        QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
    }
    QList<QUrl> opened;

public slots:
    void open(const QUrl &url) { opened.append(url); }
};

// The load socket of a fake back-end: every connection by the server name its first frame gave.
class LoadSockets final : public QObject
{
    Q_OBJECT

public:
    explicit LoadSockets(ApiServer &server)
    {
        server.setLoadSocketHandler([this](QWebSocket *socket, const QByteArray &) {
            QPointer<QWebSocket> guarded(socket);
            connect(socket, &QWebSocket::textMessageReceived, this, [this, guarded](const QString &text) {
                if (!guarded || guarded->property("serverName").isValid())
                    return;
                guarded->setProperty("serverName", text);
                named[text].append(guarded);
                firstFrames.append(text);
            });
        });
    }

    // How many connections named the server.
    int connections(const QString &name) const { return int(named.value(name).size()); }
    bool isOpen(const QString &name) const
    {
        const QList<QPointer<QWebSocket>> sockets = named.value(name);
        return !sockets.isEmpty() && sockets.last() &&
               sockets.last()->state() == QAbstractSocket::ConnectedState;
    }
    int openCount() const
    {
        int count = 0;
        for (auto it = named.cbegin(); it != named.cend(); ++it) {
            for (const QPointer<QWebSocket> &socket : it.value())
                count += socket && socket->state() == QAbstractSocket::ConnectedState;
        }
        return count;
    }
    // Sends a frame on the server's newest connection.
    bool send(const QString &name, const QByteArray &frame)
    {
        if (!isOpen(name))
            return false;
        named.value(name).last()->sendTextMessage(QString::fromUtf8(frame));
        return true;
    }

    QHash<QString, QList<QPointer<QWebSocket>>> named;
    QStringList firstFrames;
};

// A reply map as JSON text.
inline QByteArray json(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

inline QByteArray failure(qint64 code, const QString &msg)
{
    return json(QJsonObject{{QStringLiteral("code"), code}, {QStringLiteral("msg"), msg}});
}

// The dialog of type T on top once it shows (and with objectName when given).
template <typename T> T *waitForDialog(const QString &objectName = {})
{
    T *dialog = nullptr;
    [[maybe_unused]] const bool shown = QTest::qWaitFor([&] {
        dialog = dynamic_cast<T *>(topDialog());
        return dialog && (objectName.isEmpty() || dialog->objectName() == objectName);
    });
    return dialog && (objectName.isEmpty() || dialog->objectName() == objectName) ? dialog : nullptr;
}

// The request's fields without the session token.
inline QStringList sentFields(const ReceivedRequest &request)
{
    QStringList lines = request.fieldLines();
    lines.removeIf([](const QString &line) { return line.startsWith(QStringLiteral("access_token=")); });
    return lines;
}

inline void click(QWidget *widget)
{
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
}

template <typename T = QWidget> T *child(QObject *parent, const QString &name)
{
    return parent ? parent->findChild<T *>(name) : nullptr;
}

// Replaces the text of a field as the user types it.
inline void typeInto(TextInput *input, const QString &text)
{
    QWidget *editor = input->editor();
    editor->setFocus(Qt::MouseFocusReason);
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(editor, Qt::Key_Delete);
    for (const QChar ch : text) {
        if (ch.unicode() < 0x80 && ch != u'\n')
            QTest::keyClicks(editor, QString(ch));
        else if (ch == u'\n')
            QTest::keyClick(editor, Qt::Key_Return);
        else
            QTest::sendKeyEvent(QTest::Click, editor, Qt::Key_unknown, QString(ch), Qt::NoModifier);
    }
}

// Ticks or unticks a LabelledCheckbox by its box, as the user clicks it.
inline void clickBox(LabelledCheckbox *box)
{
    box->box()->click();
}

// Answers a typed delete confirmation ("确认删除") when it shows; false when none showed.
inline bool confirmDelete(bool confirm = true)
{
    auto *alert = waitForDialog<AlertDialog>(QStringLiteral("permanentDeleteDialog"));
    if (!alert)
        return false;
    if (!confirm) {
        alert->finish();
        return true;
    }
    auto *input = child<TextInput>(alert, QStringLiteral("confirmDeleteInput"));
    typeInto(input, QStringLiteral("确认删除"));
    click(child<QPushButton>(alert, QStringLiteral("deleteButton")));
    return true;
}

// The user's tap on a toast: the overlay shows nothing afterwards.
inline void tapAwayToast()
{
    showStatusToast();
    dismissStatusToast();
}

// Saves a screenshot of the window after the alerts have slid in.
inline void shoot(QWidget *widget, const QString &name)
{
    if (qEnvironmentVariable("SCREENSHOT_DIR").isEmpty())
        return;
    QTest::qWait(500);
    saveScreenshot(widget, name);
}
