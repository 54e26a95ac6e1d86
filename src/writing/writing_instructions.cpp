/*
 * Keeps the state behind the writing instruction panel: a JSON instruction set, the model choices
 * with the chosen one, and the languages of that model. Static helpers turn the set into settings
 * text and box text and back, while the object's methods keep its parts in step. The language
 * exists twice, as a name inside the set and as m_languageId, so a change of language has to go
 * through applyLanguages, chooseLanguage or restore to keep both equal. The choices list starts
 * with a placeholder at index 0, and the accounts follow it. A name lookup takes the first match.
 */
#include "writing/writing_instructions.h"

#include "base/app_globals.h"
#include "base/json_read.h"
#include "base/settings_store.h"
#include "writing/gpt_choice.h"

#include <QRegularExpression>

namespace {
const QString kLanguage = QStringLiteral("language");
// Both the placeholder's name and the mark languageQuery looks for, so the two uses have to share
// this constant.
const QString kNoModelName = QStringLiteral("请选择GPT模型");

// The first entry of the list whose name is name.
std::optional<QJsonObject> languageNamed(const QJsonArray &list, const QString &name)
{
    for (const QJsonValue &value : list) {
        const QJsonObject entry = value.toObject();
        if (JsonRead::text(entry.value(QStringLiteral("name"))) == name)
            return entry;
    }
    return std::nullopt;
}
} // namespace

QJsonObject WritingInstructions::defaultScript()
{
    return QJsonObject{{QStringLiteral("mode"), professionalMode},
                       {kLanguage, QStringLiteral("英语")},
                       {QStringLiteral("command"), QJsonArray()},
                       {QStringLiteral("words"), 0},
                       {QStringLiteral("section"), 0},
                       {QStringLiteral("section_words"), 0}};
}

// Three cases end in the default set: no settings store, no kept text, and a text that gives an
// empty object, which includes a stored "{}".
QJsonObject WritingInstructions::storedScript()
{
    SettingsStore *store = globals().settings;
    const std::optional<QString> text = store ? store->getString(settingsKey) : std::nullopt;
    if (!text)
        return defaultScript();
    const QJsonObject script = JsonText::object(*text);
    return script.isEmpty() ? defaultScript() : script;
}

void WritingInstructions::storeScript(const QJsonObject &script)
{
    if (SettingsStore *store = globals().settings)
        store->setString(settingsKey, JsonText::compact(script));
}

QJsonArray WritingInstructions::commandList(const QString &text)
{
    // Splitting an empty text would give a list with one empty line, so an empty box is handled
    // first. "a\n\nb" gives "a", "" and "b".
    if (text.isEmpty())
        return {};
    return QJsonArray::fromStringList(text.split(u'\n'));
}

QString WritingInstructions::commandText(const QJsonValue &command)
{
    QStringList lines;
    for (const QJsonValue &line : JsonRead::array(command))
        lines.append(JsonRead::text(line));
    return lines.join(u'\n');
}

// The pattern decides the form and toLongLong the range. " +12 " gives 12, while "1.5" and a text
// of blanks only fail the pattern. 9223372036854775808 passes it but exceeds qint64, so ok turns
// false and the result is none.
std::optional<qint64> WritingInstructions::wholeNumber(const QString &text)
{
    if (text.isEmpty())
        return 0;
    static const QRegularExpression pattern(QStringLiteral("^\\s*[+-]?\\d+\\s*$"));
    if (!pattern.match(text).hasMatch())
        return std::nullopt;
    bool ok = false;
    const qint64 value = text.trimmed().toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return value;
}

// Counterpart of wholeNumber: 0 shows as an empty box, and an empty box reads back as 0.
QString WritingInstructions::countText(const QJsonValue &value)
{
    const qint64 count = JsonRead::integer(value, 0);
    return count > 0 ? QString::number(count) : QString();
}

// Until applyLanguages has run, the language list is empty and the id is 0, although the default
// set already names a language.
WritingInstructions::WritingInstructions()
    : m_script(defaultScript()), m_choices{noModel()}, m_chosen(noModel())
{
}

QString WritingInstructions::mode() const
{
    return JsonRead::text(m_script.value(QStringLiteral("mode")));
}

QString WritingInstructions::language() const
{
    return JsonRead::text(m_script.value(kLanguage));
}

QString WritingInstructions::languageHint() const
{
    return QStringLiteral("指定语种 ") + language();
}

void WritingInstructions::applyLanguages(const QJsonArray &list)
{
    m_languages = list;
    // Read before the next line clears it in the set. When the new list lacks this name, the set
    // keeps an empty language and id 0, and a later list that has the name again does not bring it
    // back.
    const QString wanted = language();
    m_script.insert(kLanguage, QString());
    m_languageId = 0;
    if (const std::optional<QJsonObject> entry = languageNamed(list, wanted)) {
        m_script.insert(kLanguage, JsonRead::text(entry->value(QStringLiteral("name"))));
        m_languageId = JsonRead::integer(entry->value(QStringLiteral("id")), 0);
    }
}

// The box hands back an id as text, so the ids are compared as text. An unknown id leaves both the
// name and m_languageId as they were.
void WritingInstructions::chooseLanguage(const QString &idText)
{
    for (const QJsonValue &value : m_languages) {
        const QJsonObject entry = value.toObject();
        if (JsonRead::text(entry.value(QStringLiteral("id"))) != idText)
            continue;
        m_script.insert(kLanguage, JsonRead::text(entry.value(QStringLiteral("name"))));
        m_languageId = JsonRead::integer(entry.value(QStringLiteral("id")), 0);
        return;
    }
}

// Unlike applyLanguages, this keeps the set's language name even when the list lacks it; only the
// id falls to 0.
void WritingInstructions::restore(const QJsonObject &script)
{
    m_script = script;
    const std::optional<QJsonObject> entry = languageNamed(m_languages, language());
    m_languageId = entry ? JsonRead::integer(entry->value(QStringLiteral("id")), 0) : 0;
}

QJsonObject WritingInstructions::noModel()
{
    return GptChoice::placeholder(kNoModelName);
}

qint64 WritingInstructions::chosenModelId() const
{
    return GptChoice::idOf(m_chosen);
}

void WritingInstructions::setAccounts(const QJsonArray &accounts, qint64 lookFor, bool chooseAccount,
                                      const QJsonObject &remembered)
{
    m_choices = QJsonArray{noModel()};
    m_chosen = noModel();
    bool matched = false;
    for (const QJsonValue &value : accounts) {
        const QJsonObject account = GptChoice::withTitle(JsonRead::object(value));
        m_choices.append(account);
        // Only the first account with the id counts. If that one is not usable, the placeholder
        // stays chosen, and a later account with the same id is merely appended to the choices.
        if (matched || GptChoice::idOf(account) != lookFor)
            continue;
        matched = true;
        if (GptChoice::isUsable(account))
            m_chosen = chooseAccount ? account : remembered;
    }
}

void WritingInstructions::replaceChoice(qsizetype index, const QJsonObject &account)
{
    if (index >= 0 && index < m_choices.size())
        m_choices.replace(index, GptChoice::withTitle(account));
}

void WritingInstructions::removeChoice(qsizetype index)
{
    // Index 0 is refused so that the placeholder stays in the list. The chosen model is not
    // touched, so a caller that removes the chosen account has to call chooseModel itself.
    if (index > 0 && index < m_choices.size())
        m_choices.removeAt(index);
}

QString WritingInstructions::languageQuery() const
{
    const QString name = JsonRead::text(m_chosen.value(QStringLiteral("name")));
    return name == kNoModelName ? QString() : name;
}
