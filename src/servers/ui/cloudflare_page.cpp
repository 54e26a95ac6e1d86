/*
 * Shows the Cloudflare accounts as cards kept in step with a record list in memory. The
 * constructor draws the empty list and starts the search; adding, editing and deleting go through
 * the account dialog, whose result is applied to m_accounts without a new search. Each such change
 * ends in redraw, which rebuilds the cards from m_accounts. The search and the dialogs are
 * awaited, so the page may be gone when they end.
 */
#include "servers/ui/cloudflare_page.h"

#include "common/pictures/icons.h"
#include "frame/page_frame.h"
#include "base/json_read.h"
#include "common/style/bordered_box.h"
#include "common/lists/empty_state_view.h"
#include "common/style/text_label.h"
#include "common/style/ui_helpers.h"
#include "servers/cdn_account_form.h"
#include "servers/cdn_account_requests.h"
#include "common/lists/card_list_body.h"
#include "servers/ui/cdn_account_dialog.h"
#include "servers/ui/servers_icons.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

CloudflarePage::CloudflarePage(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("cloudflarePage"));
    auto *add = new QPushButton(commonIcon(QStringLiteral("add"), Qt::white), QStringLiteral("新增"));
    add->setObjectName(QStringLiteral("addButton"));
    add->setToolTip(QStringLiteral("新增Api"));
    add->setCursor(Qt::PointingHandCursor);
    connect(add, &QPushButton::clicked, this, &CloudflarePage::addAccount);

    m_body = new CardListBody(new EmptyStateView(QStringLiteral("暂无API，点击右上角新增。")),
                              {.maxTileWidth = 300, .aspectRatio = 3.0, .spacing = 15},
                              {.body = QStringLiteral("cloudflareBody"),
                               .empty = QStringLiteral("cloudflareEmpty"),
                               .list = QStringLiteral("cloudflareList"),
                               .cards = QStringLiteral("cloudflareCards"),
                               .grid = QStringLiteral("cloudflareGrid")});

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new PageFrame(m_body, PageFrameOptions{
                                              .title = QStringLiteral("Cloudflare"),
                                              .actions = {add},
                                              .bodyPadding = QMargins(15, 10, 15, 15),
                                          }));
    redraw();
    // load returns here at its first wait and the rest runs later from the event loop. Dropping
    // the returned Task does not stop a QCoro coroutine, which is why it has to guard against the
    // page's end itself.
    load();
}

CloudflarePage::~CloudflarePage() = default;

QCoro::Task<> CloudflarePage::load()
{
    QPointer self(this);
    QCoro::Task<BackendReply> search = searchCdnAccounts();
    const QString listKey = QStringLiteral("account_list");
    const std::optional<QJsonArray> accounts = co_await CardListBody::loadRecords(this, std::move(search), listKey);
    // self is tested first, since no member may be used once the page is gone. When no records
    // come back, the cards already shown stay.
    if (!self || !accounts)
        co_return;
    m_accounts.set(*accounts);
    redraw();
}

QCoro::Task<> CloudflarePage::addAccount()
{
    QPointer self(this);
    const std::optional<QJsonObject> saved = co_await openCdnAccountDialog();
    // An empty object or a delete marker is not an account record and must not become a card.
    if (!self || !saved || saved->isEmpty() || saved->contains(QStringLiteral("is_del")))
        co_return;
    m_accounts.prepend(*saved);
    redraw();
}

QCoro::Task<> CloudflarePage::editAccount(qint64 id)
{
    QPointer self(this);
    // The record is looked up at the click, so the dialog starts from the latest saved version. An
    // id that is no longer listed opens nothing.
    const QJsonObject account = m_accounts.row(id);
    if (account.isEmpty())
        co_return;
    const std::optional<QJsonObject> result = co_await openCdnAccountDialog(account);
    if (!self || !result || result->isEmpty())
        co_return;
    // is_del has to be tested before replace, or the marker object would overwrite the account's
    // record.
    if (result->contains(QStringLiteral("is_del")))
        m_accounts.remove(id);
    else
        m_accounts.replace(id, *result);
    redraw();
}

QWidget *CloudflarePage::makeCard(const QJsonObject &account)
{
    // The edit button captures this id and not the record, so its callback needs nothing from the
    // card, which redraw may replace while the dialog is open.
    const qint64 id = RecordList::idOf(account);
    auto *content = new QWidget;
    auto *row = new QHBoxLayout(content);
    row->setContentsMargins(15, 12, 6, 10);
    row->setSpacing(6);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(6);
    TextLabel *name = UiHelpers::boldText(JsonRead::text(account.value(QStringLiteral("name"))));
    name->setObjectName(QStringLiteral("cdnAccountName"));
    texts->addWidget(name);
    TextLabel *email = UiHelpers::plainText(CdnAccountForm::account(account), {}, 1);
    email->setObjectName(QStringLiteral("cdnAccountEmail"));
    texts->addWidget(email);
    texts->addStretch(1);
    row->addLayout(texts, 1);
    QToolButton *edit = UiHelpers::smallIconButton(
        commonIcon(QStringLiteral("edit"), Style::indigo), [this, id] { editAccount(id); }, QString(), 26,
        18);
    edit->setObjectName(QStringLiteral("cdnAccountEditButton"));
    row->addWidget(edit, 0, Qt::AlignTop);

    auto *card = new BorderedBox(content, 1);
    card->setObjectName(QStringLiteral("cdnAccountCard"));
    card->setProperty("accountId", id);
    return card;
}

void CloudflarePage::redraw()
{
    // New cards are built each time instead of updating the old ones, so a card never shows values
    // older than m_accounts.
    QList<QWidget *> cards;
    for (const QJsonValue &account : m_accounts.all())
        cards.append(makeCard(account.toObject()));
    m_body->setCards(cards);
}
