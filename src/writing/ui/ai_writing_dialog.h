#pragma once

#include "common/dialogs/dialog_layer.h"

#include <QCoroTask>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>

class CategoryChips;
class QPushButton;
class QScrollArea;
class QVBoxLayout;
class TextInput;
class WritingInstructionsPanel;

// "GPT写文章": queues AI writing for a batch of articles, each given by a title, keywords or
// both, with one model, instruction set and category choice for the batch and, when switched
// on, a publishing setup for what gets written. "开始写作" queues every row and starts their
// publishing; the dialog returns every article it queued, however it closes. "人工撰写" leaves
// for the article editor instead.
class AiWritingDialog final : public DialogLayer
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AiWritingDialog)

public:
    // The publishing setup kept between openings (an empty map: publishing off).
    static inline const QString publishKey = QStringLiteral("article_start_publish");
    static inline const QString queuedMessage = QStringLiteral("排队等待GPT辅写文章");

    // data: keywords (one article's) or keyword_list (one article per entry, keywords split at ",").
    explicit AiWritingDialog(const QJsonObject &data = {}, QWidget *parent = nullptr);

    const QJsonArray &items() const { return m_items; }
    const QJsonObject &publishing() const { return m_publish; }
    const QJsonArray &queued() const { return m_queued; }
    WritingInstructionsPanel *panel() const { return m_panel; }
    QScrollArea *itemScroll() const { return m_scroll; }

protected:
    QJsonValue resultWithoutSave() const override;

private:
    QCoro::Task<> load();
    QCoro::Task<> extractKeywords(int index);
    QCoro::Task<> openTitleLines();
    QCoro::Task<> start();
    void writeByHand();
    void addItem();
    void removeItem(int index);
    void setItemValue(int index, const QString &key, const QJsonValue &value);
    void scrollToItem(int index);
    void rebuildRows();
    void redraw();

    QJsonArray m_items;
    QJsonObject m_base;
    QJsonObject m_publish;
    // What this dialog queued, in order, and their ids.
    QJsonArray m_queued;
    QList<qint64> m_queuedIds;
    WritingInstructionsPanel *m_panel = nullptr;
    CategoryChips *m_chips = nullptr;
    QScrollArea *m_scroll = nullptr;
    QVBoxLayout *m_rowColumn = nullptr;
    QList<TextInput *> m_keywordBoxes;
};
