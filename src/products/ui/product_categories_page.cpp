/*
 * Shows a tree of two levels from two pieces of state: m_top, the list of cards, and m_expanded,
 * the children of each open card by key. open() loads the top level and toggle() a card's
 * children, both through loadLevel(), which lets one request run at a time by means of m_busy.
 * Each change of state is followed by redraw(), which throws the cards away and builds them anew
 * with makeCard(). The widgets are thus only a picture of the state and are not edited in place.
 */
#include "products/ui/product_categories_page.h"

#include "base/json_read.h"
#include "common/style/bordered_box.h"
#include "common/lists/empty_state_view.h"
#include "common/style/flow_layout.h"
#include "common/pictures/icons.h"
#include "common/navigation/navigation.h"
#include "common/overlay/overlay.h"
#include "common/style/tap_area.h"
#include "common/style/text_label.h"
#include "common/style/ui_helpers.h"
#include "frame/page_frame.h"
#include "products/product_requests.h"
#include "products/product_texts.h"
#include "products/ui/product_chip.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {
const QColor kArrowGrey{0xBD, 0xBD, 0xBD};

QString keyOf(const QJsonObject &category)
{
    return JsonRead::text(category.value(QStringLiteral("uni_key")));
}
} // namespace

ProductCategoriesPage::ProductCategoriesPage(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("productCategoriesPage"));
    auto *body = new QWidget;
    auto *layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    m_empty = new EmptyStateView(QStringLiteral("暂无分类"));
    m_empty->setObjectName(QStringLiteral("categoriesEmpty"));
    layout->addWidget(m_empty);
    auto *cards = new QWidget;
    cards->setObjectName(QStringLiteral("categoryCards"));
    m_cards = new QVBoxLayout(cards);
    m_cards->setContentsMargins(0, 0, 6, 15);
    m_cards->setSpacing(10);
    // The stretch keeps the cards at the top and must stay the last item, as redraw() clears and
    // inserts in front of it.
    m_cards->addStretch(1);
    m_scroll = UiHelpers::verticalScroll(cards);
    m_scroll->setObjectName(QStringLiteral("categoryScroll"));
    layout->addWidget(m_scroll, 1);

    auto *page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->addWidget(new PageFrame(body, PageFrameOptions{.title = QStringLiteral("商品分类"),
                                                         .bodyPadding = QMargins(15, 10, 15, 15)}));
    redraw();
    open();
}

QCoro::Task<> ProductCategoriesPage::open()
{
    QPointer self(this);
    showStatusToast();
    co_await loadLevel(QString());
    if (!self)
        co_return;
    dismissStatusToast();
}

// An empty key asks for the top level, any other for the children of that category. The key is
// taken by value because a coroutine keeps using it after the caller has moved on. While another
// request runs, the call returns a reply with code 0 at once, sending nothing and changing
// nothing.
QCoro::Task<BackendReply> ProductCategoriesPage::loadLevel(QString parentKey)
{
    QPointer self(this);
    if (m_busy)
        co_return BackendReply(QJsonObject{{QStringLiteral("code"), 0}});
    m_busy = true;
    BackendReply reply = co_await searchProductCategories(parentKey);
    if (!self)
        co_return reply;
    // Cleared before the reply is judged, so a failed request does not block the next one.
    m_busy = false;
    if (!reply.ok()) {
        showErrorToast(reply.msg());
        co_return reply;
    }
    const QJsonArray list = reply.records(QStringLiteral("cate_list"));
    // A category without children is stored with an empty list. Its key is then present all the
    // same, so the card counts as expanded and the next tap collapses it.
    if (parentKey.isEmpty())
        m_top = list;
    else
        m_expanded.insert(parentKey, list);
    redraw();
    co_return reply;
}

QCoro::Task<> ProductCategoriesPage::toggle(QString key)
{
    QPointer self(this);
    // Collapsing needs no request and is handled before the busy check, so it works while another
    // card is loading.
    if (m_expanded.contains(key)) {
        m_expanded.remove(key);
        redraw();
        co_return;
    }
    // An empty key has to stop here, since loadLevel() would take it for the top level and reload
    // that instead of opening the card.
    if (m_busy || key.isEmpty())
        co_return;
    showStatusToast();
    const BackendReply reply = co_await loadLevel(key);
    if (!self)
        co_return;
    if (reply.ok())
        dismissStatusToast();
}

QWidget *ProductCategoriesPage::makeCard(const QJsonObject &category)
{
    const QString key = keyOf(category);
    const bool expanded = m_expanded.contains(key);
    // The card keeps its key, not its place in the list, so the tap still means the same category
    // after other cards have changed.
    auto *tap = new TapArea([this, key] { toggle(key); });
    tap->setObjectName(QStringLiteral("categoryCardTap"));
    auto *column = new QVBoxLayout(tap);
    column->setContentsMargins(15, 12, 15, 12);
    column->setSpacing(0);
    auto *top = new QHBoxLayout;
    TextLabel *name = UiHelpers::boldText(JsonRead::text(category.value(QStringLiteral("name"))));
    name->setObjectName(QStringLiteral("categoryName"));
    top->addWidget(name, 1);
    auto *arrow = new QLabel;
    arrow->setObjectName(expanded ? QStringLiteral("arrowExpanded") : QStringLiteral("arrowCollapsed"));
    arrow->setPixmap(commonIcon(expanded ? QStringLiteral("arrow_up") : QStringLiteral("arrow_down"), kArrowGrey)
                         .pixmap(18, 18));
    top->addWidget(arrow);
    column->addLayout(top);
    if (expanded) {
        column->addSpacing(15);
        auto *chips = new QWidget;
        chips->setObjectName(QStringLiteral("subCategoryChips"));
        auto *flow = new FlowLayout(chips, 8, 4);
        flow->setContentsMargins(0, 0, 0, 0);
        for (const QJsonValue &value : m_expanded.value(key)) {
            const QJsonObject child = value.toObject();
            const QString childName = JsonRead::text(child.value(QStringLiteral("name")));
            const qint64 id = JsonRead::integer(child.value(QStringLiteral("id")), 0);
            // The handler holds copies of the name and id and no pointer to the page, so it does
            // not depend on the page or on m_expanded still being as they were.
            flow->addWidget(new ProductChip(
                ProductTexts::categoryLabel(child),
                [childName, id] {
                    openRoute(QStringLiteral("/product"),
                              QJsonObject{{QStringLiteral("title"), QString(QStringLiteral("分类：") + childName)},
                                          {QStringLiteral("cate_id"), id}});
                },
                commonIcon(QStringLiteral("folder"))));
        }
        column->addWidget(chips);
    }
    auto *card = new BorderedBox(tap, 0.5);
    card->setObjectName(QStringLiteral("categoryCard"));
    card->setProperty("uniKey", key);
    return card;
}

void ProductCategoriesPage::redraw()
{
    const bool none = m_top.isEmpty();
    m_empty->setVisible(none);
    m_scroll->setVisible(!none);
    // Stops at one item, the closing stretch. With three cards the count is 4, and three rounds
    // bring it to 1.
    while (m_cards->count() > 1) {
        QLayoutItem *item = m_cards->takeAt(0);
        if (QWidget *widget = item->widget()) {
            widget->hide();
            // A tap that collapses a card gets here from that card's own handler, so deleting it
            // at once would destroy the widget still running the tap. It is hidden now and deleted
            // from the event loop.
            widget->deleteLater();
        }
        // takeAt() passes the layout item to the caller, and deleting the item does not delete its
        // widget.
        delete item;
    }
    int at = 0;
    // Inserting at a rising index keeps the order of the list and leaves the stretch last.
    for (const QJsonValue &category : std::as_const(m_top))
        m_cards->insertWidget(at++, makeCard(category.toObject()));
}
