/*
 * Keeps the SSH key records in m_pairs and shows them as cards built afresh by redraw(). The
 * constructor builds the body and frame, draws once from the still empty list, then starts load().
 * Adding, editing and deleting run as coroutines that wait for a dialog or the back-end, change
 * m_pairs and call redraw(), so m_pairs has to be updated before the redraw. The list is not
 * fetched again after such a change. Card callbacks carry the record's id and look the record up
 * when they run.
 */
#include "servers/ui/ssh_keys_page.h"

#include "common/pictures/icons.h"
#include "frame/page_frame.h"
#include "base/json_read.h"
#include "common/style/bordered_box.h"
#include "common/dialogs/common_actions.h"
#include "common/dialogs/dialog_launcher.h"
#include "common/lists/empty_state_view.h"
#include "common/overlay/busy_request.h"
#include "common/style/tap_area.h"
#include "common/style/text_label.h"
#include "common/style/ui_helpers.h"
#include "servers/ssh_key_requests.h"
#include "servers/ui/servers_icons.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

SshKeysPage::SshKeysPage(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("sshKeysPage"));
    QToolButton *add = UiHelpers::smallIconButton(
        commonIcon(QStringLiteral("add"), Style::indigo), [this] { addPair(); }, QString(), 32, 26);
    add->setObjectName(QStringLiteral("addButton"));

    m_body = new CardListBody(new EmptyStateView(QStringLiteral("您还没有添加密钥对"), QStringLiteral("点击右上角的\"+\"")),
                              {.maxTileWidth = 300, .tileHeight = 80, .spacing = 15},
                              {.body = QStringLiteral("sshKeysBody"),
                               .empty = QStringLiteral("sshKeysEmpty"),
                               .list = QStringLiteral("sshKeyList"),
                               .cards = QStringLiteral("sshKeyCards"),
                               .grid = QStringLiteral("sshKeyGrid")});

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new PageFrame(m_body, PageFrameOptions{
                                              .title = QStringLiteral("RSA密钥对"),
                                              .actions = {add},
                                              .bodyPadding = QMargins(15, 10, 15, 15),
                                          }));
    // Both calls need m_body: redraw() hands it the cards, and load() ends in redraw(). The first
    // draw uses an empty list, so the page has content before the back-end answers.
    redraw();
    // The returned task is not awaited. QCoro tasks start at once and keep running after the Task
    // object is dropped, so construction does not wait for the reply.
    load();
}

SshKeysPage::~SshKeysPage() = default;

QCoro::Task<> SshKeysPage::load()
{
    // The page may be destroyed while the coroutine is suspended. The QPointer then becomes null,
    // so self has to be tested after each co_await before a member is used.
    QPointer self(this);
    QCoro::Task<BackendReply> search = searchSshKeys();
    const QString listKey = QStringLiteral("ssh_list");
    const std::optional<QJsonArray> pairs = co_await CardListBody::loadRecords(this, std::move(search), listKey);
    // Without records m_pairs and the cards stay as they were.
    if (!self || !pairs)
        co_return;
    m_pairs.set(*pairs);
    redraw();
}

QCoro::Task<> SshKeysPage::addPair()
{
    QPointer self(this);
    const std::optional<QJsonObject> saved = co_await DialogLauncher::openSshKeyDialog();
    // An absent or empty result adds nothing, so no blank card appears.
    if (!self || !saved || saved->isEmpty())
        co_return;
    m_pairs.append(*saved);
    redraw();
}

QCoro::Task<> SshKeysPage::editPair(qint64 id)
{
    QPointer self(this);
    // The record is copied out before the dialog opens. An empty object is taken to mean that the
    // id is no longer listed, and no dialog opens.
    const QJsonObject pair = m_pairs.row(id);
    if (pair.isEmpty())
        co_return;
    const std::optional<QJsonObject> saved = co_await DialogLauncher::openSshKeyDialog(pair);
    if (!self || !saved || saved->isEmpty())
        co_return;
    // Uses the id the card was made with, not one read from the saved object.
    m_pairs.replace(id, *saved);
    redraw();
}

QCoro::Task<> SshKeysPage::deletePair(qint64 id)
{
    QPointer self(this);
    const QJsonObject pair = m_pairs.row(id);
    if (pair.isEmpty())
        co_return;
    const QString subject =
        QStringLiteral("密钥「") + JsonRead::text(pair.value(QStringLiteral("name"))) + QStringLiteral("」");
    // The request below is made only after this confirmation; declining leaves both the record and
    // the back-end untouched.
    const bool confirmed = co_await confirmPermanentDelete(this, subject);
    if (!self || !confirmed)
        co_return;
    QCoro::Task<BackendReply> request = deleteSshKey(id);
    const std::optional<BackendReply> reply = co_await awaitWithBusy(this, std::move(request));
    if (!self || !reply)
        co_return;
    // The record leaves the list only once a reply has come back; otherwise its card stays.
    m_pairs.remove(id);
    redraw();
}

QWidget *SshKeysPage::makeCard(const QJsonObject &pair)
{
    // The callbacks below capture the id by value because pair refers to a temporary in redraw()
    // that is gone once this method returns.
    const qint64 id = RecordList::idOf(pair);
    auto *tap = new TapArea([this, id] { editPair(id); });
    tap->setObjectName(QStringLiteral("sshKeyCardTap"));
    auto *row = new QHBoxLayout(tap);
    row->setContentsMargins(15, 10, 6, 10);
    row->setSpacing(6);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(6);
    TextLabel *name = UiHelpers::boldText(JsonRead::text(pair.value(QStringLiteral("name"))));
    name->setObjectName(QStringLiteral("sshKeyName"));
    texts->addWidget(name);
    TextLabel *created = UiHelpers::smallWrapText(
        QStringLiteral("创建于 ") + JsonRead::text(pair.value(QStringLiteral("create_time"))), {}, 1);
    created->setObjectName(QStringLiteral("sshKeyCreated"));
    texts->addWidget(created);
    texts->addStretch(1);
    row->addLayout(texts, 1);

    auto *menuButton = new QToolButton;
    menuButton->setObjectName(QStringLiteral("sshKeyMenuButton"));
    menuButton->setProperty("buttonRole", QStringLiteral("icon"));
    menuButton->setIcon(serversIcon(QStringLiteral("more")));
    menuButton->setIconSize(QSize(20, 20));
    menuButton->setFixedSize(28, 28);
    // InstantPopup opens the menu on press, without a separate click action for the button.
    menuButton->setPopupMode(QToolButton::InstantPopup);
    menuButton->setCursor(Qt::PointingHandCursor);
    // Hides the small arrow Qt draws on a button with a menu, leaving just the icon.
    menuButton->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; }"));
    // The button is the menu's parent because setMenu() does not take ownership; the menu is thus
    // deleted with its card.
    auto *menu = new QMenu(menuButton);
    QAction *remove = menu->addAction(QStringLiteral("删除"));
    remove->setObjectName(QStringLiteral("deleteAction"));
    connect(remove, &QAction::triggered, this, [this, id] { deletePair(id); });
    menuButton->setMenu(menu);
    row->addWidget(menuButton, 0, Qt::AlignTop);

    auto *card = new BorderedBox(tap, 1);
    card->setObjectName(QStringLiteral("sshKeyCard"));
    card->setProperty("pairId", id);
    return card;
}

void SshKeysPage::redraw()
{
    QList<QWidget *> cards;
    // Each draw makes new cards for all records, in the order m_pairs holds them.
    for (const QJsonValue &pair : m_pairs.all())
        cards.append(makeCard(pair.toObject()));
    m_body->setCards(cards);
}
