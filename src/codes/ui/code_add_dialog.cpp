/*
 * Takes one HTML snippet and sends it to the group given at construction. The input's check stores
 * the trimmed text in m_accepted, and submit() runs that check before sending, so what goes out is
 * what was checked. A good reply closes the dialog with the new records, while a refusal leaves it
 * open.
 */
#include "codes/ui/code_add_dialog.h"

#include "codes/code_library_requests.h"
#include "common/dialogs/dialog_parts.h"
#include "common/forms/form_validator.h"
#include "common/overlay/overlay.h"
#include "common/forms/text_input.h"

#include <QJsonArray>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
constexpr int kContentWidth = 600;
constexpr int kContentHeight = 400;
} // namespace

CodeAddDialog::CodeAddDialog(qint64 groupId, QWidget *parent) : DialogLayer(parent), m_groupId(groupId)
{
    setObjectName(QStringLiteral("codeAddDialog"));
    QVBoxLayout *column = DialogParts::titledColumn(this, QStringLiteral("输入代码"), QStringLiteral("codeAddContent"),
                                                    kContentWidth, kContentHeight);
    column->setSpacing(12);
    m_text = new TextInput({
        .hint = QStringLiteral("请输入html代码"),
        .maxLines = 15,
        .valueCheck = [this](const QString &text) -> std::optional<QString> {
            // The check also hands over the value: "  abc  " is stored as "abc", while a text of
            // spaces alone is refused and leaves m_accepted as it was.
            const QString trimmed = text.trimmed();
            if (trimmed.isEmpty())
                return QStringLiteral("请输入html代码");
            m_accepted = trimmed;
            return std::nullopt;
        },
        .fontSize = 13,
        .padding = QMargins(12, 10, 12, 10),
        .boxed = true,
        .boxHeight = 300,
    });
    m_text->setObjectName(QStringLiteral("codeInput"));
    column->addWidget(m_text, 1);

    QPushButton *cancel =
        DialogParts::actionButton(QStringLiteral("取消"), QStringLiteral("plain"), QStringLiteral("cancelButton"));
    // Closing without a value tells the opener that nothing was added.
    connect(cancel, &QPushButton::clicked, this, [this] { finish(); });
    QPushButton *submitButton =
        DialogParts::actionButton(QStringLiteral("提交"), QStringLiteral("primary"), QStringLiteral("submitButton"));
    connect(submitButton, &QPushButton::clicked, this, &CodeAddDialog::submit);
    column->addWidget(DialogParts::buttonRow({cancel, submitButton}));
}

QCoro::Task<> CodeAddDialog::submit()
{
    QPointer self(this);
    // Has to come before m_accepted is read, because the check is what fills it.
    if (!FormValidator{m_text}.validate())
        co_return;
    showStatusToast(QStringLiteral("导入代码"));
    QStringList contents;
    contents.append(m_accepted);
    const BackendReply reply = co_await addCodes(m_groupId, contents);
    // The dialog may be gone by the time the reply arrives; its members must not be touched then.
    if (!self)
        co_return;
    if (!reply.ok()) {
        // Returning without finish() keeps the typed text in the box for another try.
        showErrorToast(reply.msg());
        co_return;
    }
    dismissStatusToast();
    const QJsonArray added = reply.records(QStringLiteral("code_list"));
    finish(added);
}
