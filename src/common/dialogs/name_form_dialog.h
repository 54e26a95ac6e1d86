#pragma once

#include "base/backend_reply.h"
#include "common/dialogs/dialog_layer.h"

#include <QCoroTask>
#include <QJsonObject>

#include <functional>

class TextInput;

// What makes one NameFormDialog: its texts and its two requests.
struct NameFormDialogOptions
{
    QString objectName{};
    QString createTitle{};   // for a new record
    QString editTitle{};     // for an existing one
    QString label{};         // above the field
    QString hint{};          // of the field
    QString inputName{};     // object name of the field
    QString emptyMessage{};  // an empty name is refused with it
    QString savingText{};    // the busy overlay's text while saving
    QString deleteSubject{}; // what the typed delete confirmation names
    QString replyKey{};      // the saved record in the save reply
    // Sends the save of the record (id 0 for a new one) under the name.
    std::function<QCoro::Task<BackendReply>(qint64 id, QString name)> save{};
    // Sends the delete of the record.
    std::function<QCoro::Task<BackendReply>(qint64 id)> remove{};
};

// Creates or renames a record that is little more than a name (a code group, an image album),
// 320 wide. It works on its own copy of the record, so a rename that is refused or abandoned
// changes nothing outside it. A new record offers "取消", an existing one a red "删除" that asks
// for the typed confirmation first. Closes with the saved record (the reply's record), with
// {"is_del": true} after a delete, or with nothing. A new record answered without its record
// (or without its id) is told as "保存失败" and the dialog stays.
class NameFormDialog : public DialogLayer
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(NameFormDialog)

public:
    // record: the record to rename; empty (or id 0) for a new one.
    NameFormDialog(NameFormDialogOptions options, const QJsonObject &record, QWidget *parent = nullptr);

    bool isEdit() const { return m_edit; }
    const QJsonObject &form() const { return m_form; }
    TextInput *nameInput() const { return m_name; }

private:
    QCoro::Task<> submit();
    QCoro::Task<> removeRecord();

    NameFormDialogOptions m_options;
    bool m_edit;
    QJsonObject m_form;
    TextInput *m_name = nullptr;
};
