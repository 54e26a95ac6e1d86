/*
 * Lets the user pick another group for one website and saves the choice before the dialog closes.
 * changeWebsiteGroup() creates the dialog, shows it and waits for its result. submit() checks the
 * selection, sends the update if needed and hands the chosen id to finish(), which makes it that
 * result. A failed update leaves the dialog open, so the user can try again or cancel.
 */
#include "sites/ui/website_group_dialog.h"

#include "base/json_read.h"
#include "common/dialogs/dialog_parts.h"
#include "common/forms/dropdown_select.h"
#include "common/forms/form_validator.h"
#include "common/overlay/overlay.h"
#include "sites/site_requests.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
constexpr int kContentWidth = 360;
} // namespace

WebsiteGroupDialog::WebsiteGroupDialog(qint64 websiteId, qint64 currentGid, const QJsonArray &groups,
                                       QWidget *parent)
    : DialogLayer(parent), m_websiteId(websiteId), m_currentGid(currentGid)
{
    setObjectName(QStringLiteral("websiteGroupDialog"));
    QVBoxLayout *column = DialogParts::titledColumn(this, QStringLiteral("修改网站分组"),
                                                    QStringLiteral("websiteGroupContent"), kContentWidth);
    column->setSpacing(14);
    m_select = new DropdownSelect({
        .hint = QStringLiteral("选择新的分组"),
        .entries = groups,
        .valueCheck = [](const QString &value) -> std::optional<QString> {
            // The check answers with the message to show, or with nullopt when the value is
            // acceptable.
            if (value.isEmpty())
                return QStringLiteral("请选择网站分组");
            return std::nullopt;
        },
    });
    m_select->setObjectName(QStringLiteral("groupSelect"));
    column->addWidget(m_select);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto *cancel = new QPushButton(QStringLiteral("取消"));
    cancel->setObjectName(QStringLiteral("cancelButton"));
    cancel->setProperty("primary", false);
    // Finishing without a value is what changeWebsiteGroup() reports as no choice.
    connect(cancel, &QPushButton::clicked, this, [this] { finish(); });
    buttons->addWidget(cancel);
    auto *submitButton = new QPushButton(QStringLiteral("提交"));
    submitButton->setObjectName(QStringLiteral("submitButton"));
    submitButton->setProperty("buttonRole", QStringLiteral("primary"));
    submitButton->setDefault(true);
    connect(submitButton, &QPushButton::clicked, this, &WebsiteGroupDialog::submit);
    buttons->addWidget(submitButton);
    column->addLayout(buttons);
}

QCoro::Task<> WebsiteGroupDialog::submit()
{
    QPointer self(this);
    if (!FormValidator{m_select}.validate())
        co_return;
    // The select holds the id as text. Text that does not read as an integer ends here, with the
    // dialog still open and nothing sent.
    const std::optional<qint64> chosen = JsonRead::integer(QJsonValue(m_select->value()));
    if (!chosen)
        co_return;
    // Choosing the group the website already has sends no request, yet the dialog still closes
    // with that id, as after a real change.
    if (*chosen != m_currentGid) {
        showStatusToast();
        const BackendReply reply = co_await updateWebsite(m_websiteId, *chosen);
        if (!self)
            co_return;
        if (!reply.ok()) {
            showErrorToast(reply.msg());
            co_return;
        }
        dismissStatusToast();
    }
    // The dialog may have been closed while the update was running, for instance with the cancel
    // button, and must not be finished twice.
    if (!isFinished())
        finish(QJsonValue(*chosen));
}

QCoro::Task<std::optional<qint64>> changeWebsiteGroup(qint64 websiteId, qint64 currentGid, QJsonArray groups)
{
    auto *dialog = new WebsiteGroupDialog(websiteId, currentGid, groups);
    const QJsonValue result = co_await showDialog(dialog);
    co_return JsonRead::integer(result);
}
