#pragma once

#include "common/dialogs/dialog_layer.h"

#include <QCoroTask>

class TextInput;

// Adds keywords to a library ("新增关键词"): one group of keywords a line (synonyms joined by
// "｜"), also separated by commas. "提交" reads the text once and sends its lines in batches of
// 100, each batch in reverse order. The busy overlay stays for the whole run and a second press
// does nothing until it has ended; a refused batch does not stop the others. Closes without a
// result, then shows the message of the last refused batch.
class KeywordAddDialog final : public DialogLayer
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(KeywordAddDialog)

public:
    explicit KeywordAddDialog(qint64 groupId, QWidget *parent = nullptr);

    static constexpr int batchSize = 100;

private:
    QCoro::Task<> submit();

    qint64 m_groupId;
    // A run of add requests has started (the dialog closes when it ends).
    bool m_submitting = false;
    TextInput *m_text = nullptr;
};
