// The ad code record: the scripts built from its templates, run against a small page model in
// a JavaScript engine, the kinds a code offers, the save checks and the save/delete decisions.
#include "codes/ad_code.h"

#include <QJSEngine>
#include <QJsonArray>
#include <QRegularExpression>
#include <QSet>
#include <QtTest>

namespace {

// A page model just large enough for the templates: elements keep their properties, styles,
// click handlers and children; window.open and the DOMContentLoaded listeners are recorded.
const char kPage[] = R"JS(
var opened = [];
var listeners = [];
var leaked = false;
function makeElement(tag) {
    return { tag: tag, style: {}, children: [], clicks: [],
             addEventListener: function (kind, handler) { if (kind === 'click') this.clicks.push(handler); },
             appendChild: function (child) { this.children.push(child); } };
}
var document = {
    body: makeElement('body'),
    createElement: makeElement,
    addEventListener: function (kind, handler) { if (kind === 'DOMContentLoaded') listeners.push(handler); }
};
var window = { open: function (url, target) { opened.push([url, target]); } };
function alert() { leaked = true; }
)JS";

// Fills both boxes whatever the kind. QStringList::value() gives an empty string past the end of a
// list, so a caller may pass one entry, or none: images {"a"} sets box 0 to "a" and box 1 to "".
QJsonObject code(const QString &base, const QStringList &images, const QStringList &texts, const QStringList &links)
{
    // Each withEntry call returns a changed copy of the record, so the result has to be assigned
    // back or the entry is lost.
    QJsonObject record = AdCode::newRecord();
    record.insert("base", base);
    for (int box = 0; box < 2; ++box) {
        record = AdCode::withEntry(record, "image", box, images.value(box));
        record = AdCode::withEntry(record, "text", box, texts.value(box));
        record = AdCode::withEntry(record, "link", box, links.value(box));
    }
    return record;
}

// Runs the script and its DOMContentLoaded listeners; the engine then holds the page.
bool runScript(QJSEngine &engine, const QString &script)
{
    // The page must be evaluated before the script, which uses document and window as soon as it
    // runs. Evaluating it also sets opened, listeners and leaked back to their start values.
    engine.evaluate(QString::fromUtf8(kPage));
    // The listener loop is joined to the script so that one result covers a syntax error, an error
    // while the script runs and an error inside a listener. The line break before the loop keeps a
    // trailing // comment in the script from swallowing it.
    const QJSValue result = engine.evaluate(script + QStringLiteral("\nfor (var i = 0; i < listeners.length; ++i) listeners[i]();"));
    if (result.isError()) {
        qWarning() << result.toString();
        return false;
    }
    return true;
}

// Evaluates in the engine's global scope, so a var declared by one call (box, img, content, close)
// can be used by the calls after it, and their order matters. The value of the last statement is
// returned as text; an error comes back as its message and so fails the comparison.
QString js(QJSEngine &engine, const QString &expression)
{
    return engine.evaluate(expression).toString();
}

// Puts into one value what could end or alter a quoted JavaScript string: both quotes, a
// backslash, CR, LF, the separators U+2028 and U+2029, a control character and a closing script
// tag. __text__ looks like a template marker and must survive as plain text. The tail closes a
// string and calls alert(1); if it ever runs as code, the page's alert() sets leaked.
const QString kHostile = QStringLiteral("a'b\"c\\d\r\ne\tf\u2028g\u2029h</script><b>&amp;\x01__text__'); alert(1); //");

} // namespace

// Qt Test pairs each slot with the slot of the same name ending in _data and runs it once for each
// row, with the row's values read by QFETCH. A renamed slot needs its _data partner renamed too.
class TestAdCode final : public QObject
{
    Q_OBJECT

private slots:
    void sidebarScriptRuns_data();
    void sidebarScriptRuns();
    void coupletScriptRuns_data();
    void coupletScriptRuns();
    void ordinaryValuesStandAsTheyAre();
    void idsAreDrawnAfreshEachBuild();
    void kindsWithoutTemplateEmptyTheScript_data();
    void kindsWithoutTemplateEmptyTheScript();
    void storedSetupIsRead_data();
    void storedSetupIsRead();
    void offeredKinds_data();
    void offeredKinds();
    void filePathCheck_data();
    void filePathCheck();
    void saveChecksInOrder_data();
    void saveChecksInOrder();
};

// The side column repeats in words what the kind implies, because the test builds the expected id
// prefix and the style property name from it.
void TestAdCode::sidebarScriptRuns_data()
{
    QTest::addColumn<QString>("base");
    QTest::addColumn<QString>("side");
    QTest::addColumn<QString>("value");
    QTest::newRow("left, ordinary") << AdCode::leftSidebar << "left" << "https://img.example.com/a.png";
    QTest::newRow("right, ordinary") << AdCode::rightSidebar << "right" << "夏季促销";
    QTest::newRow("left, hostile") << AdCode::leftSidebar << "left" << kHostile;
    QTest::newRow("right, hostile") << AdCode::rightSidebar << "right" << kHostile;
    // The test puts a letter before the value, so this row gives "I", "T" and "L" as image, text
    // and link, not empty entries.
    QTest::newRow("empty") << AdCode::leftSidebar << "left" << "";
}

void TestAdCode::sidebarScriptRuns()
{
    QFETCH(QString, base);
    QFETCH(QString, side);
    QFETCH(QString, value);
    // Different first letters show up a mix-up of fields: an image address that landed in the
    // title would read "I..." where "T..." is expected.
    QJsonObject record = code(base, {"I" + value}, {"T" + value}, {"L" + value});
    AdCode::buildAdScript(record);
    const QString script = record.value("script").toString();
    QVERIFY(!script.contains(u'\n' + QStringLiteral("</script")));
    // An HTML parser ends a script element at its closing tag even inside a string literal, so the
    // tag from the hostile value must not stand in the script as it is. The comparisons of src and
    // title below show that the running script still restores it.
    QVERIFY(!script.contains(QStringLiteral("</script>")));

    QJSEngine engine;
    QVERIFY(runScript(engine, script));
    // Checked once after loading and again at the end, because the link value is only used when a
    // click handler runs.
    QCOMPARE(js(engine, "String(leaked)"), QStringLiteral("false"));
    QCOMPARE(js(engine, "document.body.children.length"), QStringLiteral("1"));
    QCOMPARE(js(engine, "var box = document.body.children[0]; box.tag"), QStringLiteral("div"));
    QVERIFY(QRegularExpression('^' + side + "-ad-(0|[1-9][0-9]{0,2})$").match(js(engine, "box.id")).hasMatch());
    // The pattern above also lets 999 through, so the upper limit is checked on its own. The
    // offset skips the side and "-ad-": for "left-ad-57" it is 4 + 4 = 8, which leaves "57".
    QVERIFY(js(engine, "box.id").mid(side.size() + 4).toInt() < 999);
    QCOMPARE(js(engine, "[box.style.position, box.style.bottom, box.style." + side +
                            ", box.style.boxSizing, box.style.zIndex, box.style.display, box.style.flexDirection, "
                            "box.style.justifyContent].join('|')"),
             QStringLiteral("fixed|20px|20px|border-box|1000|flex|column|space-between"));
    const QString other = side == "left" ? "right" : "left";
    // Style objects of the page model start empty, so a property the script never set reads as
    // undefined. This catches a box pinned to both sides.
    QCOMPARE(js(engine, "String(box.style." + other + ")"), QStringLiteral("undefined"));
    // Fixes the order of the children, which the lookups by index below rely on. An element
    // without a class gives an empty part after the dot, hence "img." for the image.
    QCOMPARE(js(engine, "box.children.map(function (c) { return c.tag + '.' + (c.className || ''); }).join(',')"),
             QStringLiteral("img.,div.ad-content,div.close-btn"));
    // The image: the values come back exactly, whatever they hold.
    QCOMPARE(js(engine, "var img = box.children[0]; img.src"), "I" + value);
    QCOMPARE(js(engine, "img.title"), "T" + value);
    QCOMPARE(js(engine, "[img.style.width, img.style.height, img.style.borderRadius, img.style.cursor].join('|')"),
             QStringLiteral("100%|auto|5px|pointer"));
    // The final 0 is the number of children: the content box stays empty, and the text entry is
    // expected in the image's title instead.
    QCOMPARE(js(engine, "var content = box.children[1]; [content.style.textAlign, content.style.fontSize, "
                        "content.style.color, content.children.length].join('|')"),
             QStringLiteral("center|14px|#333|0"));
    QCOMPARE(js(engine, "var close = box.children[2]; [close.style.textAlign, close.style.cursor, close.style.color, "
                        "close.style.fontSize, close.textContent].join('|')"),
             QStringLiteral("right|pointer|#999|16px|close"));
    // Both the image and the content box open the link in a new window; close hides the box.
    QCOMPARE(js(engine, "img.clicks[0](); content.clicks[0](); opened.length"), QStringLiteral("2"));
    QCOMPARE(js(engine, "opened[0][0]"), "L" + value);
    // Joins the address from the second click with the target from the first, so that with the
    // check above both the address of each click and the _blank target are covered.
    QCOMPARE(js(engine, "opened[1][0] + '|' + opened[0][1]"), "L" + value + "|_blank");
    QCOMPARE(js(engine, "close.clicks[0](); box.style.display"), QStringLiteral("none"));
    QCOMPARE(js(engine, "String(leaked)"), QStringLiteral("false"));
}

void TestAdCode::coupletScriptRuns_data()
{
    QTest::addColumn<QString>("value");
    QTest::newRow("ordinary") << "https://www.example.com/";
    QTest::newRow("hostile") << kHostile;
}

void TestAdCode::coupletScriptRuns()
{
    QFETCH(QString, value);
    // The digit after the letter is the box number, so swapped sides fail as well as swapped
    // fields: the left image must read "I0..." and the right one "I1...".
    QJsonObject record = code(AdCode::couplet, {"I0" + value, "I1" + value}, {"T0" + value, "T1" + value},
                              {"L0" + value, "L1" + value});
    AdCode::buildAdScript(record);

    QJSEngine engine;
    QVERIFY(runScript(engine, record.value("script").toString()));
    QCOMPARE(js(engine, "document.body.children.length"), QStringLiteral("2"));
    const char *sides[] = {"left", "right"};
    // Box 0 is the left one and box 1 the right one, both in the record's lists and in the order
    // in which the script appends them to the body.
    for (int box = 0; box < 2; ++box) {
        const QString side = QString::fromLatin1(sides[box]);
        const QString n = QString::number(box);
        const QString div = "document.body.children[" + n + "]";
        QVERIFY(QRegularExpression('^' + side + "-ad-(0|[1-9][0-9]{0,2})$").match(js(engine, div + ".id")).hasMatch());
        QCOMPARE(js(engine, div + ".children.map(function (c) { return c.tag; }).join(',')"), QStringLiteral("a,span"));
        const QString link = div + ".children[0]";
        QCOMPARE(js(engine, link + ".href"), "L" + n + value);
        QCOMPARE(js(engine, link + ".target"), QStringLiteral("_blank"));
        QCOMPARE(js(engine, link + ".title"), "T" + n + value);
        QCOMPARE(js(engine, link + ".children[0].tag"), QStringLiteral("img"));
        QCOMPARE(js(engine, link + ".children[0].src"), "I" + n + value);
        QCOMPARE(js(engine, link + ".children[0].alt"), "T" + n + value);
        // The expression declares s in both rounds of the loop on the same engine; var allows
        // that, while let or const would make the second round an error. Top 50% with
        // translateY(-50%) centres the box vertically.
        QCOMPARE(js(engine, "var s = " + div + ".style; [s.position, s." + side + ", s.top, s.transform].join('|')"),
                 QStringLiteral("fixed|0|50%|translateY(-50%)"));
        const QString close = div + ".children[1]";
        QCOMPARE(js(engine, "var c = " + close + "; [c.textContent, c.style.display, c.style.textAlign, "
                            "c.style.marginTop, c.style.cursor].join('|')"),
                 QStringLiteral("close|block|center|0px|pointer"));
        QCOMPARE(js(engine, close + ".clicks[0](); " + div + ".style.display"), QStringLiteral("none"));
    }
    QCOMPARE(js(engine, "String(leaked)"), QStringLiteral("false"));
}

void TestAdCode::ordinaryValuesStandAsTheyAre()
{
    // Values without quotes, backslashes, line ends or markup characters go in as they are.
    QJsonObject record = code(AdCode::leftSidebar, {"https://img.example.com/a.png?x=1"}, {"夏季 促销"},
                              {"https://www.example.com/p?id=2"});
    AdCode::buildAdScript(record);
    const QString script = record.value("script").toString();
    // The script has to wait for DOMContentLoaded because it appends to document.body, which may
    // not exist yet when a script in the page head runs.
    QVERIFY(script.startsWith("document.addEventListener('DOMContentLoaded', function () {"));
    QVERIFY(script.contains("'https://img.example.com/a.png?x=1'"));
    QVERIFY(script.contains("'夏季 促销'"));
    // Two calls are expected, one in the click handler of the image and one in that of the content
    // box.
    QCOMPARE(script.count("window.open('https://www.example.com/p?id=2', '_blank');"), 2);
    // The values used here hold no double underscore, so one found in the script would be a
    // template marker left unfilled.
    QVERIFY(!script.contains("__"));

    record = code(AdCode::couplet, {"a.png", "b.png"}, {"左", "右"}, {"https://l.example", "https://r.example"});
    AdCode::buildAdScript(record);
    const QString couplet = record.value("script").toString();
    // Fixes the argument order of the generated calls: side, id, link, image, tooltip. Only the
    // number in the id is left open, since it changes from build to build; the two patterns hold
    // the literal text otherwise, with dots and brackets escaped.
    QVERIFY(QRegularExpression(R"(createAd\('left','left-ad-\d+', 'https://l\.example', 'a\.png', '左'\);)")
                .match(couplet).hasMatch());
    QVERIFY(QRegularExpression(R"(createAd\('right','right-ad-\d+', 'https://r\.example', 'b\.png', '右'\);)")
                .match(couplet).hasMatch());
    QVERIFY(couplet.contains("function createAd(position, divId, linkUrl, imageUrl, tooltip) {"));
}

// Builds from the same record again and again, which shows two things: the numbers vary, and
// nothing else does, so a script left from an earlier build has no effect on the next one.
void TestAdCode::idsAreDrawnAfreshEachBuild()
{
    const QRegularExpression id(R"((left|right)-ad-(\d+))");
    QSet<QString> scripts;
    QSet<int> numbers;
    QJsonObject record = code(AdCode::couplet, {"a", "b"}, {}, {"c", "d"});
    for (int i = 0; i < 60; ++i) {
        AdCode::buildAdScript(record);
        const QString script = record.value("script").toString();
        scripts.insert(script);
        auto matches = id.globalMatch(script);
        int found = 0;
        while (matches.hasNext()) {
            const int number = matches.next().captured(2).toInt();
            // The allowed numbers are 0 to 998, the same range the sidebar test checks.
            QVERIFY(number >= 0 && number < 999);
            numbers.insert(number);
            ++found;
        }
        // One id for each of the two boxes. A template that repeated an id elsewhere in the script
        // would fail here.
        QCOMPARE(found, 2);
        // Apart from the numbers, every build is the same script.
        QString without = script;
        // Keeps the side and blanks the number, so "left-ad-17" and "left-ad-402" both become
        // "left-ad-N" and the scripts can be compared as text.
        without.replace(id, QStringLiteral("\\1-ad-N"));
        // The second build works on a copy of the record, so the record used by the loop keeps the
        // script that was just examined.
        QCOMPARE(without, [&] {
            QJsonObject again = record;
            AdCode::buildAdScript(again);
            return again.value("script").toString().replace(id, QStringLiteral("\\1-ad-N"));
        }());
    }
    // With two numbers out of 999 there are about a million possible pairs, so a repeat among 60
    // scripts is rare. The limit leaves room for chance and still fails for a fixed id.
    QVERIFY(scripts.size() > 50);
    // The 60 rounds draw 120 numbers. If they are spread evenly over 999 values, about 113
    // different ones are to be expected, far above the limit.
    QVERIFY(numbers.size() > 50);
}

void TestAdCode::kindsWithoutTemplateEmptyTheScript_data()
{
    QTest::addColumn<QString>("base");
    QTest::newRow("custom") << AdCode::custom;
    QTest::newRow("replace file") << AdCode::replaceFile;
    QTest::newRow("no kind") << "";
    QTest::newRow("unknown") << "其它";
}

void TestAdCode::kindsWithoutTemplateEmptyTheScript()
{
    QFETCH(QString, base);
    QJsonObject record = code(base, {"a"}, {"b"}, {"c"});
    // The script is filled beforehand to show that a build clears it for these kinds, even where
    // the code was typed in by hand. A caller that wants to keep typed code must not build for
    // them.
    record.insert("script", "typed();");
    AdCode::buildAdScript(record);
    QCOMPARE(record.value("script").toString(), QString());
}

void TestAdCode::storedSetupIsRead_data()
{
    QTest::addColumn<QJsonValue>("setup");
    QTest::addColumn<QStringList>("images");
    QTest::addColumn<QString>("file");
    QTest::newRow("map, full") << QJsonValue(QJsonObject{{"image", QJsonArray{"a", "b"}}, {"file", "/x.php"}})
                               << QStringList{"a", "b"} << "/x.php";
    // The setup may also arrive as JSON text instead of an object. The list with one entry is
    // filled up to two, so the second image reads as empty; the missing "file" gives an empty
    // path.
    QTest::newRow("JSON text, one entry") << QJsonValue(R"({"image":["a"],"text":[],"link":["l"]})")
                                          << QStringList{"a", ""} << "";
    QTest::newRow("JSON text, broken") << QJsonValue("{not json") << QStringList{"", ""} << "";
    QTest::newRow("absent") << QJsonValue() << QStringList{"", ""} << "";
    // A number in a list is read as its text, so 5 becomes "5" and is not dropped.
    QTest::newRow("numbers in lists") << QJsonValue(QJsonObject{{"image", QJsonArray{5}}}) << QStringList{"5", ""}
                                      << "";
}

void TestAdCode::storedSetupIsRead()
{
    QFETCH(QJsonValue, setup);
    QFETCH(QStringList, images);
    QFETCH(QString, file);
    // The id does not fit into 32 bits, so reading it with toInt() further on would lose it; the
    // check uses toInteger().
    QJsonObject item{{"id", 251016093000LL}, {"name", "n"}, {"base", "自定义"}, {"script", "s();"}};
    // A null value stands for "no setup" in the rows and is not inserted, so the "absent" row
    // tests a record without the key.
    if (!setup.isUndefined() && !setup.isNull())
        item.insert("setup", setup);
    const QJsonObject record = AdCode::fromItem(item);
    QCOMPARE(record.value("id").toInteger(), 251016093000LL);
    QCOMPARE(record.value("script").toString(), QStringLiteral("s();"));
    // Holds for broken and absent setups too: each list has two entries after reading, so code
    // that goes over both boxes needs no length check.
    for (const char *key : {"image", "text", "link"})
        QCOMPARE(record.value("setup").toObject().value(key).toArray().size(), 2);
    QCOMPARE(AdCode::entry(record, "image", 0), images.at(0));
    QCOMPARE(AdCode::entry(record, "image", 1), images.at(1));
    QCOMPARE(AdCode::filePath(record), file);
}

// An id of 0 means a code not saved yet, which may take any kind. Once saved, a replace-file code
// stays one and the others cannot become one; a saved code whose kind is unticked counts among the
// others.
void TestAdCode::offeredKinds_data()
{
    QTest::addColumn<qint64>("codeId");
    QTest::addColumn<QString>("base");
    QTest::addColumn<QString>("offered");
    // Order of the columns: left, right, couplet, custom, replace file.
    QTest::newRow("new code") << qint64(0) << AdCode::leftSidebar << "11111";
    QTest::newRow("new code, replace file ticked") << qint64(0) << AdCode::replaceFile << "11111";
    QTest::newRow("new code, no kind") << qint64(0) << "" << "11111";
    QTest::newRow("existing script code") << qint64(4) << AdCode::couplet << "11110";
    QTest::newRow("existing custom code") << qint64(4) << AdCode::custom << "11110";
    QTest::newRow("existing replace file") << qint64(4) << AdCode::replaceFile << "00001";
    QTest::newRow("existing, kind unticked") << qint64(4) << "" << "11110";
}

void TestAdCode::offeredKinds()
{
    QFETCH(qint64, codeId);
    QFETCH(QString, base);
    QFETCH(QString, offered);
    const QStringList kinds{AdCode::leftSidebar, AdCode::rightSidebar, AdCode::couplet, AdCode::custom,
                            AdCode::replaceFile};
    // Collects the answers as one digit per kind, in the order of the list, so a failure shows the
    // whole row at once: a saved couplet gives "11110".
    QString shown;
    for (const QString &kind : kinds)
        shown += AdCode::offersKind(codeId, base, kind) ? u'1' : u'0';
    QCOMPARE(shown, offered);
}

void TestAdCode::filePathCheck_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("root file") << "/index.php" << true;
    QTest::newRow("nested") << "/wp-content/themes/a/header.php" << true;
    // Only a path segment that is exactly ".." is refused; dots within a name are allowed.
    QTest::newRow("dots inside a name") << "/a..b/c...php" << true;
    QTest::newRow("chinese name") << "/模板/首页.html" << true;
    QTest::newRow("no leading slash") << "index.php" << false;
    QTest::newRow("parent segment") << "/../etc/passwd" << false;
    QTest::newRow("parent segment at the end") << "/a/.." << false;
    // Split at slashes alone, this path has no ".." segment, so it must be refused for the
    // backslash itself.
    QTest::newRow("backslash") << "/a\\..\\b" << false;
    QTest::newRow("line end") << "/a\nb" << false;
    // The character is added on its own because a NUL inside a plain literal would end the text
    // there.
    QTest::newRow("nul") << QStringLiteral("/a") + QChar(0) + "b" << false;
    QTest::newRow("C1 control") << QStringLiteral("/a") + QChar(0x85) + "b" << false;
}

void TestAdCode::filePathCheck()
{
    QFETCH(QString, path);
    QFETCH(bool, accepted);
    const std::optional<QString> problem = AdCode::filePathProblem(path);
    // An empty optional means the path is accepted; each refusal, whatever its cause, carries the
    // same hint text.
    QCOMPARE(!problem, accepted);
    if (problem)
        QCOMPARE(*problem, AdCode::filePathHint);
}

void TestAdCode::saveChecksInOrder_data()
{
    QTest::addColumn<QJsonObject>("record");
    QTest::addColumn<QString>("problem");
    // The texts stay empty in each row, so the rows expecting no problem also show that a text is
    // not required.
    const auto with = [](QString base, QStringList images, QStringList links, QString script, QString file = {}) {
        QJsonObject record = code(base, images, {}, links);
        record.insert("script", script);
        return AdCode::withFilePath(record, file);
    };
    QTest::newRow("sidebar, no image") << with(AdCode::leftSidebar, {}, {}, "") << "请上传广告图";
    QTest::newRow("sidebar, no link") << with(AdCode::rightSidebar, {"i"}, {}, "") << "请输入跳转链接";
    QTest::newRow("sidebar, no text needed") << with(AdCode::leftSidebar, {"i"}, {"l"}, "s") << "";
    QTest::newRow("couplet, no left image") << with(AdCode::couplet, {}, {"l", "r"}, "s") << "请上传左侧广告图";
    QTest::newRow("couplet, no left link") << with(AdCode::couplet, {"i", "j"}, {}, "s") << "请输入左侧跳转链接";
    // The left side is complete while the right one lacks image and link, and the image is
    // reported. The order is left image, left link, right image, right link.
    QTest::newRow("couplet, no right image") << with(AdCode::couplet, {"i"}, {"l"}, "s") << "请上传右侧广告图";
    QTest::newRow("couplet, no right link") << with(AdCode::couplet, {"i", "j"}, {"l"}, "s") << "请输入右侧跳转链接";
    QTest::newRow("couplet, complete") << with(AdCode::couplet, {"i", "j"}, {"l", "r"}, "s") << "";
    QTest::newRow("file, no path") << with(AdCode::replaceFile, {}, {}, "") << "请输入文件路径";
    // Both the path and the code are wrong here; the path is reported first.
    QTest::newRow("file, bad path before code")
        << with(AdCode::replaceFile, {}, {}, "", "../x") << AdCode::filePathHint;
    QTest::newRow("file, no code") << with(AdCode::replaceFile, {}, {}, "", "/x.php") << "请输入代码";
    QTest::newRow("file, complete") << with(AdCode::replaceFile, {}, {}, "<?php", "/x.php") << "";
    QTest::newRow("custom, no code") << with(AdCode::custom, {}, {}, "") << "请输入代码";
    // A record without a kind needs no image, link or path, but still needs code.
    QTest::newRow("no kind, no code") << with("", {}, {}, "") << "请输入代码";
    QTest::newRow("no kind, code") << with("", {}, {}, "x") << "";
}

void TestAdCode::saveChecksInOrder()
{
    QFETCH(QJsonObject, record);
    QFETCH(QString, problem);
    // No problem is compared as an empty string, which is how the rows above write it.
    QCOMPARE(AdCode::saveProblem(record).value_or(QString()), problem);
}

QTEST_GUILESS_MAIN(TestAdCode)
#include "tst_ad_code.moc"
