/*
 * Puts one multi-line text box in a dialog and closes with the website rows its text makes. The
 * box's check connects typing to the result: it refuses bad text through SiteRows or stores the
 * normalised form in m_bulkText. submit() runs that check through the validator and then parses
 * m_bulkText, never the box itself. Cancelling finishes without a result.
 */
#include "sites/ui/bulk_sites_dialog.h"

#include "common/dialogs/dialog_parts.h"
#include "common/forms/text_input.h"
#include "sites/site_rows.h"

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
    QVBoxLayout *column = DialogParts::titledColumn(
        this, QStringLiteral("批量输入"), QStringLiteral("bulkSitesContent"), kContentWidth, kContentHeight);
    column->setSpacing(8);

    const QString example = QStringLiteral("｜网站标题｜网站分组");
    m_text = new TextInput({
        .hint = QStringLiteral("example.com") + example + u'\n' + QStringLiteral("example.com,www.example.com") +
                example + u'\n' + QStringLiteral("example.com,*.example.com") + example,
        .initialText = text,
        .maxLines = 23,
        .valueCheck =
            [this](const QString &typed) -> std::optional<QString> {
                // The check also stores: refused text leaves m_bulkText as it was, and accepted
                // text replaces it. A new rule belongs before the assignment, or text it refuses
                // would already be stored.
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

    QPushButton *cancel = DialogParts::actionButton(QStringLiteral("取消"), QStringLiteral("plain"),
                                                    QStringLiteral("cancelButton"));
    connect(cancel, &QPushButton::clicked, this, [this] { finish(); });
    QPushButton *submit = DialogParts::actionButton(QStringLiteral("提交"), QStringLiteral("primary"),
                                                    QStringLiteral("submitButton"));
    connect(submit, &QPushButton::clicked, this, &BulkSitesDialog::submit);
    column->addWidget(DialogParts::buttonRow({cancel, submit}));

    m_validator = FormValidator{m_text};
}

void BulkSitesDialog::submit()
{
    // Validation has to come first, because it brings m_bulkText up to date with the box. Without
    // it the rows would come from an earlier text, at worst the one the constructor was given.
    if (!m_validator.validate())
        return;
    finish(SiteRows::parseBulkText(m_bulkText, m_groups, m_host, m_packages));
}
