/*
 * Turns a well-formed JSON reply into a broken variant for a given mode, so that client code can
 * be tried against bad back-end answers. `apply` parses the reply and either returns a fixed body,
 * swaps the top-level code through `withCode`, or sends the data through `rewriteData`. That
 * function walks the tree with `rewrite`, calling a small per-mode edit on the members, and
 * serialises the result compactly. Modes about the transport pass the body through untouched. The
 * mode lists select ranges of the enum, so its order matters.
 */
#include "hostile_replies.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

#include <functional>

namespace HostileReplies {

namespace {

// Numbers JSON can carry but QJsonValue cannot make: written as this text, then replaced.
const QString kAbove53Placeholder = QStringLiteral("@@above-53-bits@@");
// 2^53 is 9007199254740992, so this is the first whole number a double cannot hold: a reader that
// goes through double ends up with a different id.
const QByteArray kAbove53 = "9007199254740993";

// The suffix includes the underscore: "site_list" matches, a key that is just "list" does not.
bool isListKey(const QString &key)
{
    return key.endsWith(QLatin1String("_list"));
}

// Matches "id" and "site_id", but not "ids" or "grid", so lists of ids and unrelated words keep
// their values.
bool isIdKey(const QString &key)
{
    return key == QLatin1String("id") || key.endsWith(QLatin1String("_id"));
}

// Rewrites every member of every map in value (depth first); edit gets the key and the member's
// value and returns the new value, or an undefined value to drop the member.
using Edit = std::function<QJsonValue(const QString &key, const QJsonValue &value)>;

// With items on, the texts that are items of a list (a list of names, say) go through edit too,
// with an empty key.
QJsonValue rewrite(const QJsonValue &value, const Edit &edit, bool items = false)
{
    // A list inside a list is handled by the recursion. Items do not count as members, so a map
    // that is an item has its members edited but is not itself passed to edit. The same goes for
    // the outermost value.
    if (value.isArray()) {
        QJsonArray result;
        for (const QJsonValue &item : value.toArray()) {
            if (items && item.isString())
                result.append(edit(QString(), item));
            else
                result.append(rewrite(item, edit, items));
        }
        return result;
    }
    if (!value.isObject())
        return value;
    QJsonObject result;
    const QJsonObject object = value.toObject();
    for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
        // The member is rewritten before edit sees it, so changes made further down are already in
        // the value. With an edit that wraps maps in lists, {"data":{"owner":{"id":1}}} becomes
        // {"data":[{"owner":[{"id":1}]}]}.
        const QJsonValue edited = edit(it.key(), rewrite(it.value(), edit, items));
        // An undefined result is how an edit removes a member, as ListMissing does; null is a real
        // value and is kept.
        if (!edited.isUndefined())
            result.insert(it.key(), edited);
    }
    return result;
}

QByteArray compact(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// The top-level code and msg stay as they were: the mutation is about the data.
QByteArray rewriteData(const QJsonObject &reply, const Edit &edit, bool items = false)
{
    // The key test holds at any depth, so a nested member named "code" also escapes the edit. The
    // outer object itself is not edited, so it is still an object and toObject keeps its members.
    QJsonObject result = rewrite(
                             reply,
                             [&edit](const QString &key, const QJsonValue &value) {
                                 return key == QLatin1String("code") ? value : edit(key, value);
                             },
                             items)
                             .toObject();
    // The walk has edited msg like other members, so the original is put back here. A reply
    // without msg does not gain one.
    if (reply.contains(QStringLiteral("msg")))
        result.insert(QStringLiteral("msg"), reply.value(QStringLiteral("msg")));
    return compact(result);
}

// The size is counted in UTF-16 units, not bytes. The piece has 16 units, so 65536 repeats give
// exactly 1048576; in UTF-8 a piece takes 26 bytes, which makes about 1.7 million bytes in the
// body. The final truncate keeps the length exact if the piece is changed.
QString oneMegabyteText()
{
    QString text;
    text.reserve(1 << 20);
    const QString piece = QStringLiteral("很长的文字 long text ");
    while (text.size() < (1 << 20))
        text += piece;
    text.truncate(1 << 20);
    return text;
}

// The marker comes first, so a check can look for it, and the original text stays at the end.
// Between them are an image, a link, control characters and a terminal colour sequence, which a
// plain text display must cope with.
QString markupText(const QString &original)
{
    return QString::fromUtf16(markupMarker) + QStringLiteral("<img src=x><a href=\"https://x.invalid\">链接</a>")
           + QChar(0x01) + QChar(0x07) + QStringLiteral("\x1b[31m") + QChar(0x7f) + original;
}

// The reply is taken by value, so the caller's object is not changed. An undefined code means the
// member is removed.
QByteArray withCode(QJsonObject reply, const QJsonValue &code)
{
    if (code.isUndefined())
        reply.remove(QStringLiteral("code"));
    else
        reply.insert(QStringLiteral("code"), code);
    return compact(reply);
}

} // namespace

QString name(Mode mode)
{
    // The switch has no default, so a compiler can warn when a new mode has no name here.
    switch (mode) {
    case Mode::NotJson: return QStringLiteral("not-json");
    case Mode::JsonNotObject: return QStringLiteral("json-not-object");
    case Mode::Empty: return QStringLiteral("empty");
    case Mode::CodeMissing: return QStringLiteral("code-missing");
    case Mode::CodeZeroText: return QStringLiteral("code-text-0");
    case Mode::CodeMinusOneText: return QStringLiteral("code-text-minus-1");
    case Mode::CodeWordText: return QStringLiteral("code-text-abc");
    case Mode::CodeReal: return QStringLiteral("code-real");
    case Mode::CodeNull: return QStringLiteral("code-null");
    case Mode::ListMissing: return QStringLiteral("list-missing");
    case Mode::ListNull: return QStringLiteral("list-null");
    case Mode::ListObject: return QStringLiteral("list-object");
    case Mode::ListItemsNotObjects: return QStringLiteral("list-items-not-objects");
    case Mode::MapIsList: return QStringLiteral("map-is-list");
    case Mode::IdText: return QStringLiteral("id-text");
    case Mode::IdNegative: return QStringLiteral("id-negative");
    case Mode::IdAbove53Bits: return QStringLiteral("id-above-2^53");
    case Mode::TextOneMegabyte: return QStringLiteral("text-1mb");
    case Mode::TextMarkup: return QStringLiteral("text-markup");
    case Mode::BodyCut: return QStringLiteral("body-cut");
    case Mode::ConnectionDrops: return QStringLiteral("connection-drops");
    case Mode::NeverAnswers: return QStringLiteral("never-answers");
    case Mode::AnswersAfterFiveSeconds: return QStringLiteral("answers-after-5s");
    }
    return QStringLiteral("unknown");
}

// Walks the enum by number, from NotJson to ConnectionDrops, 21 modes in all. A mode inserted
// between those two is picked up by itself; one added after ConnectionDrops is not, and needs a
// place in slowModes instead.
QList<Mode> perMethodModes()
{
    QList<Mode> modes;
    for (int mode = int(Mode::NotJson); mode <= int(Mode::ConnectionDrops); ++mode)
        modes.append(Mode(mode));
    return modes;
}

QList<Mode> slowModes()
{
    return {Mode::NeverAnswers, Mode::AnswersAfterFiveSeconds};
}

// Not the same split as slowModes: BodyCut and ConnectionDrops are transport modes too, yet they
// belong to the per-method list.
bool isTransportMode(Mode mode)
{
    return mode == Mode::BodyCut || mode == Mode::ConnectionDrops || mode == Mode::NeverAnswers
           || mode == Mode::AnswersAfterFiveSeconds;
}

QByteArray apply(Mode mode, const QByteArray &wellFormed)
{
    // A body that is not a JSON object gives an empty object here, so the modes below would then
    // work on a reply without members.
    const QJsonObject reply = QJsonDocument::fromJson(wellFormed).object();
    switch (mode) {
    case Mode::NotJson: return QByteArrayLiteral("<html><body><h1>502 Bad Gateway</h1></body></html>");
    // Valid JSON with a code in it, but inside an array, so a parser succeeds and only a check for
    // an object notices.
    case Mode::JsonNotObject: return QByteArrayLiteral("[0,\"ok\",{\"code\":0}]");
    case Mode::Empty: return {};
    case Mode::CodeMissing: return withCode(reply, QJsonValue(QJsonValue::Undefined));
    case Mode::CodeZeroText: return withCode(reply, QStringLiteral("0"));
    case Mode::CodeMinusOneText: return withCode(reply, QStringLiteral("-1"));
    case Mode::CodeWordText: return withCode(reply, QStringLiteral("abc"));
    // A number, but not a whole one: a cast to int would give 0, while QJsonValue::toInt falls
    // back to its default.
    case Mode::CodeReal: return withCode(reply, 0.5);
    case Mode::CodeNull: return withCode(reply, QJsonValue(QJsonValue::Null));
    case Mode::ListMissing:
        return rewriteData(reply, [](const QString &key, const QJsonValue &value) {
            return isListKey(key) ? QJsonValue(QJsonValue::Undefined) : value;
        });
    case Mode::ListNull:
        return rewriteData(reply, [](const QString &key, const QJsonValue &value) {
            return isListKey(key) ? QJsonValue(QJsonValue::Null) : value;
        });
    case Mode::ListObject:
        return rewriteData(reply, [](const QString &key, const QJsonValue &value) -> QJsonValue {
            if (!isListKey(key))
                return value;
            // Keyed by position, plus members that are no records at all.
            QJsonObject keyed{{QStringLiteral("count"), 3}, {QStringLiteral("note"), QStringLiteral("x")}};
            // A list [a, b] becomes {"0":a,"1":b,"count":3,"note":"x"}; the count is fixed and
            // does not follow the length. A value that is no list gives an empty array, leaving
            // just count and note.
            const QJsonArray items = value.toArray();
            for (qsizetype i = 0; i < items.size(); ++i)
                keyed.insert(QString::number(i), items.at(i));
            return keyed;
        });
    case Mode::ListItemsNotObjects:
        return rewriteData(reply, [](const QString &key, const QJsonValue &value) -> QJsonValue {
            if (!isListKey(key))
                return value;
            return QJsonArray{1, QStringLiteral("x"), QJsonValue(QJsonValue::Null), QJsonArray{1, 2}, true, 2.5};
        });
    case Mode::MapIsList:
        return rewriteData(reply, [](const QString &, const QJsonValue &value) -> QJsonValue {
            return value.isObject() ? QJsonValue(QJsonArray{value}) : value;
        });
    case Mode::IdText:
        return rewriteData(reply, [](const QString &key, const QJsonValue &value) -> QJsonValue {
            return isIdKey(key) && !value.isObject() && !value.isArray() ? QJsonValue(QStringLiteral("id-abc")) : value;
        });
    case Mode::IdNegative:
        return rewriteData(reply, [](const QString &key, const QJsonValue &value) -> QJsonValue {
            return isIdKey(key) && !value.isObject() && !value.isArray() ? QJsonValue(-7) : value;
        });
    case Mode::IdAbove53Bits: {
        QByteArray body = rewriteData(reply, [](const QString &key, const QJsonValue &value) -> QJsonValue {
            return isIdKey(key) && !value.isObject() && !value.isArray() ? QJsonValue(kAbove53Placeholder) : value;
        });
        // The quotes are part of the search, so the text member turns into a bare number:
        // "id":"@@above-53-bits@@" becomes "id":9007199254740993. This needs a placeholder without
        // characters that JSON would escape.
        const QByteArray quoted = QByteArray("\"") + kAbove53Placeholder.toLatin1() + QByteArray("\"");
        return body.replace(quoted, kAbove53);
    }
    case Mode::TextOneMegabyte: {
        // Each text key once (its first place in the reply): every field meets the long text,
        // without making a reply of a hundred megabytes.
        const QString text = oneMegabyteText();
        // Lives outside the lambda and is captured by reference, so it keeps its contents across
        // the whole walk. In a list of records, the first one with a given text key gets the long
        // text and later ones keep theirs.
        QSet<QString> done;
        return rewriteData(reply, [&text, &done](const QString &key, const QJsonValue &value) -> QJsonValue {
            if (!value.isString() || done.contains(key))
                return value;
            done.insert(key);
            return text;
        });
    }
    case Mode::TextMarkup: {
        // Every text, also the items of lists, and the message: it is what a failure toast shows.
        QJsonObject marked = QJsonDocument::fromJson(
                                 rewriteData(
                                     reply,
                                     [](const QString &, const QJsonValue &value) {
                                         return value.isString() ? QJsonValue(markupText(value.toString())) : value;
                                     },
                                     true))
                                 .object();
        // rewriteData has restored the plain msg, so it must be marked after that step. A reply
        // without msg gets one here, made of the markup alone.
        marked.insert(QStringLiteral("msg"), markupText(reply.value(QStringLiteral("msg")).toString()));
        return compact(marked);
    }
    case Mode::BodyCut:
    case Mode::ConnectionDrops:
    case Mode::NeverAnswers:
    case Mode::AnswersAfterFiveSeconds:
        return wellFormed;
    }
    return wellFormed;
}

} // namespace HostileReplies
