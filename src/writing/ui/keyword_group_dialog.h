#pragma once

#include "common/dialogs/dialog_layer.h"

#include <QCoroTask>
#include <QJsonObject>

#include <functional>

class TextInput;

// Creates ("创建分组") or renames ("修改分组") a keyword library. It works on a copy of the
// library, so a rename that is refused or abandoned leaves the listed one as it was; the save
// sends the whole copy. Closes with the saved library (the reply's group), with
// {"is_del": true} after deleting the library and its keywords, or with nothing.
class KeywordGroupDialog final : public DialogLayer
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(KeywordGroupDialog)

public:
    // The library as it stands when the save goes out (empty: the one given).
    using CurrentGroup = std::function<QJsonObject()>;

    // group: the KeywordGroup to rename; empty for a new library. current, when given, is asked
    // for the library again at each "提交", so a rename sends what the page holds by then.
    explicit KeywordGroupDialog(const QJsonObject &group = {}, CurrentGroup current = {}, QWidget *parent = nullptr);

    bool isEdit() const { return m_edit; }
    const QJsonObject &form() const { return m_form; }

private:
    QCoro::Task<> submit();
    QCoro::Task<> removeGroup();

    bool m_edit;
    QJsonObject m_form;
    CurrentGroup m_current;
    TextInput *m_name = nullptr;
};
