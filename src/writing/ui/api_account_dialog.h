#pragma once

#include "common/dialogs/dialog_layer.h"
#include "common/dialogs/dialog_launcher.h"
#include "writing/api_account_form.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QPointer>

class AlertDialog;
class DropdownSelect;
class FormField;
class TextInput;

// Sets up ("设置 " + name + " 接口") or adds ("新增 " + name + "API") an AI or translation account:
// the credential fields its provider's form asks for, saved to the back-end, or the account
// deleted. Works on a copy of the given account; closes with the saved account (the reply's
// account), {"is_del": true} after a delete, or nothing. A save answered without the account is told
// as "保存失败" and the dialog stays. A click outside closes it.
class ApiAccountDialog final : public DialogLayer
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ApiAccountDialog)

public:
    explicit ApiAccountDialog(const QJsonObject &account, DialogLauncher::ApiAccountOptions options = {},
                              QWidget *parent = nullptr);

    // The map the dialog edits (what "提交" sends).
    const QJsonObject &record() const { return m_record; }
    ApiProviders::FormKind formKind() const { return m_kind; }

private:
    QWidget *makeField(const ApiAccountForm::Field &field);
    void openConsole();
    QCoro::Task<> submit();
    QCoro::Task<> remove();
    QCoro::Task<> deleteConfirmed(QPointer<AlertDialog> alert);

    DialogLauncher::ApiAccountOptions m_options;
    QJsonObject m_record;
    ApiProviders::FormKind m_kind;
    QList<std::pair<ApiAccountForm::Field, TextInput *>> m_texts;
    QList<FormField *> m_fields;
    bool m_deleting = false;
};
