/*
 * Builds a dialog that sends one price rule per ticked website to the back-end as a single
 * publishing task. The constructor lays out an empty notice and a card grid side by side in one
 * column, and load() then fills m_websites, after which redraw() picks which of the two is seen.
 * The grid asks makeCell() for cards and bindCell() to fill them for a row. Edits go from a card
 * into m_rules under the id of the website shown, and bindCell() reads them back from there, so
 * the cards hold no state of their own. submit() takes its lists from m_rules, not from the
 * widgets.
 */
#include "products/ui/price_rule_dialog.h"

#include "base/json_read.h"
#include "base/list_rows.h"
#include "common/style/bordered_box.h"
#include "common/dialogs/dialog_parts.h"
#include "common/lists/empty_state_view.h"
#include "common/forms/labelled_checkbox.h"
#include "common/overlay/overlay.h"
#include "common/forms/text_input.h"
#include "common/style/text_label.h"
#include "common/lists/recycled_card_grid.h"
#include "common/style/ui_helpers.h"
#include "products/product_requests.h"
#include "products/product_texts.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {
// The states of the websites that can take products: running and stopped.
const QList<qint64> kPublishableStates{1, 2};
constexpr int kContentWidth = 630;
constexpr int kContentHeight = 470;
constexpr int kInputWidth = 70;
constexpr int kCellWidth = 300;
constexpr int kCellHeight = 130;
constexpr int kCellSpacing = 10;

// An entry that gives no integer is left out, so the result can be shorter than the array. Order
// and duplicates are kept as they came.
QList<qint64> idsOf(const QJsonArray &ids)
{
    QList<qint64> out;
    for (const QJsonValue &value : ids) {
        if (const auto id = JsonRead::integer(value))
            out.append(*id);
    }
    return out;
}
} // namespace

// m_rules is built on *m_websites, so the rows must exist first. Members are initialised in the
// order the header declares them, whatever the order written here, so m_websites has to stay
// declared before m_rules.
PriceRuleDialog::PriceRuleDialog(const QJsonArray &productCheck, const QJsonArray &productUnCheck, qint64 cateId,
                                 qint64 tagId, QWidget *parent)
    : DialogLayer(parent), m_productCheck(idsOf(productCheck)), m_productUnCheck(idsOf(productUnCheck)),
      m_cateId(cateId), m_tagId(tagId), m_websites(new ListRows(SelectionState::DisplayRule::Servers, this)),
      m_rules(*m_websites)
{
    setObjectName(QStringLiteral("priceRuleDialog"));
    QVBoxLayout *column = DialogParts::titledColumn(this, QStringLiteral("批量发布商品"),
                                                    QStringLiteral("priceRuleContent"), kContentWidth,
                                                    kContentHeight);
    // The notice and m_filled share the column with the same stretch. redraw() shows one and hides
    // the other, so the visible one gets the whole room.
    m_empty = new EmptyStateView(QStringLiteral("暂无网站，请先创建或导入网站。"));
    m_empty->setObjectName(QStringLiteral("noWebsitesView"));
    column->addWidget(m_empty, 1);

    m_filled = new QWidget;
    m_filled->setObjectName(QStringLiteral("priceRuleSites"));
    auto *filled = new QVBoxLayout(m_filled);
    filled->setContentsMargins(0, 0, 0, 0);
    filled->setSpacing(10);
    auto *cells = new QWidget;
    auto *cellsLayout = new QVBoxLayout(cells);
    cellsLayout->setContentsMargins(0, 0, 6, 0);
    // The two callbacks split the work: makeCell() builds widgets that know no website, and
    // bindCell() writes one row's values into them. Whatever differs between websites therefore
    // belongs in bindCell(), or a reused card would keep showing the previous one's.
    m_grid = new RecycledCardGrid(
        m_websites, {
                        .metrics = {.maxTileWidth = kCellWidth, .tileHeight = kCellHeight, .spacing = kCellSpacing},
                        .makeCard = [this] { return makeCell(); },
                        .bind = [this](QWidget *cell, int row) { bindCell(cell, row); },
                    });
    m_grid->setObjectName(QStringLiteral("websiteCells"));
    cellsLayout->addWidget(m_grid);
    cellsLayout->addStretch(1);
    QScrollArea *scroll = UiHelpers::verticalScroll(cells);
    scroll->setObjectName(QStringLiteral("websiteScroll"));
    // The scroll area can be handed over only now, since it is built around the widget that
    // already holds the grid.
    m_grid->setScrollArea(scroll);
    filled->addWidget(scroll, 1);
    auto *note = new TextLabel(QStringLiteral("*原价加与原价乘同时设置取价格最高值"));
    note->setObjectName(QStringLiteral("priceRuleNote"));
    note->setStyleSheet(QStringLiteral("font-size: 13px;"));
    note->setColor(Style::text87);
    filled->addWidget(note);
    QPushButton *cancel =
        DialogParts::actionButton(QStringLiteral("取消"), QStringLiteral("plain"), QStringLiteral("cancelButton"));
    connect(cancel, &QPushButton::clicked, this, [this] { finish(); });
    m_submit =
        DialogParts::actionButton(QStringLiteral("提交"), QStringLiteral("primary"), QStringLiteral("submitButton"));
    connect(m_submit, &QPushButton::clicked, this, &PriceRuleDialog::submit);
    filled->addWidget(DialogParts::buttonRow({cancel, m_submit}));
    column->addWidget(m_filled, 1);

    // The rows are still empty here, so the notice stands until the reply comes. load() runs up to
    // its co_await and returns, and the rest of it follows from the event loop.
    redraw();
    load();
}

QCoro::Task<> PriceRuleDialog::load()
{
    // The dialog can be destroyed while the request is under way. The pointer turns null then, and
    // no member may be touched after the co_await until it has been tested.
    QPointer self(this);
    showStatusToast();
    const BackendReply reply = co_await searchPublishableSites(kPublishableStates);
    if (!self)
        co_return;
    if (reply.ok()) {
        // Every listed website has its rule from the start, shown or not.
        m_websites->resetTo(ListRows::recordsOf(reply.records(QStringLiteral("web_list"))));
    } else {
        showErrorToast(reply.msg());
    }
    // Runs after a failure too: the rows were left as they were, so with nothing loaded the notice
    // stays.
    redraw();
    dismissStatusToast();
}

QWidget *PriceRuleDialog::makeCell()
{
    // Every action goes to the website the cell shows when it is taken.
    auto *content = new QWidget;
    auto *card = new BorderedBox(content, 0.5);
    card->setObjectName(QStringLiteral("websiteCell"));
    QPointer<QWidget> shown(card);
    // Looks the id up at the moment of the action instead of keeping one, because the grid moves a
    // card from website to website. Once the card is gone the guarded pointer is null and the id
    // is 0.
    const auto idNow = [this, shown] { return shown ? m_grid->keyOf(shown) : qint64(0); };
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(12, 10, 12, 10);
    column->setSpacing(0);

    auto *top = new QHBoxLayout;
    top->setSpacing(5);
    auto *box = new LabelledCheckbox({
        .onChange = [this, idNow](bool value) { m_rules.setChecked(idNow(), value); },
        // Typing into an input sets the rule's check whatever the box showed before: the box
        // always shows the rule.
        .followsEveryUpdate = true,
    });
    box->setObjectName(QStringLiteral("websiteBox"));
    top->addWidget(box, 0, Qt::AlignTop);
    auto *names = new QVBoxLayout;
    names->setSpacing(2);
    TextLabel *title = UiHelpers::boldText(QString());
    title->setObjectName(QStringLiteral("websiteTitle"));
    names->addWidget(title);
    TextLabel *domain = UiHelpers::smallWrapText(QString(), {}, 1);
    domain->setObjectName(QStringLiteral("websiteDomain"));
    names->addWidget(domain);
    top->addLayout(names, 1);
    column->addLayout(top);
    column->addStretch(1);

    // Builds the line of one input, and diff chooses whether typing goes to typeDiff() or
    // typeRate(). The helper itself captures by reference, which holds only while makeCell() runs;
    // the inner handler outlives that call and so copies idNow and diff.
    const auto priceRow = [&](const QString &label, const QString &hint, const QString &name, bool diff) {
        auto *row = new QHBoxLayout;
        row->setSpacing(4);
        row->addStretch(1);
        TextLabel *text = UiHelpers::plainText(label, {}, 1, Style::text87);
        text->setTextRole(QStringLiteral("small"));
        row->addWidget(text);
        auto *input = new TextInput({
            .hint = hint,
            .onChange =
                [this, idNow, diff](const QString &typed) {
                    if (diff)
                        m_rules.typeDiff(idNow(), typed);
                    else
                        m_rules.typeRate(idNow(), typed);
                },
            // A rebound cell shows the text typed for its new website.
            .keepText = false,
            .fontSize = 12,
            .padding = QMargins(6, 4, 6, 4),
        });
        input->setObjectName(name);
        input->setFixedWidth(kInputWidth);
        // QLineEdit does not take ownership of a validator, so the input is made its parent and
        // frees it. Typing that cannot lead to a match of the pattern is refused before it reaches
        // onChange.
        input->lineEdit()->setValidator(new QRegularExpressionValidator(PriceRules::inputPattern(), input));
        row->addWidget(input);
        return row;
    };
    column->addLayout(priceRow(QStringLiteral("原价加："), QStringLiteral("1或-1"), QStringLiteral("diffInput"), true));
    column->addSpacing(10);
    column->addLayout(
        priceRow(QStringLiteral("原价乘："), QStringLiteral("1.2或0.8"), QStringLiteral("rateInput"), false));
    return card;
}

// The children are found by the object names given in makeCell(). The names must be changed in
// both places together, since findChild() returns null for one it does not find.
void PriceRuleDialog::bindCell(QWidget *cell, int row)
{
    const QJsonObject &website = m_websites->at(row);
    const qint64 id = m_websites->keyAt(row);
    cell->findChild<TextLabel *>(QStringLiteral("websiteTitle"))
        ->setText(JsonRead::text(website.value(QStringLiteral("title"))));
    cell->findChild<TextLabel *>(QStringLiteral("websiteDomain"))->setText(ProductTexts::mainDomain(website));
    // A website for which m_rules holds no rule gets a default one carrying only its id, so the
    // box always has a value to show.
    const PriceRules::Rule rule = m_rules.rule(id).value_or(PriceRules::Rule{.siteId = id});
    cell->findChild<LabelledCheckbox *>(QStringLiteral("websiteBox"))->setValue(rule.check);
    // The inputs show what was typed (empty until then, with their hints).
    cell->findChild<TextInput *>(QStringLiteral("diffInput"))
        ->setInitialText(m_websites->draft(id, PriceRules::diffDraft).toString());
    cell->findChild<TextInput *>(QStringLiteral("rateInput"))
        ->setInitialText(m_websites->draft(id, PriceRules::rateDraft).toString());
}

// Must be called after each change of the rows, as nothing here makes the two views follow
// m_websites by themselves.
void PriceRuleDialog::redraw()
{
    const bool none = m_websites->isEmpty();
    m_empty->setVisible(none);
    m_filled->setVisible(!none);
}

QCoro::Task<> PriceRuleDialog::submit()
{
    QPointer self(this);
    // A second press while the task is being added would publish twice.
    if (m_submitting)
        co_return;
    // Both lists are read before the co_await, so the request carries the rules as they stood at
    // the press, whatever is typed while it runs.
    const QList<qint64> webs = m_rules.webList();
    const QStringList prices = m_rules.priceList();
    if (prices.isEmpty()) {
        showErrorToast(QStringLiteral("请选择网站"));
        co_return;
    }
    // Set only after the check for an empty selection: that early return would otherwise leave the
    // flag on and block every later press.
    m_submitting = true;
    ProductTaskOptions options{.priceList = prices,
                               .productCheck = m_productCheck,
                               .productUnCheck = m_productUnCheck,
                               .productCate = m_cateId,
                               .productTag = m_tagId};
    const BackendReply reply = co_await addProductTask(QStringLiteral("publish"), webs, std::move(options));
    // Told even when the dialog was closed meanwhile: the task was added or not.
    if (reply.ok())
        showSuccessToast(QStringLiteral("已成功加入发布任务"));
    else
        showErrorToast(reply.msg());
    if (!self)
        co_return;
    // After a refusal the dialog stays open with its rules untouched, and clearing the flag lets
    // the user press again. It comes after the test of self because it writes to a member.
    m_submitting = false;
    if (reply.ok())
        finish();
}
