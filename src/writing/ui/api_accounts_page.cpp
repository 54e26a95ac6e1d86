#include "writing/ui/api_accounts_page.h"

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
    if (reply) {
        m_accounts = reply->records(QStringLiteral("account_list"));
        m_entries.clear();
        for (qsizetype i = 0; i < m_accounts.size(); ++i)
            m_entries.append(++m_lastEntry);
    }
    redraw();
}

QCoro::Task<> ApiAccountsPage::openAccount(quint64 entry, Opening opening)
{
    QPointer self(this);
    QJsonObject account;
    for (qsizetype i = 0; i < m_entries.size(); ++i) {
        if (m_entries.at(i) == entry) {
            account = m_accounts.at(i).toObject();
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
        m_entries.append(++m_lastEntry);
    } else {
        // The entry the card was drawn from, while the list still holds it (a list loaded
        // meanwhile holds new entries only).
        const qsizetype at = m_entries.indexOf(entry);
        if (at >= 0)
            m_accounts.replace(at, *result);
    }
    redraw();
}

void ApiAccountsPage::redraw()
{
    m_textCards->clear();
    m_imageCards->clear();
    m_translationCards->clear();
    for (qsizetype i = 0; i < m_accounts.size(); ++i) {
        const QJsonObject account = m_accounts.at(i).toObject();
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
        // Each card acts on its own entry, whatever its id (two accounts may share one, or
        // have none).
        const quint64 entry = m_entries.at(i);
        section->addWidget(new ApiAccountCard(account, {
                                                           .onAdd = [this, entry] { openAccount(entry, Opening::Add); },
                                                           .onEdit = [this, entry] { openAccount(entry, Opening::Edit); },
                                                           .onCover = [this, entry] { openAccount(entry, Opening::Cover); },
                                                       }));
    }
}
