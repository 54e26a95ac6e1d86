#pragma once

#include "common/dialogs/dialog_layer.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QString>

class QWidget;
class TextInput;
class TextLabel;
class ToggleTabs;

// The panel default account of one server ("宝塔面板"): on "账号密码" the panel's address and
// login, which can be copied, opened and reset; on "临时授权" a one-time login link, asked for
// again on every tap of the tab. A warning the back-end sends with the account (its msg) puts
// the dialog in the notice state: the notice shows in red and offers the panel's port for
// copying, and opening or resetting only repeat it. Closes without a result.
class PanelAccountDialog final : public DialogLayer
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PanelAccountDialog)

public:
    explicit PanelAccountDialog(qint64 hostId, QWidget *parent = nullptr);

    // "account" or "temp" (PanelAccountType).
    QString type() const { return m_type; }
    // The shown bt_default: panel_url, username, password.
    const QJsonObject &account() const { return m_account; }
    QString notice() const { return m_notice; }

private:
    QCoro::Task<> load(QString type);
    QCoro::Task<> reset();
    void openPanel();
    void copyAddress();
    void copyPanelInfo();
    void copyPort();
    void redraw();
    QString panelUrl() const;

    qint64 m_hostId;
    QString m_type;
    QJsonObject m_account;
    QString m_notice;

    ToggleTabs *m_tabs = nullptr;
    QWidget *m_accountPage = nullptr;
    TextLabel *m_address = nullptr;
    TextInput *m_username = nullptr;
    TextInput *m_password = nullptr;
    QWidget *m_tempPage = nullptr;
    TextLabel *m_tempLink = nullptr;
    TextLabel *m_noticeText = nullptr;
};
