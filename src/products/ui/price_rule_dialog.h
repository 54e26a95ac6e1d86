#pragma once

#include "base/list_rows.h"
#include "common/dialogs/dialog_layer.h"
#include "products/price_rules.h"

#include <QCoroTask>
#include <QJsonArray>
#include <QList>

class EmptyStateView;
class QPushButton;
class RecycledCardGrid;

// "批量发布商品": turns a product selection of the product list into one publishing task. The
// user ticks the websites that receive the products and gives each a price rule (an amount
// added to the base price and a factor applied to it); "提交" queues the task for all ticked
// websites and closes the dialog. It closes without a result. A user may have thousands of
// websites: only the cards in or near view exist, and each rule is kept with its website in the
// rows, so what was typed or ticked on a website scrolled away is still there and is sent.
class PriceRuleDialog final : public DialogLayer
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PriceRuleDialog)

public:
    PriceRuleDialog(const QJsonArray &productCheck, const QJsonArray &productUnCheck, qint64 cateId, qint64 tagId,
                    QWidget *parent = nullptr);

    const ListRows &websites() const { return *m_websites; }
    const PriceRules &rules() const { return m_rules; }
    RecycledCardGrid *siteCards() const { return m_grid; }
    bool isSubmitting() const { return m_submitting; }

private:
    QCoro::Task<> load();
    QCoro::Task<> submit();
    QWidget *makeCell();
    void bindCell(QWidget *cell, int row);
    void redraw();

    QList<qint64> m_productCheck;
    QList<qint64> m_productUnCheck;
    qint64 m_cateId = 0;
    qint64 m_tagId = 0;
    ListRows *m_websites = nullptr;
    PriceRules m_rules;
    bool m_submitting = false;

    EmptyStateView *m_empty = nullptr;
    QWidget *m_filled = nullptr;
    RecycledCardGrid *m_grid = nullptr;
    QPushButton *m_submit = nullptr;
};
