/*
 * Loads the accounts, draws them as cards in three sections and applies what the account dialog
 * returns. m_accounts and m_entries are parallel lists: load() and openAccount() change them
 * together, and redraw() rebuilds the cards from both. A card's callbacks carry its entry key
 * instead of an index, so a dialog that closes after the list has changed finds its own account or
 * none at all. Separately, an event filter on the body keeps the card column fitted to the width
 * available.
 */
#include "writing/ui/api_accounts_page.h"

#include "common/overlay/busy_request.h"
#include "common/dialogs/dialog_launcher.h"
#include "common/style/flow_layout.h"
#include "common/navigation/navigation.h"
#include "common/style/text_label.h"
#include "common/style/ui_helpers.h"
#include "frame/page_frame.h"
#include "writing/api_account_requests.h"
#include "writing/ui/api_account_card.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace {
constexpr int kCardSpacing = 15;

// The width of the sections' column in a body of the given width: as many card columns as fit
// side by side, and never narrower than the widest card.
int columnWidth(int available)
{
    // A row of n cards has only n - 1 gaps, so one gap is added to the width before dividing. With
    // cards 300 wide, for example, 620 gives (620 + 15) / 315 = 2 columns, which take 2 * 300 + 15
    // = 615. A body narrower than one card still gets one column.
    const int columns =
        std::max(1, (available + kCardSpacing) / (ApiAccountCardState::keyCardWidth + kCardSpacing));
    return std::max(columns * ApiAccountCardState::keyCardWidth + (columns - 1) * kCardSpacing,
                    ApiAccountCardState::translationCardWidth);
}

// Appends a heading and an empty card area to the column and returns the area's layout for
// redraw() to fill. The heading's object name is derived from the section's, as in
// "textSectionTitle".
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
    // The sections stand in a column as wide as a whole number of cards, centred in the body,
    // so the cards wrap into as many columns as fit and the space left is shared by both sides.
    m_content = new QWidget;
    m_content->setObjectName(QStringLiteral("apiAccountsBody"));
    // The body is watched instead of the page because its width, inside the scroll area and the
    // frame's padding, is what the cards can use. The filter uses m_column, which therefore has to
    // exist before a resize reaches it.
    m_content->installEventFilter(this);
    auto *centred = new QHBoxLayout(m_content);
    centred->setContentsMargins(0, 0, 0, 0);
    centred->setSpacing(0);
    m_column = new QWidget;
    m_column->setObjectName(QStringLiteral("apiAccountsColumn"));
    // The smallest width, one card column, until the first resize of the body brings the real one.
    m_column->setFixedWidth(columnWidth(0));
    centred->addStretch(1);
    centred->addWidget(m_column);
    centred->addStretch(1);
    auto *column = new QVBoxLayout(m_column);
    column->setContentsMargins(0, 0, 0, 10);
    column->setSpacing(0);
    m_textCards = addSection(column, QStringLiteral("文本生成"), QStringLiteral("textSection"));
    m_imageCards = addSection(column, QStringLiteral("图片生成"), QStringLiteral("imageSection"));
    m_translationCards = addSection(column, QStringLiteral("翻译"), QStringLiteral("translationSection"));
    column->addStretch(1);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(
        new PageFrame(UiHelpers::verticalScroll(m_content), PageFrameOptions{
                                                                .title = QStringLiteral("接口设置"),
                                                                .bodyPadding = QMargins(15, 0, 15, 15),
                                                            }));
    // Comes last because load() ends in redraw(), which needs the three section layouts made
    // above.
    load();
}

ApiAccountsPage::~ApiAccountsPage() = default;

// Only observes the resize: the event goes on to the base class, which does not consume it, so the
// body still handles it itself.
bool ApiAccountsPage::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_content && event->type() == QEvent::Resize)
        m_column->setFixedWidth(columnWidth(m_content->width()));
    return QWidget::eventFilter(watched, event);
}

QCoro::Task<> ApiAccountsPage::load()
{
    QPointer self(this);
    const std::optional<BackendReply> reply = co_await awaitWithBusy(this, searchApiAccounts());
    if (!self)
        co_return;
    // Without a reply both lists keep what they held, and the cards are simply drawn again from
    // them.
    if (reply) {
        m_accounts = reply->records(QStringLiteral("account_list"));
        m_entries.clear();
        // Numbering goes on from the last key instead of starting over. If three accounts had keys
        // 1 to 3, a reload gives 4 to 6, so a dialog opened on the old list cannot hit an entry of
        // the new one.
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
    // Edit and Cover open the same form; they differ only in what happens to the result below.
    const DialogLauncher::ApiAccountOptions options{.addMode = opening == Opening::Add};
    const std::optional<QJsonObject> result = co_await DialogLauncher::openApiAccountDialog(account, options);
    // Nothing is applied once the page is gone or is no longer the open screen, since the code
    // below may change the route. A missing or empty result counts as no change.
    if (!self || !isScreenOpen(this) || !result || result->isEmpty())
        co_return;
    // Setting up a covered card or deleting an account goes through the route again instead of
    // patching the lists, so neither needs handling below.
    if (opening == Opening::Cover || result->contains(QStringLiteral("is_del"))) {
        replaceRoute(QStringLiteral("/api"));
        co_return;
    }
    // The account the dialog was opened on keeps its card; the new one goes to the end, with its
    // key appended in the same step to keep the lists parallel.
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
        // Such an account gets no card but stays in both lists, so the indexes still match.
        case ApiAccountCardState::Section::None:
            continue;
        }
        // Each card acts on its own entry, whatever its id (two accounts may share one, or
        // have none).
        const quint64 entry = m_entries.at(i);
        section->addWidget(
            new ApiAccountCard(account, {
                                            .onAdd = [this, entry] { openAccount(entry, Opening::Add); },
                                            .onEdit = [this, entry] { openAccount(entry, Opening::Edit); },
                                            .onCover = [this, entry] { openAccount(entry, Opening::Cover); },
                                        }));
    }
}
