#include "writing/ui/api_accounts_page.h"

#include "base/json_read.h"
#include "common/busy_request.h"
#include "common/dialog_launcher.h"
#include "common/flow_layout.h"
#include "common/navigation.h"
#include "common/text_label.h"
#include "common/ui_helpers.h"
#include "frame/page_frame.h"
#include "writing/api_account_requests.h"
#include "writing/ui/api_account_card.h"

#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {
constexpr int kCardSpacing = 15;

qint64 idOf(const QJsonValue &account)
{
    return JsonRead::integer(account.toObject().value(QStringLiteral("id")), 0);
}

FlowLayout *addSection(QVBoxLayout *column, const QString &title, const QString &objectName)
{
    TextLabel *label = UiHelpers::sectionTitle(title);
    label->setObjectName(objectName + QStringLiteral("Title"));
    column->addWidget(label);
    auto *cards = new QWidget;
    cards->setObjectName(objectName);
    auto *flow = new FlowLayout(cards, kCardSpacing, kCardSpacing);
    flow->setContentsMargins(0, 0, 0, 0);
    column->addWidget(cards);
    return flow;
}
} // namespace

ApiAccountsPage::ApiAccountsPage(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("apiAccountsPage"));
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("apiAccountsBody"));
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 10);
    column->setSpacing(0);
    m_textCards = addSection(column, QStringLiteral("文本生成"), QStringLiteral("textSection"));
    m_imageCards = addSection(column, QStringLiteral("图片生成"), QStringLiteral("imageSection"));
    m_translationCards = addSection(column, QStringLiteral("翻译"), QStringLiteral("translationSection"));
    column->addStretch(1);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new PageFrame(UiHelpers::verticalScroll(content), PageFrameOptions{
                                                                            .title = QStringLiteral("接口设置"),
                                                                            .bodyPadding = QMargins(15, 0, 15, 15),
                                                                        }));
    load();
}

ApiAccountsPage::~ApiAccountsPage() = default;

QCoro::Task<> ApiAccountsPage::load()
{
    QPointer self(this);
    const std::optional<BackendReply> reply = co_await awaitWithBusy(this, searchApiAccounts());
    if (!self)
        co_return;
    if (reply)
        m_accounts = reply->records(QStringLiteral("account_list"));
    redraw();
}

QCoro::Task<> ApiAccountsPage::openAccount(qint64 id, Opening opening)
{
    QPointer self(this);
    QJsonObject account;
    for (const QJsonValue &value : std::as_const(m_accounts)) {
        if (idOf(value) == id) {
            account = value.toObject();
            break;
        }
    }
    const DialogLauncher::ApiAccountOptions options{.addMode = opening == Opening::Add};
    const std::optional<QJsonObject> result = co_await DialogLauncher::openApiAccountDialog(account, options);
    if (!self || !isScreenOpen(this) || !result || result->isEmpty())
        co_return;
    if (opening == Opening::Cover || result->contains(QStringLiteral("is_del"))) {
        replaceRoute(QStringLiteral("/api"));
        co_return;
    }
    if (opening == Opening::Add) {
        m_accounts.append(*result);
    } else {
        for (qsizetype i = 0; i < m_accounts.size(); ++i) {
            if (idOf(m_accounts.at(i)) == id) {
                m_accounts.replace(i, *result);
                break;
            }
        }
    }
    redraw();
}

void ApiAccountsPage::redraw()
{
    m_textCards->clear();
    m_imageCards->clear();
    m_translationCards->clear();
    for (const QJsonValue &value : std::as_const(m_accounts)) {
        const QJsonObject account = value.toObject();
        const ApiAccountCardState state = ApiAccountCardState::of(account);
        FlowLayout *section = nullptr;
        switch (state.section) {
        case ApiAccountCardState::Section::Text:
            section = m_textCards;
            break;
        case ApiAccountCardState::Section::Image:
            section = m_imageCards;
            break;
        case ApiAccountCardState::Section::Translation:
            section = m_translationCards;
            break;
        case ApiAccountCardState::Section::None:
            continue;
        }
        const qint64 id = idOf(value);
        section->addWidget(new ApiAccountCard(account, {
                                                           .onAdd = [this, id] { openAccount(id, Opening::Add); },
                                                           .onEdit = [this, id] { openAccount(id, Opening::Edit); },
                                                           .onCover = [this, id] { openAccount(id, Opening::Cover); },
                                                       }));
    }
}
