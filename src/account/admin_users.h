#pragma once

#include "base/backend_reply.h"

#include <QCoroTask>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>

// The user management screen's records: the list from admin.search and the user dialog's form.
namespace AdminUsers {

// The screen's add form at start: {"id": 0, "username": "", "password": ""}.
QJsonObject newUserForm();
// The users of an admin.search reply (its admin_list; empty when missing).
QJsonArray userList(const BackendReply &reply);
// Before a user's record opens in the dialog: its password, enciphered with the session key,
// is replaced by the plain text; a password that does not decipher becomes empty, so the form
// asks for one instead of offering the ciphertext.
void openPasswordForEdit(QJsonObject &record);
// "编辑用户" when the form's id is above 0, otherwise "添加用户".
QString dialogTitle(const QJsonObject &form);
// The dialog's submit after its form validated: updateAdmin with admin_id = id and the form's
// username, password and email when id is above 0, otherwise addAdmin with username, password
// and an empty email. The caller shows msg in the error toast on failure and closes the dialog
// with the form either way.
QCoro::Task<BackendReply> saveUser(QJsonObject form);

} // namespace AdminUsers
