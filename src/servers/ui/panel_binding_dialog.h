#pragma once

#include "common/dialogs/alert_dialog.h"

#include <QCoroTask>
#include <QJsonObject>

class LabelledCheckbox;
class QPushButton;
class TextInput;

// The alert "绑定宝塔账号": asks for the panel vendor account (BtAccount: username, password,
// cache) and checks it (no server yet) or binds a server's panel to it. Neither Esc nor a click
// outside closes it; it closes with the account after a successful "绑定" and with the empty
// map after "取消".
class PanelBindingDialog final : public AlertDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PanelBindingDialog)

public:
    // hostId 0 or less: the account is only checked (bt.account.check); otherwise the panel
    // of that server is bound to it (host.bt.bind).
    explicit PanelBindingDialog(qint64 hostId = 0, QWidget *parent = nullptr);

    const QJsonObject &form() const { return m_form; }
    TextInput *phoneInput() const { return m_phone; }
    TextInput *passwordInput() const { return m_password; }
    LabelledCheckbox *cacheBox() const { return m_cache; }

private:
    QCoro::Task<> bind();
    void cancel();

    qint64 m_hostId;
    QJsonObject m_form;
    TextInput *m_phone = nullptr;
    TextInput *m_password = nullptr;
    LabelledCheckbox *m_cache = nullptr;
};

// Shows the binding alert and completes when it has closed: the account that was verified or
// bound, or the empty map when the user cancelled (or context went). A non-empty account is
// remembered under bt_account, its password in protected form; when the settings refuse it
// (the password cannot be protected) it is returned all the same, with the info toast
// "未能保存到本机".
QCoro::Task<QJsonObject> bindPanelAccount(QObject *context, qint64 hostId = 0);
