#pragma once

#include "servers_ui/servers_ui_fixture.h"

#include "base/json_read.h"
#include "base/settings_store.h"
#include "common/dialogs/dialog_launcher.h"
#include "common/forms/dropdown_select.h"
#include "common/style/text_label.h"
#include "core/reply_json.h"

#include <QComboBox>
#include <QFile>
#include <QJsonArray>
#include <QLineEdit>
#include <QToolButton>

// Helpers of the writing screen tests: accounts as the back-end lists them, and what the
// overlay, the settings file and the dropdowns show.
namespace WritingTest {

// A column of the current data row, read inside an expression.
template <typename T> T column(const char *name)
{
    return *static_cast<T *>(QTest::qData(name, QMetaType::fromType<T>().id()));
}

inline QJsonObject account(qint64 id, const QString &name, const QString &type, int status, const QJsonObject &api,
                           const QString &alias = {})
{
    return QJsonObject{{"id", id},         {"name", name},     {"type", type}, {"alias", alias},
                       {"status", status}, {"sort", 0},        {"api", api}};
}

inline QJsonObject keyAndModel(const QString &key, const QString &model)
{
    return QJsonObject{{"API_KEY", key}, {"MODEL", model}};
}

inline QByteArray accountList(const QJsonArray &accounts)
{
    return json(QJsonObject{{"code", 0}, {"msg", ""}, {"account_list", accounts}});
}

inline QByteArray saved(const QJsonObject &account)
{
    return json(QJsonObject{{"code", 0}, {"msg", ""}, {"account", account}});
}

inline QByteArray languages(const QJsonArray &list)
{
    return json(QJsonObject{{"code", 0}, {"msg", ""}, {"lan_list", list}});
}

inline SettingsStore &settings()
{
    return *globals().settings;
}

// The settings file as written.
inline QByteArray settingsFile()
{
    settings().flush();
    QFile file(settings().filePath());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// What a dropdown shows: the chosen entry's label, or its hint.
inline QString shown(DropdownSelect *select)
{
    QComboBox *combo = select->comboBox();
    return combo->currentIndex() < 0 ? combo->placeholderText() : combo->currentText();
}

// The toast or status text once the overlay shows one.
inline QString toastOnce(OverlayContent kind)
{
    [[maybe_unused]] const bool shownToast = QTest::qWaitFor([&] { return overlayContent() == kind; });
    return overlayContent() == kind ? overlayText() : QString();
}

inline bool overlayGone()
{
    return QTest::qWaitFor([] { return overlayContent() == OverlayContent::None; });
}

// Presses the cancel button of the confirmation on top.
inline void cancelTop()
{
    if (auto *alert = waitForDialog<AlertDialog>(QStringLiteral("confirmDialog")))
        click(alert->findChild<QPushButton *>(QStringLiteral("cancelButton")));
}

// Presses the save button of the scripted dialog on top.
inline void pressSave()
{
    auto *dialog = waitForDialog<DialogLayer>(QStringLiteral("scriptedDialog"));
    QVERIFY(dialog);
    click(child<QPushButton>(dialog, QStringLiteral("saveButton")));
}

// The publishing task dialog opened from now on: a scripted dialog whose save answers answer;
// the options it was opened with go into given.
inline void scriptPublishTaskDialog(DialogLauncher::PublishTaskOptions &given, const QJsonObject &answer)
{
    DialogLauncher::factories().publishTaskDialog = [&given, answer](const DialogLauncher::PublishTaskOptions &options) {
        given = options;
        return new ScriptedDialog(answer);
    };
}

// The user's tap on a toast, and the fade that follows it.
// Whether the hint of a one-line box shows whole at the box's width (a frameless line edit
// keeps 2 pixels free on each side of its text).
inline bool hintFits(TextInput *input)
{
    QLineEdit *edit = input ? input->lineEdit() : nullptr;
    return edit && edit->fontMetrics().horizontalAdvance(edit->placeholderText()) <= edit->contentsRect().width() - 4;
}

// Where widget starts, in the coordinates of ancestor.
inline int leftIn(QWidget *widget, QWidget *ancestor)
{
    return widget->mapTo(ancestor, QPoint(0, 0)).x();
}

inline void clearToast()
{
    dismissOverlay();
    QTest::qWait(400);
}

} // namespace WritingTest
