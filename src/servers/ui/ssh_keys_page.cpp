#include "servers/ui/ssh_keys_page.h"

#include "app/frame/page_frame.h"
#include "app/json_read.h"
#include "common/bordered_box.h"
#include "common/common_actions.h"
#include "common/dialog_launcher.h"
#include "common/empty_state_view.h"
#include "common/overlay.h"
#include "common/tap_area.h"
#include "common/text_label.h"
#include "common/ui_helpers.h"
#include "servers/ssh_key_requests.h"
#include "servers/ui/card_grid.h"
#include "servers/ui/servers_icons.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QPointer>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
qint64 idOf(const QJsonValue &record)
{
    return JsonRead::integer(JsonRead::object(record).value(QStringLiteral("id")), 0);
}
} // namespace

SshKeysPage::SshKeysPage(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("sshKeysPage"));
    QToolButton *add = UiHelpers::smallIconButton(
        serversIcon(QStringLiteral("add"), Style::indigo), [this] { addPair(); }, QString(), 32, 26);
    add->setObjectName(QStringLiteral("addButton"));

    auto *body = new QWidget;
    body->setObjectName(QStringLiteral("sshKeysBody"));
    auto *bodyLayout = new QVBoxLayout(body);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    m_empty = new EmptyStateView(QStringLiteral("您还没有添加密钥对"), QStringLiteral("点击右上角的\"+\""));
    m_empty->setObjectName(QStringLiteral("sshKeysEmpty"));
    bodyLayout->addWidget(m_empty);
    m_scroll = new QScrollArea;
    m_scroll->setObjectName(QStringLiteral("sshKeyList"));
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *holder = new QWidget;
    holder->setObjectName(QStringLiteral("sshKeyCards"));
    auto *holderLayout = new QVBoxLayout(holder);
    holderLayout->setContentsMargins(0, 0, 0, 0);
    m_grid = new CardGrid({.maxCardWidth = 300, .cardHeight = 80});
    m_grid->setObjectName(QStringLiteral("sshKeyGrid"));
    holderLayout->addWidget(m_grid);
    holderLayout->addStretch(1);
    m_scroll->setWidget(holder);
    bodyLayout->addWidget(m_scroll, 1);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new PageFrame(body, PageFrameOptions{
                                              .title = QStringLiteral("RSA密钥对"),
                                              .actions = {add},
                                              .bodyPadding = QMargins(15, 10, 15, 15),
                                          }));
    redraw();
    load();
}

SshKeysPage::~SshKeysPage() = default;

QCoro::Task<> SshKeysPage::load()
{
    QPointer self(this);
    showStatusToast();
    const BackendReply reply = co_await searchSshKeys();
    if (!self)
        co_return;
    if (!reply.ok()) {
        showErrorToast(reply.msg());
        co_return;
    }
    dismissStatusToast();
    m_pairs = reply.records(QStringLiteral("ssh_list"));
    redraw();
}

QCoro::Task<> SshKeysPage::addPair()
{
    QPointer self(this);
    const std::optional<QJsonObject> saved = co_await DialogLauncher::openSshKeyDialog();
    if (!self || !saved || saved->isEmpty())
        co_return;
    m_pairs.append(*saved);
    redraw();
}

QCoro::Task<> SshKeysPage::editPair(qint64 id)
{
    QPointer self(this);
    const QJsonObject pair = row(id);
    if (pair.isEmpty())
        co_return;
    const std::optional<QJsonObject> saved = co_await DialogLauncher::openSshKeyDialog(pair);
    if (!self || !saved || saved->isEmpty())
        co_return;
    for (int i = 0; i < m_pairs.size(); ++i) {
        if (idOf(m_pairs.at(i)) == id)
            m_pairs.replace(i, *saved);
    }
    redraw();
}

QCoro::Task<> SshKeysPage::deletePair(qint64 id)
{
    QPointer self(this);
    const QJsonObject pair = row(id);
    if (pair.isEmpty())
        co_return;
    const QString subject =
        QStringLiteral("密钥「") + JsonRead::text(pair.value(QStringLiteral("name"))) + QStringLiteral("」");
    const bool confirmed = co_await confirmPermanentDelete(this, subject);
    if (!self || !confirmed)
        co_return;
    showStatusToast();
    const BackendReply reply = co_await deleteSshKey(id);
    if (!self)
        co_return;
    if (!reply.ok()) {
        showErrorToast(reply.msg());
        co_return;
    }
    dismissStatusToast();
    for (int i = int(m_pairs.size()) - 1; i >= 0; --i) {
        if (idOf(m_pairs.at(i)) == id)
            m_pairs.removeAt(i);
    }
    redraw();
}

QJsonObject SshKeysPage::row(qint64 id) const
{
    for (const QJsonValue &pair : m_pairs) {
        if (idOf(pair) == id)
            return pair.toObject();
    }
    return {};
}

QWidget *SshKeysPage::makeCard(const QJsonObject &pair)
{
    const qint64 id = idOf(pair);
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
    menuButton->setPopupMode(QToolButton::InstantPopup);
    menuButton->setCursor(Qt::PointingHandCursor);
    menuButton->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; }"));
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
    const bool empty = m_pairs.isEmpty();
    m_empty->setVisible(empty);
    m_scroll->setVisible(!empty);
    QList<QWidget *> cards;
    for (const QJsonValue &pair : std::as_const(m_pairs))
        cards.append(makeCard(pair.toObject()));
    m_grid->setCards(cards);
}
