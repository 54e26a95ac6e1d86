#pragma once

#include "writing/writing_instructions.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QString>
#include <QWidget>

#include <optional>

class DropdownSelect;
class LabelledCheckbox;
class TextInput;

// What the dialog that shows the panel sets for its use.
struct WritingInstructionsPanelOptions
{
    // The instruction set the panel starts from (the set kept in the settings, by default).
    std::optional<QJsonObject> script{};
    // The model box's hint.
    QString modelHint = QStringLiteral("请选择GPT模型");
    // On: the section-length box reads "控制章节内容长度" with its range in a help icon's tool tip;
    // off: the range is the box's hint.
    bool sectionWordsHelp = true;
    // The account the opener passes: looked for in place of the remembered model when above 0.
    std::optional<qint64> callerAccountId{};
    // On: a matched account itself becomes the chosen model; off: the remembered {id, name}.
    bool choosesAccount = false;
    // Whether choosing a configured model writes it to text_select_gpt.
    bool remembersModel = true;
    // Whether the model row stands at the panel's top (off: the opener places modelRow()).
    bool placesModelRow = true;
    // The command box's height.
    int commandBoxHeight = 100;
};

// The controls of a writing instruction set: model, mode, language, role, style, commands (with
// the history of sets used before) and the section counts or the word count. The boxes write
// into the set when the opener validates the panel, not while the user types.
class WritingInstructionsPanel final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(WritingInstructionsPanel)

public:
    explicit WritingInstructionsPanel(WritingInstructionsPanelOptions options = {}, QWidget *parent = nullptr);

    // The text accounts, then the chosen model's languages, under the busy overlay. False when
    // the accounts could not be listed (its message shows; only the placeholder model remains).
    QCoro::Task<bool> load();
    // Checks the boxes on screen and writes them into the set; false (its message shown) when
    // one holds no whole number.
    bool validate();
    // Keeps the set: in the settings and/or in the back-end's history.
    void saveScript(bool inSettings, bool inHistory);

    const WritingInstructions &state() const { return m_state; }
    QJsonObject script() const { return m_state.script(); }
    qint64 chosenModelId() const { return m_state.chosenModelId(); }
    qint64 languageId() const { return m_state.languageId(); }
    QWidget *modelRow() const { return m_modelRow; }
    // A row laid out as the panel's own (label width, spacing), for the rows a dialog adds below
    // the panel, so that their fields start in the panel's column.
    static QWidget *row(const QString &label, QWidget *field);

private:
    QCoro::Task<> loadLanguages();
    QCoro::Task<> chooseModel(QString value);
    QCoro::Task<> openHistory();
    void setMode(bool simpleTicked, bool ticked);
    void showScriptInBoxes();
    void redraw();

    WritingInstructionsPanelOptions m_options;
    WritingInstructions m_state;
    QWidget *m_modelRow = nullptr;
    DropdownSelect *m_model = nullptr;
    LabelledCheckbox *m_simple = nullptr;
    LabelledCheckbox *m_professional = nullptr;
    DropdownSelect *m_language = nullptr;
    TextInput *m_role = nullptr;
    TextInput *m_style = nullptr;
    TextInput *m_command = nullptr;
    TextInput *m_section = nullptr;
    TextInput *m_sectionWords = nullptr;
    TextInput *m_words = nullptr;
    QWidget *m_sectionRow = nullptr;
    QWidget *m_sectionWordsRow = nullptr;
    QWidget *m_wordsRow = nullptr;
};
