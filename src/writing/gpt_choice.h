#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

// The text model a user last chose, shared by the GPT choice and the writing instructions: kept
// under text_select_gpt as its id and name only (never an account's credentials).
namespace GptChoice {

inline const QString settingsKey = QStringLiteral("text_select_gpt");

// {"id": 0, "name": name}: the entry that stands for no model.
QJsonObject placeholder(const QString &name);
// The remembered {id, name}; {"id":0,"name":"请选择GPT模型"} when none is kept (or what is kept
// is unreadable).
QJsonObject remembered();
// Keeps the account's id and name as the remembered model.
void remember(const QJsonObject &account);

// An account as a choice shows it: its name, " - " and its alias when it has one.
QString title(const QJsonObject &account);
// The account with that title under "title" (the key a dropdown shows).
QJsonObject withTitle(QJsonObject account);
// status 1: configured and ready for use.
bool isUsable(const QJsonObject &account);
qint64 idOf(const QJsonObject &account);
// The index of the first choice with the id, or -1.
qsizetype indexOf(const QJsonArray &choices, qint64 id);

} // namespace GptChoice
