/*
 * Keeps an ad code record as a JSON object and turns it into a script, checks it and decides how
 * it is saved or deleted. A record starts in newRecord or is brought into the same shape by
 * fromItem; the with... functions then return changed copies. buildAdScript reads the setup part
 * and writes the script, and has to run again after a setup change for the script to follow.
 * saveProblem looks at the finished record, so it belongs after that step. No function here keeps
 * state between calls.
 */
#include "codes/ad_code.h"

#include "base/json_read.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>

namespace AdCode {

namespace {

const QString kSetup = QStringLiteral("setup");
const QString kBase = QStringLiteral("base");
const QString kScript = QStringLiteral("script");
const QString kFile = QStringLiteral("file");
// Three parallel lists inside setup. Index 0 is the sidebar box or the left box of the couplet,
// index 1 the right box.
const QStringList kListKeys{QStringLiteral("text"), QStringLiteral("image"), QStringLiteral("link")};

// The sidebar ad: one box at the bottom of the page on the side __side__.
const char kSidebarTemplate[] = R"JS(document.addEventListener('DOMContentLoaded', function () {
    var adBox = document.createElement('div');
    adBox.id = '__id__';
    adBox.style.position = 'fixed';
    adBox.style.bottom = '20px';
    adBox.style.__side__ = '20px';
    adBox.style.boxSizing = 'border-box';
    adBox.style.zIndex = '1000';
    adBox.style.display = 'flex';
    adBox.style.flexDirection = 'column';
    adBox.style.justifyContent = 'space-between';

    var adImage = document.createElement('img');
    adImage.src = '__image__';
    adImage.style.width = '100%';
    adImage.style.height = 'auto';
    adImage.style.borderRadius = '5px';
    adImage.style.cursor = 'pointer';
    adImage.title = '__text__';
    adImage.addEventListener('click', function () {
        window.open('__link__', '_blank');
    });

    var adContent = document.createElement('div');
    adContent.className = 'ad-content';
    adContent.style.textAlign = 'center';
    adContent.style.fontSize = '14px';
    adContent.style.color = '#333';
    adContent.addEventListener('click', function () {
        window.open('__link__', '_blank');
    });

    var closeBtn = document.createElement('div');
    closeBtn.className = 'close-btn';
    closeBtn.style.textAlign = 'right';
    closeBtn.style.cursor = 'pointer';
    closeBtn.style.color = '#999';
    closeBtn.style.fontSize = '16px';
    closeBtn.textContent = 'close';
    closeBtn.addEventListener('click', function () {
        adBox.style.display = 'none';
    });

    adBox.appendChild(adImage);
    adBox.appendChild(adContent);
    adBox.appendChild(closeBtn);
    document.body.appendChild(adBox);
});
)JS";

// The couplet ad: one box on each side, vertically centred.
const char kCoupletTemplate[] = R"JS(document.addEventListener('DOMContentLoaded', function () {
    createAd('left','__id0__', '__link0__', '__image0__', '__text0__');
    createAd('right','__id1__', '__link1__', '__image1__', '__text1__');
});

function createAd(position, divId, linkUrl, imageUrl, tooltip) {
    var adDiv = document.createElement('div');
    adDiv.id = divId;

    var adLink = document.createElement('a');
    adLink.href = linkUrl;
    adLink.target = '_blank';
    adLink.title = tooltip;
    var adImage = document.createElement('img');
    adImage.src = imageUrl;
    adImage.alt = tooltip;
    adLink.appendChild(adImage);

    var closeBtn = document.createElement('span');
    closeBtn.textContent = 'close';
    closeBtn.style.display = 'block';
    closeBtn.style.textAlign = 'center';
    closeBtn.style.marginTop = '0px';
    closeBtn.style.cursor = 'pointer';
    closeBtn.addEventListener('click', function () {
        adDiv.style.display = 'none';
    });

    adDiv.appendChild(adLink);
    adDiv.appendChild(closeBtn);
    document.body.appendChild(adDiv);

    if (position === 'left') {
        adDiv.style.position = 'fixed';
        adDiv.style.left = '0';
        adDiv.style.top = '50%';
        adDiv.style.transform = 'translateY(-50%)';
    } else if (position === 'right') {
        adDiv.style.position = 'fixed';
        adDiv.style.right = '0';
        adDiv.style.top = '50%';
        adDiv.style.transform = 'translateY(-50%)';
    }
}
)JS";

// Two upper-case digits, as a \x escape in JavaScript needs exactly two: 7 gives "07", 31 gives
// "1F".
QString hex2(uint value)
{
    return QString::number(value, 16).rightJustified(2, u'0').toUpper();
}

// A value as the inside of a single-quoted JavaScript string that also stays inert inside an
// HTML script element: no quote, backslash, line end or markup character gets through as such.
QString jsStringContent(const QString &value)
{
    QString out;
    out.reserve(value.size());
    // Works on UTF-16 units; both halves of a surrogate pair reach the default branch and are
    // copied unchanged, so emoji survive. The input it's<b> becomes it\'s\x3Cb\x3E.
    for (const QChar c : value) {
        const char16_t u = c.unicode();
        switch (u) {
        case u'\\': out += QStringLiteral("\\\\"); break;
        case u'\'': out += QStringLiteral("\\'"); break;
        case u'"': out += QStringLiteral("\\\""); break;
        case u'\r': out += QStringLiteral("\\r"); break;
        case u'\n': out += QStringLiteral("\\n"); break;
        case u'\t': out += QStringLiteral("\\t"); break;
        // This and the next character are line separators, which older JavaScript engines treat as
        // a line end inside a string literal.
        case 0x2028: out += QStringLiteral("\\u2028"); break;
        case 0x2029: out += QStringLiteral("\\u2029"); break;
        // Without this a value containing a closing script tag would end the surrounding HTML
        // element early.
        case u'<': out += QStringLiteral("\\x3C"); break;
        case u'>': out += QStringLiteral("\\x3E"); break;
        case u'&': out += QStringLiteral("\\x26"); break;
        default:
            if (u < 0x20 || u == 0x7F)
                out += QStringLiteral("\\x") + hex2(u);
            else
                out += c;
        }
    }
    return out;
}

// Fills every placeholder in one pass: an inserted value is never scanned again.
QString fill(const QString &script, const QHash<QString, QString> &values)
{
    // Text before at is already copied or replaced. A placeholder is a key of values with its
    // underscores, such as "__id__", and may occur more than once, as "__link__" does in the
    // sidebar template.
    QString out;
    out.reserve(script.size() + 256);
    qsizetype at = 0;
    while (at < script.size()) {
        const qsizetype open = script.indexOf(QStringLiteral("__"), at);
        if (open < 0)
            break;
        const qsizetype close = script.indexOf(QStringLiteral("__"), open + 2);
        if (close < 0)
            break;
        const QString name = script.mid(open, close + 2 - open);
        const auto found = values.constFind(name);
        // Not a known name, so only one character is copied and the search resumes right behind
        // it. In "___id__" the first try reads the whole text as a name; the second starts at
        // index 1 and finds "__id__".
        if (found == values.constEnd()) {
            out += script.mid(at, open + 1 - at);
            at = open + 1;
            continue;
        }
        out += script.mid(at, open - at);
        out += found.value();
        at = close + 2;
    }
    // Copies the rest, including an opening "__" that has no closing one.
    out += script.mid(at);
    return out;
}

// bounded(999) gives 0 to 998, so an id runs from "left-ad-0" to "left-ad-998".
QString elementId(const QString &prefix)
{
    return prefix + QString::number(QRandomGenerator::global()->bounded(999));
}

// Makes each item a text and guarantees indexes 0 and 1: ["a"] becomes ["a", ""]. Longer lists
// keep their extra items.
QJsonArray paddedList(const QJsonValue &value)
{
    QJsonArray out;
    for (const QJsonValue &item : JsonRead::array(value))
        out.append(JsonRead::text(item));
    while (out.size() < 2)
        out.append(QString());
    return out;
}

} // namespace

// An id of 0 marks a record not saved yet; offersKind and saveFlow both rely on that.
QJsonObject newRecord()
{
    return QJsonObject{{QStringLiteral("id"), 0},
                       {kBase, leftSidebar},
                       {kSetup, QJsonObject{{QStringLiteral("text"), QJsonArray{QString(), QString()}},
                                            {QStringLiteral("image"), QJsonArray{QString(), QString()}},
                                            {QStringLiteral("link"), QJsonArray{QString(), QString()}},
                                            {kFile, QString()}}},
                       {kScript, QString()}};
}

// Brings a received item into the shape the other functions expect, keeping its remaining members.
QJsonObject fromItem(const QJsonObject &item)
{
    QJsonObject code = item;
    const QJsonValue rawSetup = item.value(kSetup);
    // The setup may arrive as JSON text or as an object. Text that can't be parsed gives an empty
    // object, which the steps below fill with blank lists and a blank path.
    QJsonObject setup = rawSetup.isString() ? QJsonDocument::fromJson(rawSetup.toString().toUtf8()).object()
                                            : JsonRead::object(rawSetup);
    for (const QString &key : kListKeys)
        setup.insert(key, paddedList(setup.value(key)));
    setup.insert(kFile, JsonRead::text(setup.value(kFile)));
    code.insert(kSetup, setup);
    code.insert(kBase, JsonRead::text(item.value(kBase)));
    code.insert(kScript, JsonRead::text(item.value(kScript)));
    return code;
}

QString entry(const QJsonObject &code, const QString &key, int box)
{
    // An index beyond the list yields an undefined value from at() instead of failing.
    return JsonRead::text(JsonRead::array(JsonRead::object(code.value(kSetup)).value(key)).at(box));
}

// Takes the record by value, so the caller's own stays unchanged until it assigns the result.
QJsonObject withEntry(QJsonObject code, const QString &key, int box, const QString &value)
{
    QJsonObject setup = JsonRead::object(code.value(kSetup));
    QJsonArray list = paddedList(setup.value(key));
    // replace needs an existing index; the padding makes 0 and 1 valid even when the list was
    // missing.
    list.replace(box, value);
    setup.insert(key, list);
    code.insert(kSetup, setup);
    return code;
}

QString base(const QJsonObject &code)
{
    return JsonRead::text(code.value(kBase));
}

QString filePath(const QJsonObject &code)
{
    return JsonRead::text(JsonRead::object(code.value(kSetup)).value(kFile));
}

QJsonObject withFilePath(QJsonObject code, const QString &path)
{
    // Nested JSON objects are copies, so the changed setup must be inserted back into the record.
    QJsonObject setup = JsonRead::object(code.value(kSetup));
    setup.insert(kFile, path);
    code.insert(kSetup, setup);
    return code;
}

// Changes only the script member, in place. A kind other than the two sidebars and the couplet
// ends with an empty script, so calling this for a file replacement discards the code it holds.
void buildAdScript(QJsonObject &code)
{
    const QString kind = base(code);
    // Every entry is escaped here, before it goes between the quotes of a template.
    const auto value = [&code](const char *key, int box) {
        return jsStringContent(entry(code, QString::fromLatin1(key), box));
    };
    QString script;
    if (kind == leftSidebar || kind == rightSidebar) {
        const bool left = kind == leftSidebar;
        QString sidebar = QString::fromUtf8(kSidebarTemplate);
        // Done while the text is still the bare template, so an entry that happens to contain
        // "__side__" is not altered.
        sidebar.replace(QStringLiteral("__side__"), left ? QStringLiteral("left") : QStringLiteral("right"));
        script = fill(sidebar, {{QStringLiteral("__id__"), elementId(left ? QStringLiteral("left-ad-")
                                                                          : QStringLiteral("right-ad-"))},
                                {QStringLiteral("__image__"), value("image", 0)},
                                {QStringLiteral("__text__"), value("text", 0)},
                                {QStringLiteral("__link__"), value("link", 0)}});
    } else if (kind == couplet) {
        // The left box uses index 0 and the right box index 1. The different prefixes keep the two
        // ids distinct even when the random numbers match.
        script = fill(QString::fromUtf8(kCoupletTemplate),
                      {{QStringLiteral("__id0__"), elementId(QStringLiteral("left-ad-"))},
                       {QStringLiteral("__image0__"), value("image", 0)},
                       {QStringLiteral("__text0__"), value("text", 0)},
                       {QStringLiteral("__link0__"), value("link", 0)},
                       {QStringLiteral("__id1__"), elementId(QStringLiteral("right-ad-"))},
                       {QStringLiteral("__image1__"), value("image", 1)},
                       {QStringLiteral("__text1__"), value("text", 1)},
                       {QStringLiteral("__link1__"), value("link", 1)}});
    }
    code.insert(kScript, script);
}

// A new record may take any kind. A saved one can't cross between file replacement and the other
// kinds: with replaceFile as its base only replaceFile is offered, otherwise everything but that.
bool offersKind(qint64 codeId, const QString &currentBase, const QString &kind)
{
    if (codeId == 0)
        return true;
    if (kind == replaceFile)
        return currentBase == replaceFile;
    return currentBase != replaceFile;
}

std::optional<QString> filePathProblem(const QString &path)
{
    // An empty path fails here too, as it has no leading slash.
    if (!path.startsWith(u'/') || path.contains(u'\\'))
        return filePathHint;
    for (const QChar c : path) {
        // The category test adds the control characters from 0x80 to 0x9F to the two ranges
        // compared directly.
        if (c.unicode() < 0x20 || c.unicode() == 0x7F || c.category() == QChar::Other_Control)
            return filePathHint;
    }
    // Compares whole segments: "/a/../b" is refused, "/a/..b" passes.
    const QStringList segments = path.split(u'/');
    if (segments.contains(QStringLiteral("..")))
        return filePathHint;
    return std::nullopt;
}

// Returns the message for the first thing missing, or nothing when the record can be saved. The
// ad's text entries are not checked, so they may stay empty.
std::optional<QString> saveProblem(const QJsonObject &code)
{
    const QString kind = base(code);
    const auto empty = [&code](const char *key, int box) {
        return entry(code, QString::fromLatin1(key), box).isEmpty();
    };
    // Matches part of the base text, so one branch can serve several kinds that contain these
    // words.
    if (kind.contains(QStringLiteral("侧栏广告"))) {
        if (empty("image", 0))
            return QStringLiteral("请上传广告图");
        if (empty("link", 0))
            return QStringLiteral("请输入跳转链接");
    }
    if (kind.contains(couplet)) {
        if (empty("image", 0))
            return QStringLiteral("请上传左侧广告图");
        if (empty("link", 0))
            return QStringLiteral("请输入左侧跳转链接");
        if (empty("image", 1))
            return QStringLiteral("请上传右侧广告图");
        if (empty("link", 1))
            return QStringLiteral("请输入右侧跳转链接");
    }
    if (kind.contains(replaceFile)) {
        const QString path = filePath(code);
        if (path.isEmpty())
            return QStringLiteral("请输入文件路径");
        if (const auto problem = filePathProblem(path))
            return problem;
    }
    // Applies to every kind, so for the ads buildAdScript must have filled the script before this
    // check.
    if (JsonRead::text(code.value(kScript)).isEmpty())
        return QStringLiteral("请输入代码");
    return std::nullopt;
}

// Asks for confirmation only for a saved code that is carried somewhere: id 5 with a total of 3
// gives ConfirmSync, while id 0 or a total of 0 gives Direct.
SaveFlow saveFlow(qint64 codeId, qint64 carriedTotal)
{
    return codeId < 1 || carriedTotal < 1 ? SaveFlow::Direct : SaveFlow::ConfirmSync;
}

// Both conditions are needed for LocalOnly: replaceFile with a total of 2 gives it, but with a
// total of 0, or with another base, the result is RemoveEverywhere.
DeleteFlow deleteFlow(qint64 carriedTotal, const QString &base)
{
    return carriedTotal > 0 && base == replaceFile ? DeleteFlow::LocalOnly : DeleteFlow::RemoveEverywhere;
}

} // namespace AdCode
