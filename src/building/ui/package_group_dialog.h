#pragma once

#include "common/dialogs/dialog_layer.h"

#include <QCoroTask>
#include <QJsonArray>
#include <QJsonObject>
#include <QPointer>

class AlertDialog;
class TextInput;

// Creates ("创建分组") or edits ("修改分组") a package group: its name and the local packages it
// holds, ticked in a list. Works on its own copy of the form; closes with the saved group (the
// reply's group), with {"is_del": true} after a delete, or with nothing.
class PackageGroupDialog final : public DialogLayer
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PackageGroupDialog)

public:
    // form: {id, name, md5s}, id 0 for a new group; localPackages: the SitePackage list to tick.
    PackageGroupDialog(const QJsonObject &form, const QJsonArray &localPackages, QWidget *parent = nullptr);

    bool isEdit() const { return m_edit; }
    const QJsonObject &form() const { return m_form; }
    QStringList md5s() const;

private:
    QCoro::Task<> submit();
    QCoro::Task<> confirmDelete();
    QCoro::Task<> deleteConfirmed(QPointer<AlertDialog> alert);
    void toggle(const QString &md5, bool ticked);

    bool m_edit;
    QJsonObject m_form;
    TextInput *m_name = nullptr;
};
