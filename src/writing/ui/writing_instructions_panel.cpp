/*
 * Builds the form for the model, mode, language and writing instructions of a run, and keeps it in
 * step with m_state. Model, mode and language choices go into m_state, and redraw() then shows
 * them; the text boxes keep their own text until validate() reads it. The constructor shows the
 * script without asking the back-end, load() fetches the accounts and then the languages, and
 * validate() has to run before saveScript() for typed text to be saved. A history entry replaces
 * the script in m_state and in the boxes.
 */
#include "writing/ui/writing_instructions_panel.h"

#include "base/json_read.h"
#include "common/dialogs/dialog_launcher.h"
#include "common/dialogs/dialog_parts.h"
#include "common/forms/dropdown_select.h"
#include "common/lists/empty_state_view.h"
#include "common/forms/form_validator.h"
#include "common/forms/labelled_checkbox.h"
#include "common/overlay/overlay.h"
#include "common/forms/text_input.h"
#include "common/style/text_label.h"
#include "common/style/ui_helpers.h"
#include "writing/api_account_requests.h"
#include "writing/gpt_choice.h"
#include "writing/writing_requests.h"
#include "writing/ui/account_pick.h"
#include "writing/ui/writing_icons.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
constexpr int kLabelWidth = 50;
const QString kSectionWordsRange = QStringLiteral("数值越大每个章节的字数越多，参考范围：300～1000");

// A row of the panel: its label (one or two lines) on the left, the field, an optional view after it.
QWidget *panelRow(const QString &label, QWidget *field, QWidget *trailing = nullptr,
                  Qt::Alignment labelAlignment = Qt::AlignVCenter)
{
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    TextLabel *text = DialogParts::fieldLabel(label, kLabelWidth);
    text->setMaxLines(2);
    layout->addWidget(text, 0, labelAlignment);
    layout->addWidget(field, 1);
    if (trailing)
        layout->addWidget(trailing, 0, Qt::AlignVCenter);
    return row;
}

TextInput *lineBox(const QString &hint, const QString &text, const QString &objectName)
{
    auto *input = new TextInput({.hint = hint, .initialText = text});
    input->setObjectName(objectName);
    return input;
}

// A count box's check: a whole number (an empty box is 0), else message.
TextInput::ValueCheck countCheck(const QString &message)
{
    return [message](const QString &text) -> std::optional<QString> {
        if (WritingInstructions::wholeNumber(text))
            return std::nullopt;
        return message;
    };
}

// The delete action of the history list: true once the back-end removed the entry.
QCoro::Task<bool> deleteHistoryEntry(QString id)
{
    // Uses no member of the panel, so it can finish after the panel is gone. A false result goes
    // with the back-end's message.
    showStatusToast();
    const BackendReply reply = co_await deleteScript(id.toLongLong());
    if (!reply.ok()) {
        showInfoToast(reply.msg());
        co_return false;
    }
    dismissStatusToast();
    co_return true;
}
} // namespace

// Gives a row built elsewhere the label width and spacing of the panel's own rows.
QWidget *WritingInstructionsPanel::row(const QString &label, QWidget *field)
{
    return panelRow(label, field);
}

WritingInstructionsPanel::WritingInstructionsPanel(WritingInstructionsPanelOptions options, QWidget *parent)
    : QWidget(parent), m_options(std::move(options))
{
    setObjectName(QStringLiteral("writingInstructionsPanel"));
    // The script must be in m_state before the widgets are made, since they take their first
    // values from it. A script from the caller goes before the stored one.
    m_state.setScript(m_options.script.value_or(WritingInstructions::storedScript()));
    const QJsonObject &script = m_state.script();

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);

    m_model = new DropdownSelect({
        .hint = m_options.modelHint,
        .selectedValue = QString::number(m_state.chosenModelId()),
        .entries = m_state.choices(),
        .onChange = [this](const QString &value) { chooseModel(value); },
    });
    m_model->setObjectName(QStringLiteral("modelChoice"));
    m_modelRow = panelRow(QStringLiteral("模型"), m_model);
    m_modelRow->setObjectName(QStringLiteral("modelRow"));
    // The row is made in both cases because redraw() fills m_model; without the option it stays
    // out of this column.
    if (m_options.placesModelRow)
        column->addWidget(m_modelRow);

    auto *modes = new QWidget;
    auto *modeLayout = new QHBoxLayout(modes);
    modeLayout->setContentsMargins(0, 0, 0, 0);
    modeLayout->setSpacing(20);
    m_simple = new LabelledCheckbox({.value = m_state.isSimple(),
                                     .label = UiHelpers::plainText(QStringLiteral("简单"), {}, 1, Style::text87),
                                     .onChange = [this](bool ticked) { setMode(true, ticked); }});
    m_simple->setObjectName(QStringLiteral("simpleMode"));
    m_professional = new LabelledCheckbox(
        {.value = m_state.mode() == WritingInstructions::professionalMode,
         .label = UiHelpers::plainText(QStringLiteral("专业"), {}, 1, Style::text87),
         .onChange = [this](bool ticked) { setMode(false, ticked); }});
    m_professional->setObjectName(QStringLiteral("professionalMode"));
    modeLayout->addWidget(m_simple);
    modeLayout->addWidget(m_professional);
    modeLayout->addStretch(1);
    column->addWidget(panelRow(QStringLiteral("模式"), modes));

    m_language = new DropdownSelect({
        .hint = m_state.languageHint(),
        .onChange = [this](const QString &value) {
            m_state.chooseLanguage(value);
            redraw();
        },
    });
    m_language->setObjectName(QStringLiteral("languageChoice"));
    column->addWidget(panelRow(QStringLiteral("语种"), m_language));

    m_role = lineBox(QStringLiteral("你非常善于写推广文案"), JsonRead::text(script.value(QStringLiteral("role"))),
                     QStringLiteral("roleInput"));
    column->addWidget(panelRow(QStringLiteral("角色"), m_role));
    m_style = lineBox(QStringLiteral("专业、精简、客观"), JsonRead::text(script.value(QStringLiteral("style"))),
                      QStringLiteral("styleInput"));
    column->addWidget(panelRow(QStringLiteral("风格"), m_style));

    m_command = new TextInput({
        .hint = QStringLiteral("自定义GPT指令：\n多条指令请换行。"),
        .initialText = WritingInstructions::commandText(script.value(QStringLiteral("command"))),
        .maxLines = 100,
        .boxed = true,
        .boxHeight = m_options.commandBoxHeight,
    });
    m_command->setObjectName(QStringLiteral("commandInput"));
    m_command->setFixedHeight(m_options.commandBoxHeight);
    auto *commandBox = new QWidget;
    commandBox->setFixedHeight(m_options.commandBoxHeight);
    auto *commandGrid = new QGridLayout(commandBox);
    commandGrid->setContentsMargins(0, 0, 0, 0);
    commandGrid->addWidget(m_command, 0, 0);
    QToolButton *history = UiHelpers::smallIconButton(writingIcon(QStringLiteral("history"), Style::indigo),
                                                      [this] { openHistory(); }, QStringLiteral("历史指令"), 24, 18);
    history->setObjectName(QStringLiteral("historyButton"));
    // Same grid cell as the command box, added after it, so the button lies over the box's top
    // right corner.
    commandGrid->addWidget(history, 0, 0, Qt::AlignTop | Qt::AlignRight);
    column->addWidget(panelRow(QStringLiteral("指令"), commandBox, nullptr, Qt::AlignTop));

    m_section = lineBox(QStringLiteral("分成几个章节撰写，比如 3"),
                        WritingInstructions::countText(script.value(QStringLiteral("section"))),
                        QStringLiteral("sectionInput"));
    m_section->setValueCheck(countCheck(QStringLiteral("章节数量：应该输入正确的数字")));
    m_sectionRow = panelRow(QStringLiteral("章节\n数量"), m_section);
    column->addWidget(m_sectionRow);
    // With the help button the range text goes to that button; without it the hint has to show the
    // range.
    m_sectionWords = lineBox(m_options.sectionWordsHelp ? QStringLiteral("控制章节内容长度") : kSectionWordsRange,
                             WritingInstructions::countText(script.value(QStringLiteral("section_words"))),
                             QStringLiteral("sectionWordsInput"));
    m_sectionWords->setValueCheck(countCheck(QStringLiteral("章节长度：应该输入正确的数字")));
    QToolButton *help = nullptr;
    if (m_options.sectionWordsHelp) {
        help = UiHelpers::smallIconButton(writingIcon(QStringLiteral("help")), {}, kSectionWordsRange, 24, 18);
        help->setObjectName(QStringLiteral("sectionWordsHelp"));
    }
    m_sectionWordsRow = panelRow(QStringLiteral("章节\n长度"), m_sectionWords, help);
    column->addWidget(m_sectionWordsRow);
    m_words = lineBox(QStringLiteral("通篇大约多少个字"), WritingInstructions::countText(script.value(QStringLiteral("words"))),
                      QStringLiteral("wordsInput"));
    m_words->setValueCheck(countCheck(QStringLiteral("请输入纯数字")));
    m_wordsRow = panelRow(QStringLiteral("字数"), m_words);
    column->addWidget(m_wordsRow);
    redraw();
}

// True when the accounts came and the panel still exists; a failed language lookup does not change
// that, it just leaves its own message on screen.
QCoro::Task<bool> WritingInstructionsPanel::load()
{
    QPointer self(this);
    showStatusToastFor(this);
    const BackendReply reply = co_await searchApiAccounts(QStringLiteral("text"));
    if (!self)
        co_return false;
    if (!reply.ok()) {
        showErrorToast(reply.msg());
        redraw();
        co_return false;
    }
    const QJsonObject remembered = GptChoice::remembered();
    qint64 lookFor = GptChoice::idOf(remembered);
    // The remembered model is looked for unless the caller names one: with 5 remembered, a
    // caller's 9 gives 9, while 0 or no caller id gives 5.
    if (m_options.callerAccountId && *m_options.callerAccountId > 0)
        lookFor = *m_options.callerAccountId;
    m_state.setAccounts(reply.records(QStringLiteral("account_list")), lookFor, m_options.choosesAccount, remembered);
    redraw();
    // Follows setAccounts() because the language query is built from m_state.
    co_await loadLanguages();
    co_return bool(self);
}

// Fetches the languages that fit the present m_state. A refusal shows its message and keeps the
// former list.
QCoro::Task<> WritingInstructionsPanel::loadLanguages()
{
    QPointer self(this);
    showStatusToastFor(this);
    const BackendReply reply = co_await searchLanguages(m_state.languageQuery());
    if (!self)
        co_return;
    if (!reply.ok()) {
        showInfoToast(reply.msg());
        co_return;
    }
    m_state.applyLanguages(reply.records(QStringLiteral("lan_list")));
    dismissStatusToast();
    redraw();
}

// value is the model's id as text. It is looked up in the choices, put through AccountPick and
// taken into m_state. Each way out with the panel alive ends in redraw(), so the dropdown goes
// back to the chosen model when the pick came to nothing.
QCoro::Task<> WritingInstructionsPanel::chooseModel(QString value)
{
    QPointer self(this);
    const std::optional<qint64> id = JsonRead::integer(QJsonValue(value));
    const qsizetype index = id ? GptChoice::indexOf(m_state.choices(), *id) : -1;
    if (index < 0) {
        redraw();
        co_return;
    }
    const QJsonObject picked = m_state.choices().at(index).toObject();
    const AccountPick pick = co_await AccountPick::of(picked);
    if (!self)
        co_return;
    if (pick.outcome == AccountPick::Outcome::Deleted)
        m_state.removeChoice(index);
    if (pick.outcome != AccountPick::Outcome::Taken) {
        redraw();
        co_return;
    }
    m_state.replaceChoice(index, pick.account);
    const QJsonObject choice = m_state.choices().at(index).toObject();
    m_state.chooseModel(choice);
    // An account that is not usable is still chosen here, but it does not become the remembered
    // one.
    if (GptChoice::isUsable(choice) && m_options.remembersModel)
        GptChoice::remember(choice);
    if (GptChoice::idOf(choice) > 0)
        co_await loadLanguages();
    // loadLanguages() may have waited too and checks just its own pointer, so the panel has to be
    // tested again.
    if (!self)
        co_return;
    redraw();
}

// Fetches the saved scripts, lets the user pick one and restores it. Two waits lie in between, the
// request and the open dialog, and the panel may go during either.
QCoro::Task<> WritingInstructionsPanel::openHistory()
{
    QPointer self(this);
    showStatusToastFor(this);
    const BackendReply reply = co_await searchScripts();
    if (!self)
        co_return;
    if (!reply.ok()) {
        showInfoToast(reply.msg());
        co_return;
    }
    dismissStatusToast();
    const QJsonArray entries = reply.records(QStringLiteral("script_list"));
    auto *emptyView = new EmptyStateView(QStringLiteral("暂无历史指令"));
    DialogLauncher::SelectableListOptions options{.onDelete = &deleteHistoryEntry};
    const std::optional<QJsonObject> entry =
        co_await DialogLauncher::openSelectableListDialog(QStringLiteral("历史指令"), emptyView, entries, std::move(options));
    if (!self || !entry)
        co_return;
    m_state.restore(JsonText::object(entry->value(QStringLiteral("content"))));
    // redraw() does not touch the text boxes, so the restored texts are put in separately.
    showScriptInBoxes();
    redraw();
}

// simpleTicked names the checkbox that was clicked, ticked its new value. Unticking one selects
// the other: (true, false) is 简单 unticked and gives professional, (false, false) is 专业 unticked
// and gives simple.
void WritingInstructionsPanel::setMode(bool simpleTicked, bool ticked)
{
    const bool simple = simpleTicked ? ticked : !ticked;
    m_state.setMode(simple ? WritingInstructions::simpleMode : WritingInstructions::professionalMode);
    redraw();
}

// Besides checking, copies the boxes into m_state. The copy is made even when the check fails, so
// a caller must go by the result before using the script.
bool WritingInstructionsPanel::validate()
{
    FormValidator validator{m_role, m_style, m_command, m_section, m_sectionWords, m_words};
    const bool valid = validator.validate();
    m_state.setValue(QStringLiteral("role"), m_role->text());
    m_state.setValue(QStringLiteral("style"), m_style->text());
    m_state.setValue(QStringLiteral("command"), WritingInstructions::commandList(m_command->text()));
    // Only the rows on screen write: the other mode's counts keep their values.
    const QList<std::tuple<QWidget *, TextInput *, QString>> counts{
        {m_sectionRow, m_section, QStringLiteral("section")},
        {m_sectionWordsRow, m_sectionWords, QStringLiteral("section_words")},
        {m_wordsRow, m_words, QStringLiteral("words")},
    };
    for (const auto &[row, box, key] : counts) {
        // isHidden() tells of the row's own hiding; isVisible() would also be false while the
        // panel itself is not shown, and the counts would be skipped.
        if (row->isHidden())
            continue;
        // A count that does not parse leaves the former value; an empty box writes 0.
        if (const std::optional<qint64> number = WritingInstructions::wholeNumber(box->text()))
            m_state.setValue(key, *number);
    }
    return valid;
}

void WritingInstructionsPanel::saveScript(bool inSettings, bool inHistory)
{
    if (inSettings)
        WritingInstructions::storeScript(m_state.script());
    // The leading :: reaches the free function that sends the script; the plain name would find
    // this member. Its reply is not waited for.
    if (inHistory)
        ::saveScript(JsonText::compact(m_state.script()));
}

// The counterpart of validate(): takes the script from m_state to the boxes, overwriting what was
// typed. The count boxes are filled in both modes, hidden rows included.
void WritingInstructionsPanel::showScriptInBoxes()
{
    const QJsonObject &script = m_state.script();
    m_role->setText(JsonRead::text(script.value(QStringLiteral("role"))));
    m_style->setText(JsonRead::text(script.value(QStringLiteral("style"))));
    m_command->setText(WritingInstructions::commandText(script.value(QStringLiteral("command"))));
    m_section->setText(WritingInstructions::countText(script.value(QStringLiteral("section"))));
    m_sectionWords->setText(WritingInstructions::countText(script.value(QStringLiteral("section_words"))));
    m_words->setText(WritingInstructions::countText(script.value(QStringLiteral("words"))));
}

// Shows choices, mode and languages from m_state. The text boxes are left alone, so what was typed
// survives a change of model, language or mode.
void WritingInstructionsPanel::redraw()
{
    m_model->setEntries(m_state.choices(), QString::number(m_state.chosenModelId()));
    const bool simple = m_state.isSimple();
    m_simple->setValue(simple);
    m_professional->setValue(m_state.mode() == WritingInstructions::professionalMode);
    m_language->comboBox()->setPlaceholderText(m_state.languageHint());
    const qint64 languageId = m_state.languageId();
    // An id of 7 selects "7"; 0 or less gives an empty selection instead of "0".
    m_language->setEntries(m_state.languages(), languageId > 0 ? QString::number(languageId) : QString());
    // Simple mode asks for the total words, otherwise the number and length of the chapters are
    // asked for. validate() goes by this visibility.
    m_sectionRow->setVisible(!simple);
    m_sectionWordsRow->setVisible(!simple);
    m_wordsRow->setVisible(simple);
}
