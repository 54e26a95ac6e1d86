#pragma once

#include "common/dialog_layer.h"

#include <QCoroTask>

class TextInput;

// Adds keywords to a library ("新增关键词"): one group of keywords a line (synonyms joined by
// "｜"), also separated by commas. "提交" reads the text once and sends its lines in batches of
// 100, each batch in reverse order; a refused batch shows its message and the rest still go.
// Closes without a result.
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
    TextInput *m_text = nullptr;
};
