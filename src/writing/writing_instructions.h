#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include <optional>

// The state of the writing instruction panel apart from its widgets: the instruction set
// (WritingScript) the back-end writes with, the model choice that goes with it and the
// model's language list.
//
// WritingScript: mode ("01" simple: one text of about `words`; "02" professional: `section`
// sections of about `section_words` each), language (a language's name), role, style,
// command (a list of lines). A set read from the settings, the history or a caller is used
// with whatever keys it holds.
class WritingInstructions
{
public:
    static inline const QString settingsKey = QStringLiteral("article_start_script4");
    static inline const QString simpleMode = QStringLiteral("01");
    static inline const QString professionalMode = QStringLiteral("02");

    // {"mode":"02","language":"英语","command":[],"words":0,"section":0,"section_words":0}.
    static QJsonObject defaultScript();
    // The set kept in the settings; the default set when none is kept or it is unreadable.
    static QJsonObject storedScript();
    static void storeScript(const QJsonObject &script);

    // The command box's text as a list: split at every "\n", empty lines kept; an empty text is
    // the empty list.
    static QJsonArray commandList(const QString &text);
    // The lines of a command list joined with "\n" (for the box).
    static QString commandText(const QJsonValue &command);
    // A box's whole number: an empty text is 0; blanks around and a sign are allowed; none for
    // anything else.
    static std::optional<qint64> wholeNumber(const QString &text);
    // A count as its box shows it: the number when above 0, else empty.
    static QString countText(const QJsonValue &value);

    WritingInstructions();

    const QJsonObject &script() const { return m_script; }
    void setScript(const QJsonObject &script) { m_script = script; }
    QString mode() const;
    bool isSimple() const { return mode() == simpleMode; }
    void setMode(const QString &mode) { m_script.insert(QStringLiteral("mode"), mode); }
    // Writes a key of the set (role, style, command, words, section, section_words).
    void setValue(const QString &key, const QJsonValue &value) { m_script.insert(key, value); }

    // Languages.
    QString language() const;
    qint64 languageId() const { return m_languageId; }
    // "指定语种 " + the set's language: the language box's hint.
    QString languageHint() const;
    const QJsonArray &languages() const { return m_languages; }
    // A new list of the model: the set's language stays only when the list has it.
    void applyLanguages(const QJsonArray &list);
    // A pick in the language box (an entry's id as text); none when no entry has it.
    void chooseLanguage(const QString &idText);
    // A set taken from the history: the chosen language follows its language, or is none
    // (id 0) when the list lacks it.
    void restore(const QJsonObject &script);

    // Models.
    // The entry that stands for no model: {"id":0,"name":"请选择GPT模型"}.
    static QJsonObject noModel();
    const QJsonArray &choices() const { return m_choices; }
    const QJsonObject &chosenModel() const { return m_chosen; }
    qint64 chosenModelId() const;
    // The accounts as choices after the placeholder, each with its title. The account with id
    // lookFor becomes the chosen model when it is usable: itself when chooseAccount, else the
    // remembered map; the placeholder otherwise.
    void setAccounts(const QJsonArray &accounts, qint64 lookFor, bool chooseAccount, const QJsonObject &remembered);
    // The account the account dialog returned in place of the choice at index (with its title).
    void replaceChoice(qsizetype index, const QJsonObject &account);
    void removeChoice(qsizetype index);
    void chooseModel(const QJsonObject &choice) { m_chosen = choice; }
    // g_name of lan.search: the chosen model's name, empty for the placeholder's.
    QString languageQuery() const;

private:
    QJsonObject m_script;
    QJsonArray m_languages;
    qint64 m_languageId = 0;
    QJsonArray m_choices;
    QJsonObject m_chosen;
};
