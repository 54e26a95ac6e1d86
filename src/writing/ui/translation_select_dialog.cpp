/*
 * Lets the user pick a translation account and a language pair and returns them as one form.
 * m_form starts from the settings and is what submit() hands back; a choice goes to both the
 * settings and m_form, then redraw() rebuilds the account buttons and refills the two dropdowns.
 * The constructor starts three lookups side by side, and their replies land in m_accounts,
 * m_sources and m_targets in whatever order they arrive. The coroutines may outlive the dialog, so
 * they test a QPointer after waiting.
 */
#include "writing/ui/translation_select_dialog.h"

#include "base/app_globals.h"
#include "base/json_read.h"
#include "base/settings_store.h"
#include "common/dialogs/dialog_parts.h"
#include "common/forms/dropdown_select.h"
#include "common/forms/form_validator.h"
#include "common/overlay/overlay.h"
#include "writing/api_account_requests.h"
#include "writing/gpt_choice.h"
#include "writing/writing_requests.h"
#include "writing/ui/account_pick.h"

#include <QHBoxLayout>
#include <QLayoutItem>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace {
constexpr int kContentWidth = 420;
constexpr int kContentHeight = 220;
constexpr int kLabelWidth = 70;

// Keys of the returned form. The languages are stored in the settings under other names (lan_from
// here is trans_from there), while api_name is the same in both.
const QString kApiName = QStringLiteral("api_name");
const QString kFrom = QStringLiteral("lan_from");
const QString kTo = QStringLiteral("lan_to");

QString setting(const QString &key, const QString &fallback)
{
    SettingsStore *store = globals().settings;
    return store ? store->getString(key).value_or(fallback) : fallback;
}

void writeSetting(const QString &key, const QString &value)
{
    if (SettingsStore *store = globals().settings)
        store->setString(key, value);
}

QString nameOf(const QJsonObject &account)
{
    return JsonRead::text(account.value(QStringLiteral("name")));
}
} // namespace

// m_form is filled before the body runs because the dropdowns and the first lookups read it. With
// nothing saved the target is empty, so submit() refuses until one is chosen.
TranslationSelectDialog::TranslationSelectDialog(QWidget *parent)
    : DialogLayer(parent), m_form{{kApiName, setting(interfaceKey, QStringLiteral("百度翻译"))},
                                  {kFrom, setting(sourceKey, QStringLiteral("auto"))},
                                  {kTo, setting(targetKey, QString())}}
{
    setObjectName(QStringLiteral("translationSelectDialog"));
    QVBoxLayout *column = DialogParts::titledColumn(this, QStringLiteral("翻译文章"),
                                                    QStringLiteral("translationSelectContent"), kContentWidth);
    // The content takes at least its height; its rows are never squeezed.
    column->parentWidget()->setMinimumHeight(kContentHeight);
    column->setSpacing(12);

    m_interfaceRow = new QWidget;
    m_interfaceRow->setObjectName(QStringLiteral("interfaceRow"));
    m_interfaceRow->setAttribute(Qt::WA_StyledBackground);
    m_interfaceButtons = new QHBoxLayout(m_interfaceRow);
    m_interfaceButtons->setContentsMargins(8, 6, 8, 6);
    m_interfaceButtons->setSpacing(8);
    // This stretch stays the last item of the row: redraw() inserts the buttons before it and
    // leaves it when clearing.
    m_interfaceButtons->addStretch(1);
    column->addWidget(DialogParts::fieldRow(QStringLiteral("翻译助手"), m_interfaceRow, kLabelWidth));

    m_source = new DropdownSelect({
        .hint = QStringLiteral("选择当前文章语言"),
        .selectedValue = JsonRead::text(m_form.value(kFrom)),
        .onChange = [this](const QString &value) { chooseLanguage(sourceKey, kFrom, value); },
    });
    m_source->setObjectName(QStringLiteral("sourceLanguage"));
    column->addWidget(DialogParts::fieldRow(QStringLiteral("源语言"), m_source, kLabelWidth));
    m_target = new DropdownSelect({
        .hint = QStringLiteral("选择翻译后的语言"),
        .selectedValue = JsonRead::text(m_form.value(kTo)),
        .onChange = [this](const QString &value) { chooseLanguage(targetKey, kTo, value); },
    });
    m_target->setObjectName(QStringLiteral("targetLanguage"));
    column->addWidget(DialogParts::fieldRow(QStringLiteral("目标语言"), m_target, kLabelWidth));
    column->addStretch(1);

    QPushButton *translate = DialogParts::actionButton(QStringLiteral("翻译"), QStringLiteral("primary"),
                                                       QStringLiteral("translateButton"));
    translate->setDefault(true);
    connect(translate, &QPushButton::clicked, this, &TranslationSelectDialog::submit);
    column->addWidget(DialogParts::buttonRow({translate}));

    // The three lookups run at once; each fills only its own list.
    showStatusToastFor(this);
    // Taken once before the lookups start, since redraw() may blank the name in m_form.
    const QString name = JsonRead::text(m_form.value(kApiName));
    loadAccounts();
    loadLanguages(name, true);
    loadLanguages(name, false);
}

QCoro::Task<> TranslationSelectDialog::loadAccounts()
{
    QPointer self(this);
    const BackendReply reply = co_await searchApiAccounts(QStringLiteral("trans"));
    if (!self)
        co_return;
    if (reply.ok())
        m_accounts = reply.records(QStringLiteral("account_list"));
    else
        showErrorToast(reply.msg());
    redraw();
    // After a failure the error message is left on screen.
    if (reply.ok())
        dismissStatusToast();
}

// Runs once for the source and once for the target side; name is taken by value so the coroutine
// has its own copy.
QCoro::Task<> TranslationSelectDialog::loadLanguages(QString name, bool isFrom)
{
    QPointer self(this);
    const BackendReply reply = co_await searchTranslationLanguages(name, isFrom);
    if (!self)
        co_return;
    // The reply's code is not examined: without lan_list the list stays empty.
    (isFrom ? m_sources : m_targets) = reply.records(QStringLiteral("lan_list"));
    // The first reply makes the count 1 and stops here; the second makes it 2 and draws both lists
    // together, whichever side came first.
    if (++m_languagesArrived < 2)
        co_return;
    redraw();
    // Anything but the busy status, such as an error shown by loadAccounts(), is left standing.
    if (overlayContent() == OverlayContent::Busy)
        dismissStatusToast();
}

QCoro::Task<> TranslationSelectDialog::chooseInterface(qsizetype index)
{
    QPointer self(this);
    // index comes from the button that was clicked and must still lie within the list.
    if (index < 0 || index >= m_accounts.size())
        co_return;
    const QJsonObject picked = m_accounts.at(index).toObject();
    const AccountPick pick = co_await AccountPick::of(picked);
    if (!self)
        co_return;
    if (pick.outcome == AccountPick::Outcome::Deleted) {
        m_accounts.removeAt(index);
        redraw();
        co_return;
    }
    // Only a configured account becomes the interface.
    if (pick.outcome != AccountPick::Outcome::Taken || !GptChoice::isUsable(pick.account))
        co_return;
    const QJsonObject account = pick.account;
    if (index < m_accounts.size())
        m_accounts.replace(index, account);
    m_form.insert(kApiName, nameOf(account));
    writeSetting(interfaceKey, nameOf(account));
    redraw();
}

void TranslationSelectDialog::chooseLanguage(const QString &settingsKey, const QString &formKey, const QString &value)
{
    // Written before redraw(), which takes the dropdowns' selection from the settings and would
    // otherwise put the old language back.
    writeSetting(settingsKey, value);
    m_form.insert(formKey, value);
    redraw();
}

void TranslationSelectDialog::submit()
{
    if (!FormValidator{m_source, m_target}.validate())
        return;
    // The validator covers the two dropdowns; the interface is picked with buttons and needs its
    // own test.
    if (JsonRead::text(m_form.value(kApiName)).isEmpty()) {
        showInfoToast(QStringLiteral("请选择翻译助手"));
        return;
    }
    if (JsonRead::text(m_form.value(kFrom)).isEmpty()) {
        showInfoToast(QStringLiteral("请选择源语言"));
        return;
    }
    if (JsonRead::text(m_form.value(kTo)).isEmpty()) {
        showInfoToast(QStringLiteral("请选择目标语言"));
        return;
    }
    finish(m_form);
}

// Brings the screen in line with the state in a fixed order: the chosen name is settled first, as
// the buttons are marked by it.
void TranslationSelectDialog::redraw()
{
    // A remembered interface whose account is not configured is dropped.
    const QString chosen = JsonRead::text(m_form.value(kApiName));
    for (const QJsonValue &value : std::as_const(m_accounts)) {
        const QJsonObject account = value.toObject();
        if (!chosen.isEmpty() && nameOf(account) == chosen && !GptChoice::isUsable(account)) {
            if (SettingsStore *store = globals().settings)
                store->remove(interfaceKey);
            m_form.insert(kApiName, QString());
            break;
        }
    }

    // Three buttons and the stretch count 4, so three items are taken and the stretch remains.
    // takeAt() passes the item to the caller, hence the delete; the button itself goes by
    // deleteLater() because this may run inside its own click.
    while (m_interfaceButtons->count() > 1) {
        QLayoutItem *item = m_interfaceButtons->takeAt(0);
        if (QWidget *widget = item->widget())
            widget->deleteLater();
        delete item;
    }
    const QString apiName = JsonRead::text(m_form.value(kApiName));
    for (qsizetype i = 0; i < m_accounts.size(); ++i) {
        const QString name = nameOf(m_accounts.at(i).toObject());
        auto *button = new QPushButton(name);
        button->setObjectName(QStringLiteral("interfaceButton"));
        button->setProperty("interfaceChoice", true);
        button->setProperty("selected", name == apiName);
        button->setCursor(Qt::PointingHandCursor);
        // i is the position in m_accounts at this moment, so a change of that list has to be
        // followed by redraw().
        connect(button, &QPushButton::clicked, this, [this, i] { chooseInterface(i); });
        m_interfaceButtons->insertWidget(int(i), button);
    }

    // The boxes show what the settings hold, so both stay in step.
    m_source->setEntries(m_sources, setting(sourceKey, QStringLiteral("auto")));
    m_target->setEntries(m_targets, setting(targetKey, QString()));
}
