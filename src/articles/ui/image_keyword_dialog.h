#pragma once

#include "common/dialogs/dialog_layer.h"

#include <QStringList>

class TextInput;

// Marks keywords on library images ("标记关键词", 420 wide): a box of 10 lines holding the
// starting keywords joined with ",". For one existing image (count 0) it offers "取消", which
// closes without a result; for count images about to be imported it offers "跳过", which closes
// with the empty list. "提交" closes with the box's keywords: none for an empty box, otherwise
// the text trimmed, each "，" taken as ",", split at ",".
class ImageKeywordDialog final : public DialogLayer
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ImageKeywordDialog)

public:
    ImageKeywordDialog(int count, const QStringList &keywords, QWidget *parent = nullptr);

    TextInput *input() const { return m_input; }

private:
    void submit();

    QStringList m_keywords;
    TextInput *m_input = nullptr;
};
