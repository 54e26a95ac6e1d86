#pragma once

#include "common/dialogs/dialog_layer.h"

#include <QCoroTask>
#include <QJsonObject>

#include <optional>

class TextInput;

// Adds ("新增Cloudflare") or edits ("修改Cloudflare") a Cloudflare account: its e-mail and API
// key. Works on a copy of the given record; closes with the saved record (the reply's account),
// or {"is_del": true} after a delete.
class CdnAccountDialog final : public DialogLayer
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CdnAccountDialog)

public:
    // account: the record to edit; empty (or id 0) for a new account.
    explicit CdnAccountDialog(const QJsonObject &account = {}, QWidget *parent = nullptr);

    bool isEdit() const { return m_edit; }
    const QJsonObject &record() const { return m_record; }

private:
    QCoro::Task<> submit();
    QCoro::Task<> remove();

    bool m_edit;
    QJsonObject m_record;
    TextInput *m_account = nullptr;
    TextInput *m_key = nullptr;
};

// Opens the dialog (account to edit, or empty to add) and waits until it closes: the saved
// account, {"is_del": true} after a delete, nothing when closed otherwise.
QCoro::Task<std::optional<QJsonObject>> openCdnAccountDialog(QJsonObject account = {});
