/*
 * Turns a free-text instruction into article titles through the model, or takes titles typed by
 * hand, and hands the batch back as items. The instruction box writes into m_instruction as the
 * user types, makeTitles() sends that text and puts the reply into the lines box, and submit()
 * parses whatever the lines box then holds. Titles made by the model therefore stay editable and
 * take the same check and parsing as typed ones.
 */
#include "writing/ui/title_lines_dialog.h"

#include "base/app_globals.h"
#include "base/json_read.h"
#include "base/settings_store.h"
#include "common/dialogs/dialog_parts.h"
#include "common/forms/form_validator.h"
#include "common/overlay/overlay.h"
#include "common/forms/text_input.h"
#include "writing/writing_items.h"
#include "writing/writing_task_requests.h"

#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
constexpr int kContentWidth = 650;
constexpr int kHeight = 470;
constexpr int kInstructionHeight = 76;
} // namespace

TitleLinesDialog::TitleLinesDialog(const QJsonArray &items, qint64 modelId, QWidget *parent)
    : DialogLayer(parent), m_modelId(modelId)
{
    setObjectName(QStringLiteral("titleLinesDialog"));
    // Without a settings store, or with nothing saved yet, the instruction starts empty.
    if (SettingsStore *store = globals().settings)
        m_instruction = store->getString(instructionKey).value_or(QString());

    QVBoxLayout *column = DialogParts::titledColumn(this, QStringLiteral("批量生成标题"), QStringLiteral("titleLinesContent"),
                                                    kContentWidth, kHeight);
    column->setSpacing(10);
    m_instructionBox = new TextInput({
        .hint = QStringLiteral("通过指令生成文章标题，举例：\n第1种：请根据标题 xxx 生成10个英文文章标题\n第2种：请根据关键词 "
                               "xxx、xxx、xxx 生成10个英文文章标题"),
        .initialText = m_instruction,
        .maxLines = 3,
        .onChange = [this](const QString &text) { m_instruction = text; },
        .boxed = true,
        .boxHeight = kInstructionHeight,
    });
    m_instructionBox->setObjectName(QStringLiteral("titleInstructionInput"));
    m_instructionBox->setFixedHeight(kInstructionHeight);
    column->addWidget(m_instructionBox);

    QPushButton *make = DialogParts::actionButton(QStringLiteral("↓↓ 生成标题 ↓↓"), QStringLiteral("plain"),
                                                  QStringLiteral("makeTitlesButton"));
    connect(make, &QPushButton::clicked, this, [this] { makeTitles(); });
    column->addWidget(make);

    m_lines = new TextInput({
        .hint = QStringLiteral("可以手动输入标题，回车换行一行一个。\n\n举例：\n文章1标题｜｜｜文章1关键词多个用，隔开\n"
                               "文章2标题｜｜｜文章2关键词多个用，隔开"),
        .initialText = WritingItems::titleLines(items),
        .maxLines = 100,
        .valueCheck = [](const QString &text) -> std::optional<QString> {
            // nullopt passes the check; a text is the message for a failed one.
            if (WritingItems::hasContent(text))
                return std::nullopt;
            return QStringLiteral("请输入内容");
        },
        .boxed = true,
        .boxHeight = 200,
    });
    m_lines->setObjectName(QStringLiteral("titleLinesInput"));
    column->addWidget(m_lines, 1);

    QPushButton *back = DialogParts::actionButton(QStringLiteral("返回"), QStringLiteral("grey"), QStringLiteral("returnButton"));
    // Closes without a value, so edits made here are dropped.
    connect(back, &QPushButton::clicked, this, [this] { finish(); });
    QPushButton *submitButton =
        DialogParts::actionButton(QStringLiteral("提交"), QStringLiteral("primary"), QStringLiteral("submitButton"));
    connect(submitButton, &QPushButton::clicked, this, &TitleLinesDialog::submit);
    column->addWidget(DialogParts::buttonRow({back, submitButton}));
}

QCoro::Task<> TitleLinesDialog::makeTitles()
{
    // Turns null if the dialog is destroyed while the request is pending, which is why it is
    // tested before a member is used again.
    QPointer self(this);
    if (m_instruction.isEmpty()) {
        showInfoToast(QStringLiteral("请输入指令"));
        co_return;
    }
    if (m_modelId == 0) {
        showInfoToast(QStringLiteral("请返回上一步选择GPT"));
        co_return;
    }
    // Copied before the wait: typing goes on changing m_instruction, and the text saved below must
    // be the one that produced the titles.
    const QString instruction = m_instruction;
    showStatusToastFor(this);
    // One entry a line, blank ones kept: "A\n\nB" goes out as "A", "" and "B".
    QCoro::Task<BackendReply> request = makeArticleTitles(m_modelId, instruction.split(u'\n'));
    const BackendReply reply = co_await std::move(request);
    if (!self)
        co_return;
    if (!reply.ok()) {
        showInfoToast(reply.msg());
        co_return;
    }
    dismissStatusToast();
    const QStringList titles = JsonRead::textList(reply.array(QStringLiteral("title_list")));
    // An ok reply can still carry no titles; then the lines and the saved instruction stay as they
    // were.
    if (titles.isEmpty()) {
        showInfoToast(QStringLiteral("GPT无法理解指令，请优化指令。"));
        co_return;
    }
    if (SettingsStore *store = globals().settings)
        store->setString(instructionKey, instruction);
    // Replaces the whole text, hand-typed lines included.
    m_lines->setText(titles.join(u'\n'));
}

void TitleLinesDialog::submit()
{
    if (!FormValidator{m_lines}.validate())
        return;
    finish(WritingItems::fromTitleLines(m_lines->text()));
}
