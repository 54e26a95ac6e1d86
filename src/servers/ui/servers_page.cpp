/*
 * Lists the user's servers as cards and runs the actions started from them. m_servers is the
 * source of what is shown: a search replaces it, dialogs and deletions change single rows, and
 * redraw() then brings the count, the cards and the ticks in line with it. Code that changes
 * m_servers or m_selection therefore has to call redraw() afterwards. The actions are coroutines:
 * after a wait they check that the page still exists before touching it, and find rows again by id
 * because positions may have shifted. updateLiveCards() settles separately which cards keep a live
 * load.
 */
#include "servers/ui/servers_page.h"

#include "common/forms/header_search.h"
#include "common/pictures/icons.h"
#include "frame/page_frame.h"
#include "base/json_read.h"
#include "common/navigation/navigation.h"
#include "common/dialogs/common_actions.h"
#include "common/dialogs/dialog_launcher.h"
#include "common/lists/empty_state_view.h"
#include "common/forms/labelled_checkbox.h"
#include "common/overlay/overlay.h"
#include "common/style/tap_area.h"
#include "common/style/text_label.h"
#include "common/style/ui_helpers.h"
#include "servers/host_protection_form.h"
#include "servers/host_requests.h"
#include "servers/panel_readiness.h"
#include "servers/ui/host_protection_dialog.h"
#include "common/lists/card_list_body.h"
#include "servers/ui/server_card.h"
#include "servers/ui/servers_icons.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// 0 is the fallback for a record without an id.
qint64 idOf(const QJsonValue &record)
{
    return JsonRead::integer(JsonRead::object(record).value(QStringLiteral("id")), 0);
}

QLabel *iconLabel(const QIcon &icon, int size = 20)
{
    auto *label = new QLabel;
    label->setPixmap(icon.pixmap(size, size));
    label->setFixedSize(size, size);
    return label;
}
} // namespace

ServersPage::ServersPage(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("serversPage"));

    // Header: search field, search button, key pairs, add.
    m_search = new HeaderSearch({
        .hint = QStringLiteral("搜索服务器IP、别名..."),
        .width = 220,
        .onChange = [this](const QString &text) { m_keyword = text; },
        .onSearch = [this] { search(); },
    });
    TextLabel *keysText = UiHelpers::plainText(QStringLiteral("密钥"), {}, 1, Style::indigo);
    TapArea *keys = UiHelpers::labelledTapRow(
        iconLabel(serversIcon(QStringLiteral("key"), Style::indigo)), [] { openRoute(QStringLiteral("/site/rsa")); },
        keysText, QMargins(6, 4, 6, 4), QStringLiteral("RSA密钥"), 4);
    keys->setObjectName(QStringLiteral("keyPairsLink"));
    auto *add = new QPushButton(commonIcon(QStringLiteral("add"), Qt::white), QStringLiteral("新增"));
    add->setObjectName(QStringLiteral("addButton"));
    add->setToolTip(QStringLiteral("添加服务器"));
    add->setCursor(Qt::PointingHandCursor);
    connect(add, &QPushButton::clicked, this, &ServersPage::addServer);

    // Body: the empty state, or the count and the cards.
    auto *body = new QWidget;
    body->setObjectName(QStringLiteral("serversBody"));
    auto *bodyLayout = new QVBoxLayout(body);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    bodyLayout->setSpacing(0);
    m_empty = new EmptyStateView(QStringLiteral("您还没有添加服务器"),
                                 QStringLiteral("请点击右上角的\"+\"，添加服务器！"));
    m_empty->setObjectName(QStringLiteral("serversEmpty"));
    bodyLayout->addWidget(m_empty);

    m_listArea = new QWidget;
    auto *listLayout = new QVBoxLayout(m_listArea);
    listLayout->setContentsMargins(0, 0, 0, 0);
    listLayout->setSpacing(8);
    m_count = UiHelpers::smallWrapText(QString());
    m_count->setObjectName(QStringLiteral("serverCount"));
    listLayout->addWidget(m_count);
    m_list = new QScrollArea;
    m_list->setObjectName(QStringLiteral("serverList"));
    m_list->setWidgetResizable(true);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *cardsHolder = new QWidget;
    cardsHolder->setObjectName(QStringLiteral("serverCards"));
    m_cardsLayout = new QVBoxLayout(cardsHolder);
    m_cardsLayout->setContentsMargins(0, 0, 6, 0);
    m_cardsLayout->setSpacing(12);
    // The stretch stays the last item: redraw() inserts cards in front of it, so a short list sits
    // at the top.
    m_cardsLayout->addStretch(1);
    m_list->setWidget(cardsHolder);
    // The viewport's filter sees wheel, resize and show events; the holder's sees the content
    // change height, which moves cards without any scrolling.
    m_list->viewport()->installEventFilter(this);
    cardsHolder->installEventFilter(this);
    // A single shot of 0 ms merges several start() calls into one check, run once control is back
    // in the event loop.
    m_liveCheck.setSingleShot(true);
    m_liveCheck.setInterval(0);
    connect(&m_liveCheck, &QTimer::timeout, this, &ServersPage::updateLiveCards);
    connect(m_list->verticalScrollBar(), &QScrollBar::valueChanged, this, &ServersPage::updateLiveCards);
    listLayout->addWidget(m_list, 1);
    bodyLayout->addWidget(m_listArea, 1);

    // Footer: select all and the bulk delete.
    auto *footer = new QWidget;
    footer->setObjectName(QStringLiteral("serversFooter"));
    auto *footerLayout = new QHBoxLayout(footer);
    footerLayout->setContentsMargins(15, 8, 15, 8);
    footerLayout->setSpacing(20);
    TextLabel *allText = UiHelpers::plainText(QStringLiteral("全选"), {}, 1, Style::text87);
    // The box is driven both ways: a click goes through changeSelectAll(), and redraw() sets it
    // from the selection.
    m_selectAll = new LabelledCheckbox({
        .label = allText,
        .onChangeAsync = [this](bool on) { return changeSelectAll(on); },
    });
    m_selectAll->setObjectName(QStringLiteral("selectAllBox"));
    footerLayout->addWidget(m_selectAll);
    TextLabel *deleteText = UiHelpers::plainText(QStringLiteral("删除"), {}, 1, Style::redAccent);
    TapArea *bulkDelete = UiHelpers::labelledTapRow(
        deleteText, [this] { deleteSelected(); }, iconLabel(commonIcon(QStringLiteral("delete"), Style::redAccent), 18),
        QMargins(6, 4, 6, 4), QString(), 4);
    bulkDelete->setObjectName(QStringLiteral("bulkDeleteButton"));
    footerLayout->addWidget(bulkDelete);
    footerLayout->addStretch(1);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new PageFrame(body, PageFrameOptions{
                                              .title = QStringLiteral("服务器"),
                                              .actions = {m_search, keys, add},
                                              .bottomBar = footer,
                                              .bodyPadding = QMargins(15, 10, 15, 55),
                                          }));
    // Draws the page for the still empty list first; load() then goes on by itself, as a QCoro
    // task keeps running when its handle is dropped.
    redraw();
    load();
}

ServersPage::~ServersPage() = default;

// An unknown id gives a null pointer, and so does a card that has been destroyed, because the hash
// holds QPointers.
ServerCard *ServersPage::card(qint64 hostId) const
{
    return m_cards.value(hostId).data();
}

// Walks m_servers rather than m_cards, since a hash has no order of its own.
QList<ServerCard *> ServersPage::cards() const
{
    QList<ServerCard *> result;
    for (const QJsonValue &record : m_servers) {
        if (ServerCard *shown = card(idOf(record)))
            result.append(shown);
    }
    return result;
}

bool ServersPage::eventFilter(QObject *watched, QEvent *event)
{
    // The log of a load card scrolls by itself; the list stays put while the pointer is over it.
    if (watched == m_list->viewport()) {
        // Returning true ends the event here. This filter was installed after the scroll area's
        // own, so it runs first and the area never gets the wheel.
        if (event->type() == QEvent::Wheel && !m_listScrolling)
            return true;
        if (event->type() == QEvent::Resize || event->type() == QEvent::Show)
            m_liveCheck.start();
    } else if (watched == m_list->widget() && event->type() == QEvent::Resize) {
        m_liveCheck.start();
    }
    return QWidget::eventFilter(watched, event);
}

QCoro::Task<> ServersPage::load()
{
    QPointer self(this);
    QCoro::Task<BackendReply> request = searchHosts();
    co_await showSearch(std::move(request));
}

// Works on the keyword stored at the last text change. An empty one sends no request and leaves
// the current list in place.
QCoro::Task<> ServersPage::search()
{
    QPointer self(this);
    if (m_keyword.isEmpty()) {
        showInfoToast(QStringLiteral("请输入服务器IP或别名"));
        co_return;
    }
    QCoro::Task<BackendReply> request = searchHosts(m_keyword);
    co_await showSearch(std::move(request));
}

// Common end of load() and search(). No result leaves the old list standing. The selection is not
// touched here; deleteSelected() therefore matches it against the rows listed at that time.
QCoro::Task<> ServersPage::showSearch(QCoro::Task<BackendReply> request)
{
    QPointer self(this);
    const QString listKey = QStringLiteral("host_list");
    const std::optional<QJsonArray> servers = co_await CardListBody::loadRecords(this, std::move(request), listKey);
    if (!self || !servers)
        co_return;
    m_servers = *servers;
    redraw();
}

QCoro::Task<> ServersPage::addServer()
{
    QPointer self(this);
    const std::optional<QJsonObject> saved = co_await DialogLauncher::openServerDialog();
    // No value or an empty record means there is nothing to show, so the list stays as it is.
    if (!self || !saved || saved->isEmpty())
        co_return;
    m_servers.prepend(*saved);
    redraw();
}

QCoro::Task<> ServersPage::editServer(qint64 hostId)
{
    QPointer self(this);
    // row() returns a copy, which stays valid while the dialog is open even if the list is
    // replaced meanwhile.
    const QJsonObject record = row(hostId);
    if (record.isEmpty())
        co_return;
    const std::optional<QJsonObject> saved = co_await DialogLauncher::openServerDialog(record);
    if (!self || !saved || saved->isEmpty())
        co_return;
    // Looks the row up again by the id the edit began with; if a search has dropped that server,
    // nothing is replaced.
    replaceRow(hostId, *saved);
    redraw();
}

QCoro::Task<> ServersPage::deleteServer(qint64 hostId)
{
    QPointer self(this);
    // A single deletion does not start while a bulk one is working through its list.
    if (m_bulkDeleting)
        co_return;
    const QJsonObject record = row(hostId);
    if (record.isEmpty())
        co_return;
    const QString subject = QStringLiteral("服务器") + ServerCard::titleOf(record) + QStringLiteral("及网站");
    const bool confirmed = co_await confirmPermanentDelete(this, subject);
    if (!self || !confirmed)
        co_return;
    const BackendReply reply = co_await deleteHost(hostId);
    if (!self)
        co_return;
    if (!reply.ok()) {
        showErrorToast(reply.msg());
        co_return;
    }
    // The row goes only after the back-end has agreed, so a refused deletion leaves the card where
    // it was.
    removeRow(hostId);
    redraw();
}

QCoro::Task<> ServersPage::deleteSelected()
{
    QPointer self(this);
    if (m_bulkDeleting)
        co_return;
    if (m_selection.isEmpty()) {
        showInfoToast(QStringLiteral("请勾选需要删除的服务器"));
        co_return;
    }
    const bool confirmed = co_await confirmPermanentDelete(this, QStringLiteral("所选服务器及网站"));
    // The flag is tested again because it is set only after confirmation: a second call could have
    // passed the first test while this question was open.
    if (!self || !confirmed || m_bulkDeleting)
        co_return;
    // The servers chosen when the user confirmed, in list order; a server added meanwhile is
    // not among them.
    QList<qint64> chosen;
    for (const QJsonValue &record : std::as_const(m_servers)) {
        if (m_selection.includes(idOf(record)))
            chosen.append(idOf(record));
    }
    // Set before the first request and held across all the waits below, so that no other bulk
    // deletion starts in between.
    m_bulkDeleting = true;
    for (const qint64 hostId : std::as_const(chosen)) {
        // The list may have been replaced during the previous request; a server no longer in it is
        // skipped.
        if (indexOf(hostId) < 0)
            continue;
        const BackendReply reply = co_await deleteHost(hostId);
        if (!self)
            co_return;
        if (!reply.ok()) {
            showErrorToast(reply.msg());
            // The first refusal ends the run, and what was deleted before stays deleted. With
            // servers 3, 5 and 8 chosen and 5 refused, 3 is gone while 5 and 8 remain.
            break;
        }
        removeRow(hostId);
        redraw();
    }
    // Reached after a full run and after the break alike. The early return above skips it because
    // the page, and the flag with it, no longer exists.
    m_bulkDeleting = false;
}

// Shared first step of openPanel() and protect(). It yields the record from the readiness check,
// which may be newer than the row, and does not write it back to m_servers.
QCoro::Task<std::optional<QJsonObject>> ServersPage::readyRecord(qint64 hostId)
{
    QPointer self(this);
    const QJsonObject record = row(hostId);
    if (record.isEmpty())
        co_return std::nullopt;
    // The waiting toast is shown only for a panel still marked as installing. The same flag
    // decides below whether there is a toast to dismiss.
    const bool fetches = isPanelInstalling(record);
    if (fetches)
        showStatusToastFor(this);
    const PanelReadiness readiness = co_await checkPanelReadiness(record);
    if (!self)
        co_return std::nullopt;
    switch (readiness.state) {
    case PanelReadiness::State::Ready:
        if (fetches)
            dismissStatusToast();
        co_return readiness.host;
    case PanelReadiness::State::Installing:
        showInfoToast(readiness.message);
        break;
    case PanelReadiness::State::Failed:
        showErrorToast(readiness.message);
        break;
    }
    co_return std::nullopt;
}

QCoro::Task<> ServersPage::openPanel(qint64 hostId)
{
    QPointer self(this);
    const std::optional<QJsonObject> record = co_await readyRecord(hostId);
    // The check can take a while, so the dialog opens only if this screen is still open by then.
    if (!self || !record || !isScreenOpen(this))
        co_return;
    // Prefers the id in the checked record and falls back to the card's id.
    const qint64 id = JsonRead::integer(record->value(QStringLiteral("id")), hostId);
    co_await DialogLauncher::openPanelAccountDialog(id);
}

QCoro::Task<> ServersPage::protect(qint64 hostId)
{
    QPointer self(this);
    const std::optional<QJsonObject> record = co_await readyRecord(hostId);
    if (!self || !record)
        co_return;
    // The dialog works on a copy; what it set becomes the row's config.fail2Ban.
    QPointer<ServersPage> page(this);
    // Holds a guarded pointer and the id instead of the row, because the callback may run after
    // the list has changed or the page has gone.
    std::function<void(const QJsonObject &)> onSet = [page, hostId](const QJsonObject &protection) {
        if (!page)
            return;
        // Starts from the row as it is now, not from the record the dialog was given, so an edit
        // made in the meantime is not overwritten.
        const QJsonObject current = page->row(hostId);
        if (current.isEmpty())
            return;
        page->replaceRow(hostId, HostProtectionForm::appliedTo(current, protection));
        page->redraw();
    };
    const QJsonObject host = *record;
    co_await setHostProtection(this, host, std::move(onSet));
}

// The result tells the checkbox whether the change was taken: with no servers it is false and the
// selection stays as it was.
QCoro::Task<bool> ServersPage::changeSelectAll(bool on)
{
    if (m_servers.isEmpty()) {
        showInfoToast(QStringLiteral("暂无服务器，不支持全选。"));
        co_return false;
    }
    m_selection.selectAll(on);
    redraw();
    co_return true;
}

void ServersPage::tick(qint64 hostId, bool ticked)
{
    m_selection.setTicked(hostId, ticked);
    // The full redraw also updates the select-all box, which depends on every tick.
    redraw();
}

void ServersPage::openWebsites(qint64 hostId)
{
    const QJsonObject record = row(hostId);
    if (record.isEmpty())
        return;
    openRoute(QStringLiteral("/site/web"),
              QJsonObject{{QStringLiteral("host_id"), hostId},
                          {QStringLiteral("title"), ServerCard::titleOf(record)}});
}

// Called from a card's log hover; eventFilter() reads the flag at the next wheel event.
void ServersPage::setListScrolling(bool scrolling)
{
    m_listScrolling = scrolling;
}

// Gives the first match or -1. An index holds only until the next wait, so callers that suspend
// keep the id instead.
int ServersPage::indexOf(qint64 hostId) const
{
    for (int i = 0; i < m_servers.size(); ++i) {
        if (idOf(m_servers.at(i)) == hostId)
            return i;
    }
    return -1;
}

// An empty object stands for a server that is not listed; callers test isEmpty() before going on.
QJsonObject ServersPage::row(qint64 hostId) const
{
    const int index = indexOf(hostId);
    return index < 0 ? QJsonObject() : m_servers.at(index).toObject();
}

void ServersPage::replaceRow(qint64 hostId, const QJsonObject &host)
{
    const int index = indexOf(hostId);
    if (index >= 0)
        m_servers.replace(index, host);
}

// Changes the array only. The card stays on screen until redraw() finds that its id is gone.
void ServersPage::removeRow(qint64 hostId)
{
    const int index = indexOf(hostId);
    if (index >= 0)
        m_servers.removeAt(index);
}

// The card has no parent yet; redraw() puts it in the layout, which makes it a child of the cards
// holder. Its callbacks pass the id, so they stay right when the record is replaced.
ServerCard *ServersPage::makeCard(const QJsonObject &host)
{
    ServerCardActions actions{
        .onTick = [this](qint64 id, bool ticked) { tick(id, ticked); },
        .onPanel = [this](qint64 id) { openPanel(id); },
        .onProtect = [this](qint64 id) { protect(id); },
        .onEdit = [this](qint64 id) { editServer(id); },
        .onDelete = [this](qint64 id) { deleteServer(id); },
        .onOpen = [this](qint64 id) { openWebsites(id); },
        .onLogHover = [this](bool listScrolls) { setListScrolling(listScrolls); },
    };
    return new ServerCard(host, std::move(actions));
}

void ServersPage::redraw()
{
    const bool empty = m_servers.isEmpty();
    m_empty->setVisible(empty);
    m_listArea->setVisible(!empty);
    m_count->setText(QStringLiteral("共发现 ") + QString::number(m_servers.size()) +
                     QStringLiteral(" 台服务器"));

    // Cards are kept per server: a card whose server stays keeps its live load.
    QHash<qint64, QPointer<ServerCard>> kept;
    QList<ServerCard *> ordered;
    for (const QJsonValue &value : std::as_const(m_servers)) {
        const QJsonObject host = value.toObject();
        const qint64 id = idOf(host);
        // A repeated id gets one card, at its first place: ids 7, 9, 7 give the cards 7, 9.
        if (kept.contains(id))
            continue;
        // Null for a new server, and also when the old card has been destroyed, so both cases make
        // a card.
        ServerCard *shown = m_cards.value(id).data();
        if (shown)
            shown->setHost(host);
        else
            shown = makeCard(host);
        shown->setTicked(m_selection.showsTicked(id));
        kept.insert(id, shown);
        ordered.append(shown);
    }
    // Has to run before m_cards is overwritten, as the old hash is the only record of cards to
    // drop.
    for (auto it = m_cards.cbegin(); it != m_cards.cend(); ++it) {
        if (it.value() && !kept.contains(it.key())) {
            m_cardsLayout->removeWidget(it.value());
            // Hidden at once, since deleteLater() waits for the event loop. The delay matters
            // because a redraw can start inside a card's own callback.
            it.value()->hide();
            it.value()->deleteLater();
        }
    }
    m_cards = kept;
    // Going upwards, the places below i are already right, so only cards out of place move. From
    // A, B, C to C, A, B, only C is taken out and put at 0; A and B then already match. A new card
    // has index -1 and is simply inserted.
    for (int i = 0; i < ordered.size(); ++i) {
        ServerCard *shown = ordered.at(i);
        if (m_cardsLayout->indexOf(shown) != i) {
            m_cardsLayout->removeWidget(shown);
            m_cardsLayout->insertWidget(i, shown);
        }
    }
    m_selectAll->setValue(m_selection.showsAllTicked());
    // Once the layout has placed the cards.
    m_liveCheck.start();
}

void ServersPage::updateLiveCards()
{
    QWidget *viewport = m_list->viewport();
    // A covered screen keeps its cards as they are.
    if (!viewport->isVisible())
        return;
    // One screen of cards above and below the visible part stays connected.
    const int margin = viewport->height();
    // For a viewport 600 high this covers y from -600 to 1199. A card at y 1100 is live, one at y
    // 1300 is not.
    const QRect near = viewport->rect().adjusted(0, -margin, 0, margin);
    for (ServerCard *shown : cards()) {
        // Card positions are mapped to viewport coordinates, so the scroll offset is already
        // included. A card without any area is never live.
        const QRect area(shown->mapTo(viewport, QPoint(0, 0)), shown->size());
        shown->setLive(!shown->size().isEmpty() && area.intersects(near));
    }
}
