#pragma once

#include "writing/api_providers.h"

#include <QJsonObject>
#include <QList>
#include <QString>

// The rules of the AI account dialog apart from its widgets: which fields each provider's form
// shows, what they start with, what their checks refuse and where their values go.
namespace ApiAccountForm {

// One row of a form.
struct Field
{
    enum class Control { Text, Choice };
    QString label;
    // The key of the account's api map, or "alias" for the alias row.
    QString key;
    Control control = Control::Text;
    QString hint;
    // Shown when the text as typed is empty; none for fields without a check.
    QString emptyMessage;
    // Masked while shown (keys and secrets), with a way to show them.
    bool secret = false;
    // Starts empty in add mode.
    bool emptyWhenAdding = false;

    bool isAlias() const { return key == u"alias"; }
};

inline const QString aliasKey = QStringLiteral("alias");

// The rows of a provider's form, top to bottom. api: the account's api map (POST_URL and 并发数
// show only when it holds BASE_URL and THREAD).
QList<Field> fields(ApiProviders::FormKind kind, const QJsonObject &api);
// The dialog's height for the form.
int formHeight(ApiProviders::FormKind kind);

// The map the dialog works on: always a copy, so a failed or abandoned edit leaves the caller's
// account as it was; in add mode with id 0 and an empty alias. An api sent as JSON text is read
// into a map.
QJsonObject workingCopy(const QJsonObject &account, bool addMode);
QJsonObject api(const QJsonObject &account);

// The text a field starts with.
QString initialText(const QJsonObject &account, const Field &field, bool addMode);
// A field's check: the message when the text as typed is empty.
std::optional<QString> refusal(const Field &field, const QString &typed);
// Writes an accepted field into the account: trimmed into its api key; an alias only when the
// text is not empty (an empty alias keeps the one the account has).
void store(QJsonObject &account, const Field &field, const QString &typed);
// Writes a choice (MODEL, BASE) into the api map at once.
void storeChoice(QJsonObject &account, const QString &key, const QString &value);

// Whether the left button is "删除" (else "取消").
bool offersDelete(ApiProviders::FormKind kind, bool addMode, bool allowDelete, qint64 status);

// The dialog's title: "设置 " + name + " 接口", or "新增 " + name + "API" in add mode.
QString title(const QString &name, bool addMode);

} // namespace ApiAccountForm
