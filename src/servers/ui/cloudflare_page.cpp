#include "servers/ui/cloudflare_page.h"

#include "app/frame/page_frame.h"
#include "app/json_read.h"
#include "common/bordered_box.h"
#include "common/empty_state_view.h"
#include "common/overlay.h"
#include "common/text_label.h"
#include "common/ui_helpers.h"
#include "servers/cdn_account_form.h"
#include "servers/cdn_account_requests.h"
#include "servers/ui/card_grid.h"
#include "servers/ui/cdn_account_dialog.h"
#include "servers/ui/servers_icons.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
qint64 idOf(const QJsonValue &record)
{
    return JsonRead::integer(JsonRead::object(record).value(QStringLiteral("id")), 0);
}
} // namespace

CloudflarePage::CloudflarePage(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("cloudflarePage"));
    auto *add = new QPushButton(serversIcon(QStringLiteral("add"), Qt::white), QStringLiteral("新增"));
    add->setObjectName(QStringLiteral("addButton"));
    add->setToolTip(QStringLiteral("新增Api"));
    add->setCursor(Qt::PointingHandCursor);
    connect(add, &QPushButton::clicked, this, &CloudflarePage::addAccount);

    auto *body = new QWidget;
    body->setObjectName(QStringLiteral("cloudflareBody"));
    auto *bodyLayout = new QVBoxLayout(body);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    m_empty = new EmptyStateView(QStringLiteral("暂无API，点击右上角新增。"));
    m_empty->setObjectName(QStringLiteral("cloudflareEmpty"));
    bodyLayout->addWidget(m_empty);
    m_scroll = new QScrollArea;
    m_scroll->setObjectName(QStringLiteral("cloudflareList"));
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *holder = new QWidget;
    holder->setObjectName(QStringLiteral("cloudflareCards"));
    auto *holderLayout = new QVBoxLayout(holder);
    holderLayout->setContentsMargins(0, 0, 0, 0);
    m_grid = new CardGrid({.maxCardWidth = 300, .aspectRatio = 3.0});
    m_grid->setObjectName(QStringLiteral("cloudflareGrid"));
    holderLayout->addWidget(m_grid);
    holderLayout->addStretch(1);
    m_scroll->setWidget(holder);
    bodyLayout->addWidget(m_scroll, 1);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new PageFrame(body, PageFrameOptions{
                                              .title = QStringLiteral("Cloudflare"),
                                              .actions = {add},
                                              .bodyPadding = QMargins(15, 10, 15, 15),
                                          }));
    redraw();
    load();
}

CloudflarePage::~CloudflarePage() = default;

QCoro::Task<> CloudflarePage::load()
{
    QPointer self(this);
    showStatusToast();
    const BackendReply reply = co_await searchCdnAccounts();
    if (!self)
        co_return;
    if (!reply.ok()) {
        showErrorToast(reply.msg());
        co_return;
    }
    dismissStatusToast();
    m_accounts = reply.records(QStringLiteral("account_list"));
    redraw();
}

QCoro::Task<> CloudflarePage::addAccount()
{
    QPointer self(this);
    const std::optional<QJsonObject> saved = co_await openCdnAccountDialog();
    if (!self || !saved || saved->isEmpty() || saved->contains(QStringLiteral("is_del")))
        co_return;
    m_accounts.prepend(*saved);
    redraw();
}

QCoro::Task<> CloudflarePage::editAccount(qint64 id)
{
    QPointer self(this);
    QJsonObject account;
    for (const QJsonValue &row : std::as_const(m_accounts)) {
        if (idOf(row) == id)
            account = row.toObject();
    }
    if (account.isEmpty())
        co_return;
    const std::optional<QJsonObject> result = co_await openCdnAccountDialog(account);
    if (!self || !result || result->isEmpty())
        co_return;
    const bool deleted = result->contains(QStringLiteral("is_del"));
    for (int i = int(m_accounts.size()) - 1; i >= 0; --i) {
        if (idOf(m_accounts.at(i)) != id)
            continue;
        if (deleted)
            m_accounts.removeAt(i);
        else
            m_accounts.replace(i, *result);
    }
    redraw();
}

QWidget *CloudflarePage::makeCard(const QJsonObject &account)
{
    const qint64 id = idOf(account);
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
        serversIcon(QStringLiteral("edit"), Style::indigo), [this, id] { editAccount(id); }, QString(), 26,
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
    const bool empty = m_accounts.isEmpty();
    m_empty->setVisible(empty);
    m_scroll->setVisible(!empty);
    QList<QWidget *> cards;
    for (const QJsonValue &account : std::as_const(m_accounts))
        cards.append(makeCard(account.toObject()));
    m_grid->setCards(cards);
}
