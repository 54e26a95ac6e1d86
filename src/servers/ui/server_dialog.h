#pragma once

#include "common/dialogs/dialog_layer.h"
#include "common/forms/form_validator.h"
#include "servers/server_form.h"

#include <QCoroTask>
#include <QJsonArray>
#include <QJsonObject>

class DropdownSelect;
class LabelledCheckbox;
class QPushButton;
class TextInput;
class ToggleTabs;

// Adds a server ("添加服务器") or edits one ("编辑服务器"): address and SSH port, SSH account,
// login by password or by one of the user's key pairs, alias, and for a new server the panel
// the back-end installs. An edit works on a copy of the given record, so the caller's row
// changes only through the saved record the dialog closes with (the reply's host).
class ServerDialog final : public DialogLayer
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ServerDialog)

public:
    // host: the record to edit; empty for a new server.
    explicit ServerDialog(const QJsonObject &host = {}, QWidget *parent = nullptr);

    bool isEdit() const { return m_edit; }
    const QJsonObject &form() const { return m_form; }
    ServerForm::LoginMode mode() const { return m_mode; }
    const QJsonArray &keyPairs() const { return m_keyPairs; }

private:
    QCoro::Task<> loadKeyPairs();
    QCoro::Task<> createKeyPair();
    QCoro::Task<> submit();
    void setMode(ServerForm::LoginMode mode);
    void choosePanel(const QString &panel, bool ticked);
    void redraw();
    ServerForm::Input input() const;
    std::optional<QString> refusal(const QString &field) const;

    bool m_edit;
    QJsonObject m_form;
    ServerForm::LoginMode m_mode;
    QJsonArray m_keyPairs;

    TextInput *m_name = nullptr;
    TextInput *m_port = nullptr;
    TextInput *m_user = nullptr;
    ToggleTabs *m_modeTabs = nullptr;
    QWidget *m_passwordRow = nullptr;
    TextInput *m_password = nullptr;
    QWidget *m_keyRow = nullptr;
    DropdownSelect *m_keyPair = nullptr;
    TextInput *m_alias = nullptr;
    QList<std::pair<QString, LabelledCheckbox *>> m_panels;
    QPushButton *m_submit = nullptr;
    FormValidator m_validator;
};
