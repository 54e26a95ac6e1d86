#pragma once

#include "common/dialogs/dialog_layer.h"

#include <QCoroTask>
#include <QJsonArray>
#include <QString>

class TextInput;

// "批量生成标题": the titles of a writing batch, one a line with its keywords after "|||",
// typed or made by the model from an instruction. Closes on "提交" with the new items
// (WritingItem maps, in line order).
class TitleLinesDialog final : public DialogLayer
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TitleLinesDialog)

public:
    // The instruction typed last, kept in the settings once titles were made from it.
    static inline const QString instructionKey = QStringLiteral("article_make_title_ask");

    // items: the batch as it stands (its titled items fill the lines); modelId: the chosen model.
    TitleLinesDialog(const QJsonArray &items, qint64 modelId, QWidget *parent = nullptr);

    QString instruction() const { return m_instruction; }

private:
    QCoro::Task<> makeTitles();
    void submit();

    qint64 m_modelId = 0;
    QString m_instruction;
    TextInput *m_instructionBox = nullptr;
    TextInput *m_lines = nullptr;
};
