#include "sites/ui/bulk_sites_dialog.h"

#include "common/text_input.h"
#include "common/ui_helpers.h"
#include "sites/site_rows.h"
#include "sites/ui/site_form_parts.h"

#include <QPushButton>
#include <QVBoxLayout>

namespace {
constexpr int kContentWidth = 700;
constexpr int kContentHeight = 470;
constexpr int kBoxHeight = 380;
} // namespace

BulkSitesDialog::BulkSitesDialog(const QString &text, const QJsonArray &groups, const QJsonObject &host,
                                 const std::optional<QJsonArray> &packages, QWidget *parent)
    : DialogLayer(parent), m_groups(groups), m_host(host), m_packages(packages), m_bulkText(text)
{
    setObjectName(QStringLiteral("bulkSitesDialog"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(SiteFormParts::titleRow(this, QStringLiteral("批量输入")));

    auto *content = new QWidget(this);
    content->setObjectName(QStringLiteral("bulkSitesContent"));
    content->setFixedSize(kContentWidth + UiHelpers::dialogContentPadding.left() +
                              UiHelpers::dialogContentPadding.right(),
                          kContentHeight);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(UiHelpers::dialogContentPadding);
    column->setSpacing(8);
    outer->addWidget(content);

    const QString example = QStringLiteral("｜网站标题｜网站分组");
    m_text = new TextInput({
        .hint = QStringLiteral("example.com") + example + u'\n' + QStringLiteral("example.com,www.example.com") +
                example + u'\n' + QStringLiteral("example.com,*.example.com") + example,
        .initialText = text,
        .maxLines = 23,
        .valueCheck =
            [this](const QString &typed) -> std::optional<QString> {
                if (std::optional<QString> refusal = SiteRows::bulkTextRefusal(typed))
                    return refusal;
                m_bulkText = SiteRows::normaliseBulkText(typed);
                return std::nullopt;
            },
        .padding = QMargins(12, 10, 12, 10),
        .boxed = true,
        .boxHeight = kBoxHeight,
    });
    m_text->setObjectName(QStringLiteral("bulkTextInput"));
    column->addWidget(m_text);
    column->addStretch(1);

    QPushButton *cancel = SiteFormParts::actionButton(QStringLiteral("取消"), false, QStringLiteral("cancelButton"));
    connect(cancel, &QPushButton::clicked, this, [this] { finish(); });
    QPushButton *submit = SiteFormParts::actionButton(QStringLiteral("提交"), true, QStringLiteral("submitButton"));
    connect(submit, &QPushButton::clicked, this, &BulkSitesDialog::submit);
    column->addWidget(SiteFormParts::buttonRow({cancel, submit}));

    m_validator = FormValidator{m_text};
}

void BulkSitesDialog::submit()
{
    if (!m_validator.validate())
        return;
    finish(SiteRows::parseBulkText(m_bulkText, m_groups, m_host, m_packages));
}
