/*
 * Builds a titled column with one multi-line keyword box and two buttons, and closes with a JSON
 * array. The constructor's count picks the hint and the left button. The box's value check writes
 * the parsed list to m_keywords, and submit() runs the validator before it hands that list to
 * finish(), so that field carries the input from the box to the result.
 */
#include "articles/ui/image_keyword_dialog.h"

#include "articles/article_editor_form.h"
#include "common/dialogs/dialog_parts.h"
#include "common/forms/form_validator.h"
#include "common/forms/text_input.h"

#include <QJsonArray>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
constexpr int kContentWidth = 420;
constexpr int kLines = 10;
} // namespace

ImageKeywordDialog::ImageKeywordDialog(int count, const QStringList &keywords, QWidget *parent) : DialogLayer(parent)
{
    setObjectName(QStringLiteral("imageKeywordDialog"));
    QVBoxLayout *column = DialogParts::titledColumn(this, QStringLiteral("标记关键词"),
                                                    QStringLiteral("imageKeywordContent"), kContentWidth);
    column->setSpacing(12);
    // With count 3 the hint begins "已选择3张图片"; count 0 names no number.
    const QString hint = count == 0 ? QStringLiteral("标记图片关键词，多个用,隔开")
                                    : QStringLiteral("已选择") + QString::number(count) +
                                          QStringLiteral("张图片，是否为其标记关键词，多个关键词请用,隔开");
    m_input = new TextInput({
        .hint = hint,
        .initialText = keywords.join(u','),
        .maxLines = kLines,
        .valueCheck = [this](const QString &text) -> std::optional<QString> {
            // The check accepts any text: it is used for its side effect, keeping the parsed list
            // for submit(), and returning no error text lets validation go on.
            m_keywords = ArticleEditorForm::checkedKeywordList(text);
            return std::nullopt;
        },
    });
    m_input->setObjectName(QStringLiteral("imageKeywordInput"));
    column->addWidget(m_input);

    // Both branches below assign it, so the button row never receives a null pointer.
    QPushButton *first = nullptr;
    if (count == 0) {
        first = DialogParts::actionButton(QStringLiteral("取消"), QStringLiteral("plain"), QStringLiteral("cancelButton"));
        connect(first, &QPushButton::clicked, this, [this] { finish(); });
    } else {
        first = DialogParts::actionButton(QStringLiteral("跳过"), QStringLiteral("plain"), QStringLiteral("skipButton"));
        // The empty array is still a result, so the opener can tell skipping from a plain close.
        connect(first, &QPushButton::clicked, this, [this] { finish(QJsonArray()); });
    }
    QPushButton *submitButton =
        DialogParts::actionButton(QStringLiteral("提交"), QStringLiteral("primary"), QStringLiteral("submitButton"));
    connect(submitButton, &QPushButton::clicked, this, &ImageKeywordDialog::submit);
    column->addWidget(DialogParts::buttonRow({first, submitButton}));
}

void ImageKeywordDialog::submit()
{
    if (!FormValidator{m_input}.validate())
        return;
    finish(QJsonArray::fromStringList(m_keywords));
}
