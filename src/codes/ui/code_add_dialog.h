#pragma once

#include "common/dialogs/dialog_layer.h"

#include <QCoroTask>

class TextInput;

// Adds a snippet to a code library group ("输入代码"): the typed HTML, trimmed, goes out as a
// one-entry content_list. Closes with the reply's code_list (the new snippets) or with nothing.
class CodeAddDialog final : public DialogLayer
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CodeAddDialog)

public:
    explicit CodeAddDialog(qint64 groupId, QWidget *parent = nullptr);

    TextInput *textInput() const { return m_text; }

private:
    QCoro::Task<> submit();

    qint64 m_groupId;
    QString m_accepted;
    TextInput *m_text = nullptr;
};
