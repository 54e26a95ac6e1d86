/*
 * Lists code entries as tiles and opens their detail pages, with texts, request, key and routes
 * taken from CodeTilesPageOptions. load() fetches the records for a keyword into m_records and
 * redraw() turns these into tiles; the first load has an empty keyword, later ones come from
 * search(). A tile hands its key to open(), which removes the entry when the detail page reports a
 * deletion. After a visit to the page for a new entry, this page replaces itself instead of
 * updating m_records.
 */
#include "codes/ui/code_tiles_page.h"

#include "base/json_read.h"
#include "codes/ui/ad_codes_icons.h"
#include "common/style/bordered_box.h"
#include "common/lists/card_list_body.h"
#include "common/lists/empty_state_view.h"
#include "common/forms/header_search.h"
#include "common/pictures/icons.h"
#include "common/navigation/navigation.h"
#include "common/overlay/overlay.h"
#include "common/style/tap_area.h"
#include "common/style/text_label.h"
#include "common/style/ui_helpers.h"
#include "frame/page_frame.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

// The options are moved into m_options, so the body reads that member and not the emptied
// parameter.
CodeTilesPage::CodeTilesPage(CodeTilesPageOptions options, QWidget *parent)
    : QWidget(parent), m_options(std::move(options))
{
    setObjectName(m_options.name);
    m_search = new HeaderSearch({
        .hint = QStringLiteral("搜索网站域名、标题..."),
        .width = 270,
        .onChange = [this](const QString &text) { m_keyword = text; },
        .onSearch = [this] { search(); },
    });
    auto *add = new QPushButton(commonIcon(QStringLiteral("add"), Qt::white), QStringLiteral("新增"));
    add->setObjectName(QStringLiteral("addButton"));
    add->setToolTip(m_options.addTooltip);
    add->setCursor(Qt::PointingHandCursor);
    connect(add, &QPushButton::clicked, this, [this] { addNew(); });
    auto *gap = headerGap(40);

    // At the full width of 300 and a ratio of 3 a tile is 100 high.
    m_body = new CardListBody(new EmptyStateView(m_options.emptyText),
                              {.maxTileWidth = 300, .aspectRatio = 3, .spacing = 15},
                              {.body = QStringLiteral("codeTilesBody"),
                               .empty = QStringLiteral("codeTilesEmpty"),
                               .list = QStringLiteral("codeTileList"),
                               .cards = QStringLiteral("codeTileCards"),
                               .grid = QStringLiteral("codeTileGrid")});
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new PageFrame(m_body, PageFrameOptions{
                                              .title = m_options.title,
                                              .actions = {m_search, gap, add},
                                              .bodyPadding = QMargins(15, 10, 15, 15),
                                          }));
    redraw();
    load(QString());
}

CodeTilesPage::~CodeTilesPage() = default;

TileGrid *CodeTilesPage::grid() const
{
    return m_body->grid();
}

// A record without the key yields 0.
qint64 CodeTilesPage::keyOf(const QJsonValue &record) const
{
    return JsonRead::integer(JsonRead::object(record).value(m_options.key), 0);
}

// The keyword is a copy, so typing on during the request does not alter it. Without a result
// m_records is left untouched.
QCoro::Task<> CodeTilesPage::load(QString keyword)
{
    QPointer self(this);
    QCoro::Task<BackendReply> request = m_options.search(keyword);
    const std::optional<QJsonArray> records =
        co_await CardListBody::loadRecords(this, std::move(request), m_options.listKey);
    if (!self || !records)
        co_return;
    m_records = *records;
    redraw();
}

// An empty box gets a hint and no request, so the unfiltered list is not fetched again from here.
QCoro::Task<> CodeTilesPage::search()
{
    if (m_keyword.isEmpty()) {
        showInfoToast(QStringLiteral("请输入网站域名或标题"));
        co_return;
    }
    co_await load(m_keyword);
}

QCoro::Task<> CodeTilesPage::open(qint64 key)
{
    QPointer self(this);
    const QJsonObject arguments{{m_options.detailKey, key}};
    const QJsonValue result = co_await openRoute(m_options.detailRoute, arguments);
    // The presence of is_delete decides, not its value; a plain close leaves the list alone.
    if (!self || !result.isObject() || !result.toObject().contains(QStringLiteral("is_delete")))
        co_return;
    // Goes backwards because a removal shifts the later indexes, which have been visited by then.
    // Matching by key still works if the records were replaced while the detail page was open.
    for (qsizetype i = m_records.size() - 1; i >= 0; --i) {
        if (keyOf(m_records.at(i)) == key)
            m_records.removeAt(i);
    }
    redraw();
}

QCoro::Task<> CodeTilesPage::addNew()
{
    QPointer self(this);
    co_await openRoute(m_options.detailRoute);
    // The route is replaced just while this page is the current screen, so that another page in
    // front by now is not swapped out.
    if (!self || currentScreen() != this)
        co_return;
    replaceRoute(m_options.ownRoute);
}

QWidget *CodeTilesPage::makeTile(const QJsonObject &record)
{
    const qint64 key = keyOf(record);
    auto *tap = new TapArea([this, key] { open(key); });
    tap->setObjectName(QStringLiteral("codeTileTap"));
    auto *row = new QHBoxLayout(tap);
    row->setContentsMargins(15, 5, 10, 5);
    row->setSpacing(6);
    // Entries keyed by id are captioned with their name; with another key, such as gid, the number
    // itself is the caption.
    const QString text = m_options.key == QStringLiteral("id") ? JsonRead::text(record.value(QStringLiteral("name")))
                                                               : QString::number(key);
    TextLabel *name = UiHelpers::boldText(text);
    name->setObjectName(QStringLiteral("codeTileName"));
    row->addWidget(name, 1, Qt::AlignVCenter);
    auto *arrow = new QLabel;
    arrow->setPixmap(adCodesIcon(QStringLiteral("arrow_forward")).pixmap(20, 20));
    row->addWidget(arrow, 0, Qt::AlignVCenter);
    auto *tile = new BorderedBox(tap, 1);
    tile->setObjectName(QStringLiteral("codeTile"));
    tile->setProperty("entryKey", key);
    return tile;
}

void CodeTilesPage::redraw()
{
    QList<QWidget *> tiles;
    for (const QJsonValue &record : std::as_const(m_records))
        tiles.append(makeTile(record.toObject()));
    m_body->setCards(tiles);
}
