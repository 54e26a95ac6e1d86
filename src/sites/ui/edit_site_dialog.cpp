/*
 * Edits one website through a form object that the inputs and the back-end share. The constructor
 * starts two loads side by side, the group list and the website, and a counter takes the status
 * toast down once both have answered. The website's reply fills m_form; after that the checks of
 * the text boxes and the group dropdown write into it, and save() sends what it holds. Every
 * coroutine checks a QPointer after its co_await, since the dialog can be deleted while a request
 * runs.
 */
#include "sites/ui/edit_site_dialog.h"

#include "base/json_read.h"
#include "common/dialogs/dialog_parts.h"
#include "common/forms/dropdown_select.h"
#include "common/overlay/overlay.h"
#include "common/forms/text_input.h"
#include "common/style/text_label.h"
#include "common/style/ui_helpers.h"
#include "sites/domain_check.h"
#include "sites/edit_site_form.h"
#include "sites/site_group_requests.h"
#include "sites/site_requests.h"

#include <QGridLayout>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
constexpr int kContentWidth = 420;
constexpr int kContentHeight = 260;
constexpr int kLabelColumn = 70;
const QMargins kBoxPadding{12, 10, 12, 10};

const QString kDomain = QStringLiteral("domain");
const QString kTitle = QStringLiteral("title");
const QString kGid = QStringLiteral("gid");

QString text(const QJsonObject &form, const QString &key)
{
    return JsonRead::text(form.value(key));
}
} // namespace

EditSiteDialog::EditSiteDialog(qint64 websiteId, QWidget *parent)
    : DialogLayer(parent), m_id(websiteId), m_form(EditSiteForm::newForm())
{
    setObjectName(QStringLiteral("editSiteDialog"));
    QVBoxLayout *column =
        DialogParts::titledColumn(this, QStringLiteral("编辑网站"), QStringLiteral("editSiteContent"),
                                  kContentWidth, kContentHeight + UiHelpers::dialogContentPadding.bottom());
    column->setSpacing(0);

    auto *grid = new QGridLayout;
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(0);
    grid->setVerticalSpacing(4);
    grid->setColumnMinimumWidth(0, kLabelColumn);
    grid->setColumnStretch(1, 1);
    column->addLayout(grid);

    m_domain = new TextInput({
        .hint = QStringLiteral("输入网站域名,多个域名用;隔开"),
        .valueCheck =
            [this](const QString &typed) -> std::optional<QString> {
                // Accepted domains go into m_form in the form DomainCheck hands back, not as
                // typed. save() reads m_form alone, so a check that stopped storing would make it
                // send the old domains.
                const DomainCheck check = DomainCheck::check(typed);
                if (!check.ok())
                    return check.message();
                m_form.insert(kDomain, check.domain());
                return std::nullopt;
            },
        .padding = kBoxPadding,
    });
    m_domain->setObjectName(QStringLiteral("domainInput"));
    m_title = new TextInput({
        .hint = QStringLiteral("网站标题-副标题，用-隔开"),
        .valueCheck =
            [this](const QString &typed) -> std::optional<QString> {
                if (std::optional<QString> refusal = EditSiteForm::titleRefusal(typed))
                    return refusal;
                // Stored without the spaces around it, while titleRefusal() judges the text as
                // typed.
                m_form.insert(kTitle, typed.trimmed());
                return std::nullopt;
            },
        .padding = kBoxPadding,
    });
    m_title->setObjectName(QStringLiteral("titleInput"));
    m_group = new DropdownSelect({
        .hint = QStringLiteral("默认分组"),
        .selectedValue = QString::number(JsonRead::integer(m_form.value(kGid), 0)),
        .onChange = [this](const QString &value) { chooseGroup(value); },
    });
    m_group->setObjectName(QStringLiteral("groupSelect"));

    auto note = [](const QString &text, const QString &name) {
        TextLabel *label = UiHelpers::smallWrapText(text);
        label->setObjectName(name);
        label->setContentsMargins(0, 2, 0, 10);
        return label;
    };
    grid->addWidget(DialogParts::fieldLabel(QStringLiteral("域名"), kLabelColumn), 0, 0);
    grid->addWidget(m_domain, 0, 1);
    grid->addWidget(note(QStringLiteral("多个域名用;隔开"), QStringLiteral("domainNote")), 1, 1);
    grid->addWidget(DialogParts::fieldLabel(QStringLiteral("标题"), kLabelColumn), 2, 0);
    grid->addWidget(m_title, 2, 1);
    grid->addWidget(note(QStringLiteral("网站标题-副标题，用-隔开"), QStringLiteral("titleNote")), 3, 1);
    grid->addWidget(DialogParts::fieldLabel(QStringLiteral("分组"), kLabelColumn), 4, 0);
    grid->addWidget(m_group, 4, 1);
    column->addStretch(1);

    QPushButton *cancel = DialogParts::actionButton(QStringLiteral("取消"), QStringLiteral("plain"),
                                                    QStringLiteral("cancelButton"));
    connect(cancel, &QPushButton::clicked, this, [this] { finish(); });
    m_submit = DialogParts::actionButton(QStringLiteral("提交"), QStringLiteral("primary"),
                                         QStringLiteral("submitButton"));
    m_submit->setDefault(true);
    connect(m_submit, &QPushButton::clicked, this, &EditSiteDialog::save);
    column->addWidget(DialogParts::buttonRow({cancel, m_submit}));

    // Only the text boxes need validating: the dropdown writes each choice into m_form at once
    // through chooseGroup().
    m_validator = FormValidator{m_domain, m_title};

    showStatusToast();
    // Set before either load starts, because a QCoro task runs at once up to its first suspension.
    // A load that ended early would otherwise count down from 0. The number must match the loads
    // started below, each of which calls loadFinished() once.
    m_pendingLoads = 2;
    loadGroups();
    loadWebsite();
}

QCoro::Task<> EditSiteDialog::loadGroups()
{
    // The guard lives in the coroutine's own frame, so it can still be read when the dialog is
    // gone. Past a co_await no member may be touched before it has been checked.
    QPointer self(this);
    const BackendReply reply = co_await searchSiteGroups();
    if (!self)
        co_return;
    if (reply.ok()) {
        m_groups = reply.records(QStringLiteral("group_list"));
        // The two replies may come in either order. If the website came first, m_form already has
        // its gid and the right entry is selected here; if not, the default gid is used and
        // loadWebsite() sets the selection later.
        m_group->setEntries(m_groups, QString::number(JsonRead::integer(m_form.value(kGid), 0)));
    } else {
        showErrorToast(reply.msg());
    }
    loadFinished();
}

QCoro::Task<> EditSiteDialog::loadWebsite()
{
    QPointer self(this);
    WebsiteLookup lookup;
    lookup.web_id = m_id;
    const BackendReply reply = co_await getWebsite(lookup);
    if (!self)
        co_return;
    if (reply.ok()) {
        // Replaces the whole form, including anything the checks stored before. Text kept in the
        // boxes below gets back into m_form when save() validates.
        m_form = EditSiteForm::fromWebsite(reply.object(QStringLiteral("web")));
        // Text the user typed meanwhile (after tapping away a failure toast) stays.
        if (m_domain->text().isEmpty())
            m_domain->setText(text(m_form, kDomain));
        if (m_title->text().isEmpty())
            m_title->setText(text(m_form, kTitle));
        m_group->setSelectedValue(QString::number(JsonRead::integer(m_form.value(kGid), 0)));
    } else {
        showErrorToast(reply.msg());
    }
    loadFinished();
}

void EditSiteDialog::loadFinished()
{
    // The first load to end takes the counter from 2 to 1 and returns; the second takes it to 0
    // and goes on. Failed loads count too, otherwise isLoading() would stay true.
    if (--m_pendingLoads > 0)
        return;
    // A failed load's toast stays until it is tapped.
    dismissStatusToast();
}

void EditSiteDialog::chooseGroup(const QString &value)
{
    // The dropdown deals in strings, the form in numbers. toLongLong() gives 0 for text that is
    // not a number, the same value the other places fall back to when gid is missing.
    m_form.insert(kGid, value.toLongLong());
}

QCoro::Task<> EditSiteDialog::save()
{
    QPointer self(this);
    // Besides refusing bad input, this copies both boxes into m_form, so it must run before title
    // and domain are read below.
    if (!m_validator.validate())
        co_return;
    showStatusToast();
    const QString title = text(m_form, kTitle);
    const QString domain = text(m_form, kDomain);
    const qint64 gid = JsonRead::integer(m_form.value(kGid), 0);
    const BackendReply reply = co_await editWebsite(m_id, title, domain, gid);
    if (!self)
        co_return;
    // A refused save leaves the dialog open with its input, so the user can correct it and submit
    // again.
    if (!reply.ok()) {
        showInfoToast(reply.msg());
        co_return;
    }
    dismissStatusToast();
    // The dialog may have been closed while the request ran without being deleted yet; then self
    // is still set, but a result has already been given.
    if (!isFinished())
        finish(reply.object(QStringLiteral("web")));
}
