#include "sites/ui/website_group_dialog.h"

#include "app/json_read.h"
#include "common/dropdown_select.h"
#include "common/form_validator.h"
#include "common/overlay.h"
#include "common/text_label.h"
#include "common/ui_helpers.h"
#include "sites/site_requests.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
constexpr int kContentWidth = 360;
} // namespace

WebsiteGroupDialog::WebsiteGroupDialog(qint64 websiteId, qint64 currentGid, const QJsonArray &groups,
                                       QWidget *parent)
    : DialogLayer(parent), m_websiteId(websiteId), m_currentGid(currentGid)
{
    setObjectName(QStringLiteral("websiteGroupDialog"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    auto *titleRow = new QWidget;
    auto *titleLayout = new QHBoxLayout(titleRow);
    titleLayout->setContentsMargins(UiHelpers::dialogTitlePadding);
    auto *title = new TextLabel(QStringLiteral("修改网站分组"));
    title->setObjectName(QStringLiteral("dialogTitle"));
    title->setTextRole(QStringLiteral("dialogTitle"));
    title->setColor(Style::text87);
    titleLayout->addWidget(title, 0, Qt::AlignVCenter);
    titleLayout->addStretch(1);
    titleLayout->addWidget(UiHelpers::dialogCloseButton([this] { finish(); }), 0, Qt::AlignVCenter);
    outer->addWidget(titleRow);

    auto *content = new QWidget;
    content->setFixedWidth(kContentWidth + UiHelpers::dialogContentPadding.left() +
                           UiHelpers::dialogContentPadding.right());
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(UiHelpers::dialogContentPadding);
    column->setSpacing(14);
    m_select = new DropdownSelect({
        .hint = QStringLiteral("选择新的分组"),
        .entries = groups,
        .valueCheck = [](const QString &value) -> std::optional<QString> {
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
    connect(cancel, &QPushButton::clicked, this, [this] { finish(); });
    buttons->addWidget(cancel);
    auto *submitButton = new QPushButton(QStringLiteral("提交"));
    submitButton->setObjectName(QStringLiteral("submitButton"));
    submitButton->setProperty("buttonRole", QStringLiteral("primary"));
    submitButton->setDefault(true);
    connect(submitButton, &QPushButton::clicked, this, &WebsiteGroupDialog::submit);
    buttons->addWidget(submitButton);
    column->addLayout(buttons);
    outer->addWidget(content);
}

QCoro::Task<> WebsiteGroupDialog::submit()
{
    QPointer self(this);
    if (!FormValidator{m_select}.validate())
        co_return;
    const std::optional<qint64> chosen = JsonRead::integer(QJsonValue(m_select->value()));
    if (!chosen)
        co_return;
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
    if (!isFinished())
        finish(QJsonValue(*chosen));
}

QCoro::Task<std::optional<qint64>> changeWebsiteGroup(qint64 websiteId, qint64 currentGid, QJsonArray groups)
{
    auto *dialog = new WebsiteGroupDialog(websiteId, currentGid, groups);
    const QJsonValue result = co_await showDialog(dialog);
    co_return JsonRead::integer(result);
}
