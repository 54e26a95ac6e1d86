#pragma once

#include "common/dialog_layer.h"
#include "products/price_rules.h"

#include <QCoroTask>
#include <QHash>
#include <QJsonArray>
#include <QList>

class EmptyStateView;
class LabelledCheckbox;
class QPushButton;
class QScrollArea;
class TileGrid;

// "批量发布商品": turns a product selection of the product list into one publishing task. The
// user ticks the websites that receive the products and gives each a price rule (an amount
// added to the base price and a factor applied to it); "提交" queues the task for all ticked
// websites and closes the dialog. It closes without a result.
class PriceRuleDialog final : public DialogLayer
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PriceRuleDialog)

public:
    PriceRuleDialog(const QJsonArray &productCheck, const QJsonArray &productUnCheck, qint64 cateId, qint64 tagId,
                    QWidget *parent = nullptr);

    const QJsonArray &websites() const { return m_websites; }
    const PriceRules &rules() const { return m_rules; }
    bool isSubmitting() const { return m_submitting; }

private:
    QCoro::Task<> load();
    QCoro::Task<> submit();
    QWidget *makeCell(const QJsonObject &website);
    void redraw();
    void showRules();

    QList<qint64> m_productCheck;
    QList<qint64> m_productUnCheck;
    qint64 m_cateId = 0;
    qint64 m_tagId = 0;
    QJsonArray m_websites;
    PriceRules m_rules;
    bool m_submitting = false;

    EmptyStateView *m_empty = nullptr;
    QWidget *m_filled = nullptr;
    TileGrid *m_grid = nullptr;
    QPushButton *m_submit = nullptr;
    QHash<qint64, LabelledCheckbox *> m_boxes;
};
