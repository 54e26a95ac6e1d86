#pragma once

#include "common/dialogs/dialog_layer.h"

#include <QCoroTask>
#include <QJsonObject>

#include <optional>

class TextInput;
class TextLabel;

// The back-office account of one website ("管理后台"): the back-office address (opened in the
// browser on a tap), the account name and its password (deciphered with the session key, hidden
// until the user shows it), a reset of both on the website, and a copy of the four lines to the
// clipboard. The given record is never changed. However it closes, it closes with its result:
// the web of the last successful reset, an empty map when none succeeded.
class SiteAdminDialog final : public DialogLayer
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SiteAdminDialog)

public:
    explicit SiteAdminDialog(const QJsonObject &website, QWidget *parent = nullptr);

    // The form: url, username, password (as loaded or as stored by the last check).
    const QJsonObject &form() const { return m_form; }
    const QJsonObject &resultMap() const { return m_result; }

protected:
    QJsonValue resultWithoutSave() const override { return m_result; }

private:
    QCoro::Task<> reset();
    void copy();
    void openBackOffice();
    std::optional<QString> checkUsername(const QString &text);
    std::optional<QString> checkPassword(const QString &text);

    QJsonObject m_website;
    QJsonObject m_form;
    QJsonObject m_result;
    TextLabel *m_address = nullptr;
    TextInput *m_username = nullptr;
    TextInput *m_password = nullptr;
};
