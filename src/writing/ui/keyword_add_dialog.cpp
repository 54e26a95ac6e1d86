/*
 * Takes keywords as lines of text and adds them to one group through a series of requests.
 * submit() validates the text, splits it into batches and awaits them one after another under a
 * single status toast. It closes the dialog after the last reply, whether or not a batch was
 * refused.
 */
#include "writing/ui/keyword_add_dialog.h"

#include "common/dialogs/dialog_parts.h"
#include "common/forms/form_validator.h"
#include "common/overlay/overlay.h"
#include "common/forms/text_input.h"
#include "writing/keyword_lines.h"
#include "writing/keyword_requests.h"

#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <optional>

namespace {
constexpr int kContentWidth = 480;
} // namespace

KeywordAddDialog::KeywordAddDialog(qint64 groupId, QWidget *parent) : DialogLayer(parent), m_groupId(groupId)
{
    setObjectName(QStringLiteral("keywordAddDialog"));
    QVBoxLayout *column = DialogParts::titledColumn(this, QStringLiteral("新增关键词"),
                                                    QStringLiteral("keywordAddContent"), kContentWidth);
    column->setSpacing(12);
    m_text = new TextInput({
        .hint = QStringLiteral("一行一组关键词;同一组关键词用｜隔开，举例：\nWordpress\nWordpress｜Wordpress教程"),
        .maxLines = 7,
        // Checked again on every keystroke after a refusal: it only looks, "提交" reads the lines.
        .valueCheck = [](const QString &text) -> std::optional<QString> {
            if (text.isEmpty())
                return QStringLiteral("请输入关键词");
            return std::nullopt;
        },
    });
    m_text->setObjectName(QStringLiteral("keywordsInput"));
    column->addWidget(m_text);
    QPushButton *submitButton =
        DialogParts::actionButton(QStringLiteral("提交"), QStringLiteral("primary"), QStringLiteral("submitButton"));
    submitButton->setDefault(false);
    connect(submitButton, &QPushButton::clicked, this, &KeywordAddDialog::submit);
    column->addWidget(DialogParts::buttonRow({submitButton}));
}

QCoro::Task<> KeywordAddDialog::submit()
{
    QPointer self(this);
    // The flag is set only after validation, so a refused text can be submitted again. It is never
    // cleared, because a run that reaches its end closes the dialog.
    if (m_submitting || !FormValidator{m_text}.validate())
        co_return;
    m_submitting = true;
    // The text is read once, here.
    const QStringList lines = KeywordLines::parse(m_text->text());
    showStatusToastFor(this, QStringLiteral("正在保存关键词"));
    // With a batch size of 100, 250 lines make three requests of 100, 100 and 50 lines. With no
    // batches the loop is skipped and the dialog just closes.
    const QList<QStringList> batches = KeywordLines::batches(lines, batchSize);
    // Each refusal overwrites the one before: if the first and third batches fail, the third's
    // message is shown. It is a local of the coroutine, so it is still at hand after finish().
    std::optional<QString> refused;
    for (const QStringList &batch : batches) {
        const BackendReply reply = co_await addKeywords(m_groupId, batch);
        if (!self)
            co_return;
        // A refused batch does not stop the others; the overlay stays until the last has gone.
        if (!reply.ok())
            refused = reply.msg();
    }
    dismissStatusToast();
    finish();
    if (refused)
        showErrorToast(*refused);
}
