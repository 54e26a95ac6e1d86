/*
 * Fills a drop-down with the text accounts and keeps the id of the chosen one in m_apiId, where 0
 * means none. m_choices is the list behind the control: it starts with a placeholder, load()
 * appends the accounts, and choose() replaces or removes the picked one. redraw() then sets the
 * control to m_apiId, so a pick that comes to nothing falls back on screen to the choice before
 * it.
 */
#include "writing/ui/gpt_select_dialog.h"

#include "base/json_read.h"
#include "common/dialogs/dialog_parts.h"
#include "common/forms/dropdown_select.h"
#include "common/forms/form_validator.h"
#include "common/overlay/overlay.h"
#include "writing/api_account_requests.h"
#include "writing/gpt_choice.h"
#include "writing/ui/account_pick.h"

#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
constexpr int kContentWidth = 370;
constexpr int kContentHeight = 120;

QJsonObject noChoice()
{
    return GptChoice::placeholder(QStringLiteral("请选择GPT"));
}
} // namespace

// The braces make an array with one element, the placeholder, so the control has an entry to show
// before the accounts arrive.
GptSelectDialog::GptSelectDialog(QWidget *parent) : DialogLayer(parent), m_choices{noChoice()}
{
    setObjectName(QStringLiteral("gptSelectDialog"));
    QVBoxLayout *column = DialogParts::titledColumn(this, QStringLiteral("选择GPT"), QStringLiteral("gptSelectContent"),
                                                    kContentWidth);
    // The content takes at least its height; its rows are never squeezed.
    column->parentWidget()->setMinimumHeight(kContentHeight);
    column->setSpacing(10);
    m_choice = new DropdownSelect({
        .hint = QStringLiteral("请选择 GPT"),
        .selectedValue = QStringLiteral("0"),
        .entries = m_choices,
        .onChange = [this](const QString &value) { choose(value); },
    });
    m_choice->setObjectName(QStringLiteral("gptChoice"));
    column->addWidget(DialogParts::fieldRow(QStringLiteral("GPT"), m_choice, 50));
    column->addStretch(1);
    QPushButton *submitButton = DialogParts::actionButton(QStringLiteral("提交"), QStringLiteral("primary"),
                                                          QStringLiteral("submitButton"));
    submitButton->setDefault(true);
    connect(submitButton, &QPushButton::clicked, this, &GptSelectDialog::submit);
    column->addWidget(DialogParts::buttonRow({submitButton}));
    load();
}

QCoro::Task<> GptSelectDialog::load()
{
    QPointer self(this);
    showStatusToastFor(this);
    const BackendReply reply = co_await searchApiAccounts(QStringLiteral("text"));
    if (!self)
        co_return;
    if (!reply.ok()) {
        showErrorToast(reply.msg());
        co_return;
    }
    const qint64 remembered = GptChoice::idOf(GptChoice::remembered());
    m_apiId = 0;
    for (const QJsonValue &value : reply.records(QStringLiteral("account_list"))) {
        const QJsonObject account = GptChoice::withTitle(value.toObject());
        // Here m_apiId == 0 also means "not found yet", so the first usable account with the
        // remembered id wins. If that account is missing or no longer usable, the id stays 0 and
        // the user has to pick.
        if (GptChoice::idOf(account) == remembered && m_apiId == 0 && GptChoice::isUsable(account))
            m_apiId = remembered;
        m_choices.append(account);
    }
    redraw();
    dismissStatusToast();
}

// The value is taken by copy because the coroutine goes on after its caller has returned, when a
// reference could dangle.
QCoro::Task<> GptSelectDialog::choose(QString value)
{
    QPointer self(this);
    const std::optional<qint64> id = JsonRead::integer(QJsonValue(value));
    // A value that is no integer, or an id not in the list, ends as -1; redraw() then puts the
    // control back to the current choice.
    const qsizetype index = id ? GptChoice::indexOf(m_choices, *id) : -1;
    if (index < 0) {
        redraw();
        co_return;
    }
    const QJsonObject picked = m_choices.at(index).toObject();
    const AccountPick pick = co_await AccountPick::of(picked);
    if (!self)
        co_return;
    if (pick.outcome == AccountPick::Outcome::Deleted) {
        // Deleted there: the choice goes, the previous one stays.
        m_choices.removeAt(index);
        // Removing the account in use also clears the id, or submit() would send one that is no
        // longer listed.
        if (m_apiId == *id)
            m_apiId = 0;
    }
    if (pick.outcome != AccountPick::Outcome::Taken) {
        redraw();
        co_return;
    }
    const QJsonObject choice = GptChoice::withTitle(pick.account);
    // The account that came back may differ from the listed one, having been set up on the way, so
    // the entry is replaced and the id is read from the new account.
    m_choices.replace(index, choice);
    m_apiId = GptChoice::idOf(choice);
    // Only a usable account is remembered for the next time the dialog opens; another one still
    // becomes the current choice.
    if (GptChoice::isUsable(choice))
        GptChoice::remember(choice);
    redraw();
}

void GptSelectDialog::submit()
{
    if (!FormValidator{m_choice}.validate())
        return;
    // Checked apart from the control's own validation, because the placeholder leaves the id at 0.
    if (m_apiId == 0) {
        showInfoToast(QStringLiteral("请选择GPT"));
        return;
    }
    finish(QJsonObject{{QStringLiteral("api_id"), m_apiId}});
}

void GptSelectDialog::redraw()
{
    // Entries and selection are set together, so the control follows m_apiId even where the user
    // has just picked something else.
    m_choice->setEntries(m_choices, QString::number(m_apiId));
}
