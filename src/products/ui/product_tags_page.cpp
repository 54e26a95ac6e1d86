/*
 * Lists the product tags as chips, each of which opens the product page filtered by its tag. The
 * constructor builds the view, draws it empty and starts open(), which makes one request, stores
 * the tags in m_tags and draws again. redraw() derives everything visible from m_tags.
 */
#include "products/ui/product_tags_page.h"

#include "base/json_read.h"
#include "common/lists/empty_state_view.h"
#include "common/style/flow_layout.h"
#include "common/navigation/navigation.h"
#include "common/overlay/overlay.h"
#include "common/style/style.h"
#include "common/style/ui_helpers.h"
#include "frame/page_frame.h"
#include "products/product_requests.h"
#include "products/ui/product_chip.h"
#include "products/ui/product_icons.h"

#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

ProductTagsPage::ProductTagsPage(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("productTagsPage"));
    auto *body = new QWidget;
    auto *layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    m_empty = new EmptyStateView(QStringLiteral("暂无标签"));
    m_empty->setObjectName(QStringLiteral("tagsEmpty"));
    layout->addWidget(m_empty);
    auto *chips = new QWidget;
    chips->setObjectName(QStringLiteral("tagChips"));
    auto *chipsColumn = new QVBoxLayout(chips);
    chipsColumn->setContentsMargins(0, 10, 6, 15);
    auto *flowHolder = new QWidget;
    m_flow = new FlowLayout(flowHolder, 8, 15);
    m_flow->setContentsMargins(0, 0, 0, 0);
    chipsColumn->addWidget(flowHolder);
    chipsColumn->addStretch(1);
    m_scroll = UiHelpers::verticalScroll(chips);
    m_scroll->setObjectName(QStringLiteral("tagScroll"));
    layout->addWidget(m_scroll, 1);

    auto *page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->addWidget(new PageFrame(body, PageFrameOptions{.title = QStringLiteral("商品标签"),
                                                         .bodyPadding = QMargins(15, 0, 15, 15)}));
    // m_tags is still empty here, so the empty view shows until the reply arrives.
    redraw();
    open();
}

// After a failure m_tags is left alone, so the empty view stays below the error message. The guard
// covers a page closed during the request.
QCoro::Task<> ProductTagsPage::open()
{
    QPointer self(this);
    showStatusToast();
    const BackendReply reply = co_await searchProductTags();
    if (!self)
        co_return;
    if (reply.ok()) {
        m_tags = reply.records(QStringLiteral("tag_list"));
        dismissStatusToast();
    } else {
        showErrorToast(reply.msg());
    }
    redraw();
}

void ProductTagsPage::redraw()
{
    const bool none = m_tags.isEmpty();
    m_empty->setVisible(none);
    m_scroll->setVisible(!none);
    // The chips are built anew on each call; without clearing first, a second call would add the
    // same tags again.
    m_flow->clear();
    for (const QJsonValue &value : std::as_const(m_tags)) {
        const QJsonObject tag = value.toObject();
        const QString name = JsonRead::text(tag.value(QStringLiteral("name")));
        const qint64 id = JsonRead::integer(tag.value(QStringLiteral("id")), 0);
        // The chip outlives this loop pass, so its handler holds copies of name and id. A tag "A"
        // with id 12 opens "/product" with the title "标签：A" and tag_id 12.
        m_flow->addWidget(new ProductChip(
            name,
            [name, id] {
                openRoute(QStringLiteral("/product"), QJsonObject{{QStringLiteral("title"), QString(QStringLiteral("标签：") + name)},
                                                                  {QStringLiteral("tag_id"), id}});
            },
            productIcon(QStringLiteral("tag"), Style::indigoAccent)));
    }
}
