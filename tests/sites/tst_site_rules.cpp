// The rules the websites dialogs and screens apply to text: the domain normaliser and
// validator, the add-sites rows and their bulk text, TDK lines, SQL pieces and drops, the file
// browser's path bar, the HTTPS choices and what a card shows.
#include "base/app_globals.h"
#include "sites/domain_check.h"
#include "sites/edit_site_form.h"
#include "sites/site_admin_form.h"
#include "sites/site_folder_path.h"
#include "sites/site_rows.h"
#include "sites/sql_script.h"
#include "sites/ssl_state.h"
#include "sites/tdk_lines.h"
#include "sites/website_card_state.h"
#include "standin_cipher.h"
#include "support/test_environment.h"

#include <QJsonArray>
#include <QTest>

namespace {
// Passes typed text, rows and records directly to the rules and compares the exact results and
// refusal messages a user would see; no request is sent. The table slots keep inputs and
// expectations side by side, and their partner slot flattens the result into text or a list so
// that one comparison covers it. Several rules return an optional message, where no value means
// accepted; the table slots turn that into an empty string. The host and groups here are shared by
// the row and bulk text slots and stay constant. `adminForm` alone needs an environment, because
// deciphering a password reads the session key.
const QJsonObject kHost{{"id", 7}, {"name", "203.0.113.10"}};
// Two groups bear the same name on purpose: a lookup by name must settle on the first, id 4. Id 1
// is the group a bulk line gets when it names none or an unknown one.
const QJsonArray kGroups{QJsonObject{{"id", 1}, {"name", "默认分组"}},
                         QJsonObject{{"id", 4}, {"name", "资讯站"}},
                         QJsonObject{{"id", 5}, {"name", "资讯站"}}};

// Starts from `newRow` so that the row has the fields of a real one, then overwrites domain and
// title. The default group is 1.
QJsonObject row(const QString &domain, const QString &title = {}, qint64 gid = 1)
{
    QJsonObject out = SiteRows::newRow(kHost, gid, false);
    out.insert("domain", domain);
    out.insert("title", title);
    return out;
}
} // namespace

class TestSiteRules final : public QObject
{
    Q_OBJECT

private slots:
    void domainPatternIsValid();
    void domainCheck_data();
    void domainCheck();
    void rowsCheckedInOrder();
    void bulkTextParsed_data();
    void bulkTextParsed();
    void bulkTextBuiltFromRows();
    void packagesPicked();
    void tdkLines_data();
    void tdkLines();
    void sqlPieces_data();
    void sqlPieces();
    void excelDrops_data();
    void excelDrops();
    void pathBar_data();
    void pathBar();
    void httpsChoices();
    void cardState_data();
    void cardState();
    void adminForm();
};

// An invalid regular expression matches nothing, which would make every domain look badly formed.
// Checking it separately reports the pattern's own error instead of a long list of failed rows.
void TestSiteRules::domainPatternIsValid()
{
    QVERIFY2(DomainCheck::pattern().isValid(), qPrintable(DomainCheck::pattern().errorString()));
}

// An accepted text has a normalised domain and an empty message; a refused one has a message and
// an empty domain, even if some of its parts were good.
void TestSiteRules::domainCheck_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("refusal");
    QTest::addColumn<QString>("domain");  // accepted text
    QTest::addColumn<QString>("message"); // for the edit dialog (no row prefix)

    // Held as int so that the table column needs no registered type for the enum.
    const int ok = int(DomainCheck::Refusal::None);
    const int empty = int(DomainCheck::Refusal::Empty);
    const int form = int(DomainCheck::Refusal::BadForm);
    const int wildcard = int(DomainCheck::Refusal::WildcardMain);
    QTest::newRow("one domain") << "a.test" << ok << "a.test"
                                << "";
    QTest::newRow("full-width comma and a blank after it") << "a.test，b.test " << ok << "a.test;b.test"
                                                           << "";
    // Blanks are removed inside a part too, so "d. test" becomes "d.test". Each kind of separator
    // ends up as a plain semicolon.
    QTest::newRow("every separator, blanks, line breaks") << " a.test, b.test；c.test;d. test\r\n"
                                                          << ok << "a.test;b.test;c.test;d.test"
                                                          << "";
    QTest::newRow("empty parts dropped") << ";a.test;;b.test;" << ok << "a.test;b.test"
                                         << "";
    // Normalising does not change case; lower-casing happens only when domains are compared or
    // looked up.
    QTest::newRow("case kept") << "A.TEST" << ok << "A.TEST"
                               << "";
    QTest::newRow("underscore") << "a_b.test" << ok << "a_b.test"
                                << "";
    QTest::newRow("hyphen inside") << "my-site.example.com" << ok << "my-site.example.com"
                                   << "";
    QTest::newRow("digits") << "123.456.com" << ok << "123.456.com"
                            << "";
    // Chinese characters are accepted in the last label only; the row with "中文.com" shows that
    // they are refused before it.
    QTest::newRow("Chinese last label") << "a.中国" << ok << "a.中国"
                                        << "";
    // A wildcard is fine in any place but the first, since the first domain is the main one.
    QTest::newRow("wildcard after the main domain") << "a.test;*.a.test" << ok << "a.test;*.a.test"
                                                    << "";
    // The longest last label of plain letters that is accepted. The rows below refuse one letter
    // and seven.
    QTest::newRow("six-letter last label") << "a.museum" << ok << "a.museum"
                                           << "";

    QTest::newRow("nothing") << "" << empty << ""
                             << "请输入网站域名";
    QTest::newRow("blanks") << "   " << empty << ""
                            << "请输入网站域名";
    // Once the separators are removed nothing is left, so this counts as empty input, not as a
    // badly formed domain.
    QTest::newRow("separators only") << " ;，,；" << empty << ""
                                     << "请输入网站域名";
    QTest::newRow("line breaks only") << "\r\n\n"
                                      << empty << ""
                                      << "请输入网站域名";
    QTest::newRow("leading hyphen") << "-a.test" << form << ""
                                    << "域名 -a.test 格式不正确";
    QTest::newRow("trailing hyphen") << "a-.test" << form << ""
                                     << "域名 a-.test 格式不正确";
    QTest::newRow("one-letter last label") << "a.b" << form << ""
                                           << "域名 a.b 格式不正确";
    QTest::newRow("seven-letter last label") << "a.abcdefg" << form << ""
                                             << "域名 a.abcdefg 格式不正确";
    QTest::newRow("no dot") << "localhost" << form << ""
                            << "域名 localhost 格式不正确";
    QTest::newRow("Chinese label") << "中文.com" << form << ""
                                   << "域名 中文.com 格式不正确";
    // The message names the part that failed, not the whole text.
    QTest::newRow("second of two refused") << "a.test;b..test" << form << ""
                                           << "域名 b..test 格式不正确";
    // A star inside a domain is a matter of form; the wildcard refusal is kept for a well-formed
    // wildcard in first place.
    QTest::newRow("wildcard not first") << "a.*.test" << form << ""
                                        << "域名 a.*.test 格式不正确";
    // Full-width commas and semicolons are converted, but a full-width dot is not, so it fails the
    // pattern.
    QTest::newRow("full-width dot") << "a。test" << form << ""
                                    << "域名 a。test 格式不正确";
    // One more than the 63 characters DNS allows in a label.
    QTest::newRow("label of 64") << QString(64, u'a') + ".test" << form << ""
                                 << "域名 " + QString(64, u'a') + ".test 格式不正确";
    // Both parts are well formed and only their order is wrong; the message therefore asks to move
    // the wildcard back.
    QTest::newRow("wildcard main domain") << "*.a.test;a.test" << wildcard << ""
                                          << "主域名不能为泛解析，请将*.a.test域名置后";
}

void TestSiteRules::domainCheck()
{
    QFETCH(QString, text);
    QFETCH(int, refusal);
    QFETCH(QString, domain);
    QFETCH(QString, message);
    const DomainCheck check = DomainCheck::check(text);
    QCOMPARE(int(check.refusal()), refusal);
    QCOMPARE(check.domain(), domain);
    QCOMPARE(check.message(), message);
    // The edit dialog has to give the same verdict and wording. An accepted text gives no value,
    // which becomes the empty message of the table.
    QCOMPARE(EditSiteForm::domainRefusal(text).value_or(QString()), message);
    // The add-sites dialog names the row in the form and wildcard refusals.
    if (refusal == int(DomainCheck::Refusal::BadForm) || refusal == int(DomainCheck::Refusal::WildcardMain))
        QCOMPARE(check.message(3), "网站3：" + message);
    else
        QCOMPARE(check.message(3), message);
}

void TestSiteRules::rowsCheckedInOrder()
{
    // Repeats are found without regard to case; rows before the refused one are normalised.
    QJsonArray rows{row(" a.test，www.a.test "), row("b.test"), row("A.TEST;WWW.A.TEST"), row("-bad.test")};
    // The check rewrites the rows it passes. It stops at the third row because that repeats the
    // first when case is ignored, so "-bad.test" is never judged.
    auto refusal = SiteRows::checkDomains(rows);
    QVERIFY(refusal);
    // The index counts from 0, while the number inside messages counts from 1.
    QCOMPARE(refusal->row, 2);
    QCOMPARE(refusal->message, QStringLiteral("域名「A.TEST;WWW.A.TEST」重复输入。"));
    QCOMPARE(rows.at(0).toObject().value("domain"), QJsonValue("a.test;www.a.test"));

    // The order of the domains makes rows differ; the first bad row stops the check.
    QJsonArray reordered{row("a.test;b.test"), row("b.test;a.test"), row("*.c.test;c.test"), row("x")};
    refusal = SiteRows::checkDomains(reordered);
    QCOMPARE(refusal->row, 2);
    // Index 2 appears as 网站3 in the text.
    QCOMPARE(refusal->message, QStringLiteral("网站3：主域名不能为泛解析，请将*.c.test域名置后"));

    QJsonArray good{row("A.Test"), row("b.test；c.test")};
    QVERIFY(!SiteRows::checkDomains(good));
    QCOMPARE(good.at(0).toObject().value("domain"), QJsonValue("A.Test")); // typed case kept
    // The row keeps what was typed; the lower-case form is derived only when the domain is to be
    // looked up.
    QCOMPARE(SiteRows::lookupDomain(good.at(0).toObject()), QStringLiteral("a.test"));
    QCOMPARE(good.at(1).toObject().value("domain"), QJsonValue("b.test;c.test"));

    QJsonArray missing{QJsonObject{{"title", "无域名"}}};
    // A row without a `domain` key is treated like an empty one, and this message carries no row
    // number.
    QCOMPARE(SiteRows::checkDomains(missing)->message, QStringLiteral("请输入网站域名"));
}

void TestSiteRules::bulkTextParsed_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("rows"); // domain|title|gid

    QTest::newRow("domain alone") << "a.test" << QStringList{"a.test||1"};
    // The placeholder title counts as no title, the domain is lower-cased, and the blanks around
    // the group name are ignored. Groups 4 and 5 share that name; the first one wins.
    QTest::newRow("placeholder title, group by name")
        << "A.Test｜网站标题｜ 资讯站 " << QStringList{"a.test||4"};
    // Full-width and plain bars both separate fields, a bare CR also ends a line, and anything
    // after the third field is ignored. The comma between domains is left as it is, since
    // splitting domains is the domain check's work.
    QTest::newRow("CR LF, blank lines, unknown group, extra fields")
        << "\r\na.test,www.a.test｜标题-副标题｜无此分组｜多余\r\n\r\n b.test |  旅游 \rc.test"
        << QStringList{"a.test,www.a.test|标题-副标题|1", "b.test|旅游|1", "c.test||1"};
    // Line breaks alone pass the refusal check, so a caller can receive an empty array without
    // having seen a message.
    QTest::newRow("line breaks only: no rows") << "\n\r\n" << QStringList{};
}

void TestSiteRules::bulkTextParsed()
{
    QFETCH(QString, typed);
    QFETCH(QStringList, rows);
    QVERIFY(!SiteRows::bulkTextRefusal(typed));
    // The text has to be normalised before it is parsed. No packages are passed here, which is why
    // the rows below must have no `app_pack` key at all.
    const QJsonArray parsed = SiteRows::parseBulkText(SiteRows::normaliseBulkText(typed), kGroups, kHost);
    QStringList shown;
    for (const QJsonValue &value : parsed) {
        const QJsonObject parsedRow = value.toObject();
        // Joins the three columns with plain bars. This is only the test's notation, so an empty
        // title shows as two bars together.
        shown.append(parsedRow.value("domain").toString() + u'|' + parsedRow.value("title").toString() +
                     u'|' + QString::number(parsedRow.value("gid").toInteger()));
        QCOMPARE(parsedRow.value("host_id"), QJsonValue(7));
        QCOMPARE(parsedRow.value("host_name"), QJsonValue("203.0.113.10"));
        QVERIFY(!parsedRow.contains("app_pack"));
    }
    QCOMPARE(shown, rows);
}

void TestSiteRules::bulkTextBuiltFromRows()
{
    // Covers a complete row, one without a domain, and one with neither a title nor a known group
    // (no group has id 9).
    const QJsonArray rows{row("a.test;www.a.test", "标题", 4), row(""), row("b.test", "", 9)};
    const QString text = SiteRows::bulkText(rows, kGroups);
    // An empty title is written as the placeholder and an unknown group as nothing, so each line
    // keeps its three fields. The row without a domain produces no line.
    QCOMPARE(text, QStringLiteral("a.test;www.a.test｜标题｜资讯站\nb.test｜网站标题｜\n"));
    // Read back it gives the same rows (the row with no domain is left out).
    const QJsonArray back = SiteRows::parseBulkText(SiteRows::normaliseBulkText(text), kGroups, kHost);
    QCOMPARE(back.size(), 2);
    // The text holds only the group's name; it leads back to 4 because that is the first group so
    // named.
    QCOMPARE(back.at(0).toObject().value("gid"), QJsonValue(4));
    // The placeholder written for the missing title is read back as an empty title, so it never
    // becomes a real one.
    QCOMPARE(back.at(1).toObject().value("title"), QJsonValue(""));

    // Blanks alone are refused just like no text at all.
    QCOMPARE(SiteRows::bulkTextRefusal("  "), std::optional<QString>(QStringLiteral("请输入内容")));
    QCOMPARE(SiteRows::bulkTextRefusal(""), std::optional<QString>(QStringLiteral("请输入内容")));
}

void TestSiteRules::packagesPicked()
{
    const QJsonArray packages{QJsonObject{{"id", 3}, {"name", "甲"}}, QJsonObject{{"id", 8}, {"name", "乙"}}};
    QJsonObject blank = SiteRows::newRow(kHost, 4, true);
    // Id 0 means that no package has been chosen yet; the key itself is already there.
    QCOMPARE(blank.value("app_pack").toObject(), (QJsonObject{{"id", 0}}));
    // The pick may fall on either package, so the loop repeats it and accepts both ids but nothing
    // else. Each round starts from the untouched blank row.
    for (int i = 0; i < 20; ++i) {
        QJsonObject picked = blank;
        SiteRows::pickSitePackage(picked, packages);
        const qint64 id = picked.value("app_pack").toObject().value("id").toInteger();
        QVERIFY(id == 3 || id == 8);
        // A row with a package keeps it.
        QJsonObject kept = picked;
        // The only package offered has an id that was not available before, so replacing the
        // earlier pick would show at once.
        SiteRows::pickSitePackage(kept, QJsonArray{QJsonObject{{"id", 99}}});
        QCOMPARE(kept, picked);
    }
    // Groups without packages leave {id: 0}: the install reports that row later.
    QJsonObject none = SiteRows::newRow(kHost, 1, false);
    SiteRows::pickSitePackage(none, {});
    QCOMPARE(none.value("app_pack").toObject(), (QJsonObject{{"id", 0}}));
    // With packages passed in, parsing picks one for each line; checking the second row shows that
    // the pick is not limited to the first.
    const QJsonArray bulk = SiteRows::parseBulkText("a.test\nb.test", kGroups, kHost, packages);
    QVERIFY(bulk.at(1).toObject().value("app_pack").toObject().value("id").toInteger() > 0);
}

void TestSiteRules::tdkLines_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("refusal");

    QTest::newRow("two good lines") << "a.test||t||s||k||d\nb.test||t||s||k||d"
                                    << "";
    // Eight bars are four separators, hence five empty fields. The number of fields is checked,
    // not whether they are filled.
    QTest::newRow("fields empty but present") << "||||||||"
                                              << "";
    // Lines count from 1 in the message, and the refused line is quoted in full.
    QTest::newRow("four fields on line 2") << "a.test||t||s||k||d\nb.test||t||s||k"
                                           << "第2行:b.test||t||s||k设置出错请检查后重试！";
    // A line must have exactly five fields, so a separator inside the description makes a sixth
    // and is refused.
    QTest::newRow("a description holding ||") << "a.test||t||s||k||d||e"
                                              << "第1行:a.test||t||s||k||d||e设置出错请检查后重试！";
    // The final break starts a second, empty line, which has one field instead of five. The quoted
    // text in the message is therefore empty.
    QTest::newRow("a final line break") << "a.test||t||s||k||d\n"
                                        << "第2行:设置出错请检查后重试！";
    // A domain field holding one blank still counts as a field, so the line passes.
    QTest::newRow("blanks are not trimmed away") << " ||t||s||k||d "
                                                 << "";
}

void TestSiteRules::tdkLines()
{
    QFETCH(QString, text);
    QFETCH(QString, refusal);
    // The text is split first and the first bad line decides. No refusal becomes the empty string
    // of the table.
    QCOMPARE(TdkLines::firstRefusal(TdkLines::split(text)).value_or(QString()), refusal);
}

// An empty line is what separates pieces. Breaks are unified first, so CR LF and a bare CR give
// the same pieces as LF, and the breaks that remain within a piece are LF.
void TestSiteRules::sqlPieces_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QStringList>("pieces");
    QTest::newRow("one empty line: two pieces")
        << "UPDATE a;\n\nUPDATE b;" << QStringList{"UPDATE a;", "UPDATE b;"};
    // Additional empty lines widen the gap but add no empty piece.
    QTest::newRow("three empty lines: still two")
        << "UPDATE a;\n\n\n\nUPDATE b;" << QStringList{"UPDATE a;", "UPDATE b;"};
    QTest::newRow("single line breaks stay together")
        << "UPDATE a;\nUPDATE b;" << QStringList{"UPDATE a;\nUPDATE b;"};
    QTest::newRow("CR LF") << "a.test\r\nUPDATE a;\r\n\r\nb.test\r\nUPDATE b;"
                           << QStringList{"a.test\nUPDATE a;", "b.test\nUPDATE b;"};
    QTest::newRow("bare CR") << "UPDATE a;\r\rUPDATE b;" << QStringList{"UPDATE a;", "UPDATE b;"};
}

void TestSiteRules::sqlPieces()
{
    QFETCH(QString, script);
    QFETCH(QStringList, pieces);
    QCOMPARE(SqlScript::pieces(script), pieces);
}

// A drop is accepted when it is one path ending in .xlsx in any case. This rule returns plain
// text, where empty means accepted, and not an optional.
void TestSiteRules::excelDrops_data()
{
    QTest::addColumn<QStringList>("paths");
    QTest::addColumn<QString>("refusal");
    QTest::newRow("one xlsx") << QStringList{"/home/u/脚本.xlsx"} << "";
    QTest::newRow("capitals") << QStringList{"/home/u/A.XLSX"} << "";
    // Backslashes are accepted on every platform, since the test runs wherever it is built and the
    // ending alone decides.
    QTest::newRow("Windows path") << QStringList{"C:\\Users\\u\\a.xlsx"} << "";
    // Both files have the right type, so the number of files is what is refused.
    QTest::newRow("two files") << QStringList{"/a.xlsx", "/b.xlsx"} << "每次最多只能导入一个文档";
    QTest::newRow("xls") << QStringList{"/a.xls"} << "请检查EXCEL文档类型是否正确";
    QTest::newRow("csv") << QStringList{"/a.csv"} << "请检查EXCEL文档类型是否正确";
    // An .xlsx earlier in the path does not help; only the end counts.
    QTest::newRow("a folder named .xlsx") << QStringList{"/x.xlsx/a.txt"} << "请检查EXCEL文档类型是否正确";
}

void TestSiteRules::excelDrops()
{
    QFETCH(QStringList, paths);
    QFETCH(QString, refusal);
    QCOMPARE(SqlScript::dropRefusal(paths), refusal);
}

void TestSiteRules::pathBar_data()
{
    QTest::addColumn<QString>("current");
    QTest::addColumn<bool>("shown");
    QTest::addColumn<QStringList>("pieces"); // name=path, "*" after a tappable one

    const QString root = QStringLiteral("/www/wwwroot/a.test");
    QTest::newRow("root: no bar") << root << false << QStringList{};
    QTest::newRow("before the first load: no bar") << QString() << false << QStringList{};
    // Pieces start below the root. Each carries the full path up to itself, and the last is not
    // tappable because it is the folder already shown.
    QTest::newRow("two levels") << root + "/a/b" << true
                                << QStringList{"a=" + root + "/a*", "b=" + root + "/a/b"};
    // With a slash at the end the last piece becomes tappable too, though its own path is given
    // without that slash.
    QTest::newRow("ending in /: every piece tappable")
        << root + "/a/b/" << true << QStringList{"a=" + root + "/a*", "b=" + root + "/a/b*"};
    // Joining onto a folder that ends in a slash must not create an empty piece or a double slash
    // in the paths.
    QTest::newRow("joined without normalising") << SiteFolderPath::join(root + "/a/", "c") << true
                                                << QStringList{"a=" + root + "/a*", "c=" + root + "/a/c"};
}

void TestSiteRules::pathBar()
{
    QFETCH(QString, current);
    QFETCH(bool, shown);
    QFETCH(QStringList, pieces);
    const QString root = QStringLiteral("/www/wwwroot/a.test");
    // Without a bar the pieces are never asked for, so the slot ends early for those rows.
    QCOMPARE(SiteFolderPath::showsBar(current, root), shown);
    if (!shown)
        return;
    QStringList out;
    for (const SiteFolderPath::Piece &piece : SiteFolderPath::pieces(current, root))
        out.append(piece.name + u'=' + piece.path + (piece.tappable ? QStringLiteral("*") : QString()));
    QCOMPARE(out, pieces);
}

void TestSiteRules::httpsChoices()
{
    // Writes a choice as its text, a mark if it was used last, and the result it returns, so one
    // list comparison covers wording, order and results.
    const auto texts = [](const SslState &state) {
        QStringList out;
        for (const SslState::Choice &choice : state.choices())
            out.append(choice.text + (choice.lastUsed ? QStringLiteral(" [green]") : QString()) + u'=' +
                       QString::number(choice.result));
        return out;
    };
    // The bottom bar: nothing marked, no closing.
    QCOMPARE(SslState{}.dialogTitle(), QStringLiteral("申请SSL证书"));
    QCOMPARE(texts(SslState{}), (QStringList{"自动申请，如果zerossl申请失败则申请let's=-1",
                                             "使用Cloudflare=0", "申请ZeroSSL=-2", "申请Let's Encrypt=-3"}));
    // On through Cloudflare account 5: renewal wording, the account marked, closing offered.
    const SslState renewed{true, 5};
    QCOMPARE(renewed.dialogTitle(), QStringLiteral("续签SSL"));
    // The wording changes to renewal because HTTPS is on. The Cloudflare choice now returns
    // account 5, and closing is added at the end with the result 0.
    QCOMPARE(texts(renewed), (QStringList{"自动续签，如果zerossl申请失败则申请let's=-1",
                                          "继续使用Cloudflare（上次使用） [green]=5", "续签ZeroSSL=-2",
                                          "续签Let's Encrypt=-3", "关闭SSL=0"}));
    // The result 0 is not enough to recognise closing: without an earlier account the Cloudflare
    // choice returns 0 as well. The kind tells them apart.
    QCOMPARE(renewed.choices().last().kind, SslState::Choice::Kind::Close);
    // The mark depends on the last method alone and appears even while HTTPS is off; the wording
    // then stays that of a first application.
    QCOMPARE(texts(SslState{false, -3}).at(3), QStringLiteral("申请Let's Encrypt（上次使用） [green]=-3"));
    QCOMPARE(texts(SslState{true, -1}).at(0),
             QStringLiteral("自动续签，如果zerossl申请失败则申请let's（上次使用） [green]=-1"));
    // Only a positive last value is a Cloudflare account. With -2 the Cloudflare choice stays
    // unmarked and returns 0.
    QCOMPARE(texts(SslState{false, -2}).at(1), QStringLiteral("使用Cloudflare=0"));

    // HTTPS being on decides first. When it is off, 0 gives Off and a method such as -2 gives
    // Pending. The inner parentheses keep the comma in the braces from splitting the macro's
    // arguments.
    QCOMPARE((SslState{true, 0}.tone()), SslState::Tone::On);
    QCOMPARE((SslState{false, 0}.tone()), SslState::Tone::Off);
    QCOMPARE((SslState{false, -2}.tone()), SslState::Tone::Pending);
    // Records may hold the flag and the number as text; both have to be read as if they were a
    // real bool and integer.
    QCOMPARE(SslState::fromRecord({{"ssl", "true"}, {"ssl_auto", "-3"}}), (SslState{true, -3}));
    QCOMPARE(SslState::fromRecord({}), SslState{});
}

void TestSiteRules::cardState_data()
{
    QTest::addColumn<QJsonObject>("changes");
    QTest::addColumn<QString>("layers"); // notice, bar, back office, task, stop, clear, panel as 0/1

    QTest::newRow("in service") << QJsonObject{} << "0110000";
    QTest::newRow("not in service") << QJsonObject{{"status", 0}} << "0000000";
    // A running task adds its text, the stop button and the panel; the action bar and the
    // back-office link stay.
    QTest::newRow("running task") << QJsonObject{{"msg", "正在安装"}} << "0111101";
    QTest::newRow("notice") << QJsonObject{{"tip", "完成"}} << "1000011";
    // With both present the task takes the notice's place and the bar goes, but clearing is still
    // offered beside stopping: 0001111.
    QTest::newRow("task and notice") << QJsonObject{{"msg", "正在安装"}, {"tip", "完成"}} << "0001111";
    // The back-office link depends on the exact spelling "WordPress". The bar is not affected.
    QTest::newRow("lower-case CMS: no back office") << QJsonObject{{"app_base", "wordpress"}} << "0100000";
}

void TestSiteRules::cardState()
{
    QFETCH(QJsonObject, changes);
    QFETCH(QString, layers);
    QJsonObject website{{"id", 3},         {"domain", QJsonArray{"a.test", "www.a.test"}},
                        {"title", "标题"}, {"app_base", "WordPress"},
                        {"gid", 4},        {"host_name", "203.0.113.10"},
                        {"status", 1},     {"msg", ""},
                        {"tip", ""}};
    // Lays the row's changes over a website in normal service, so each row states only what
    // differs.
    for (auto it = changes.begin(); it != changes.end(); ++it)
        website.insert(it.key(), it.value());
    const WebsiteCardState state = WebsiteCardState::of(website, {{4, "资讯站"}});
    QString shown;
    // This order is the meaning of the seven digits in the table; changing it here means changing
    // every row there.
    for (bool on : {state.showsNotice, state.showsActionBar, state.showsBackOffice, state.showsTask,
                    state.showsStopButton, state.showsClearButton, state.showsPanelButton})
        shown += on ? u'1' : u'0';
    QCOMPARE(shown, layers);
    // None of the rows alters these fields, so the texts must be the same whatever layers are
    // shown.
    QCOMPARE(state.heading, QStringLiteral("a.test - 标题"));
    QCOMPARE(state.groupName, QStringLiteral("资讯站"));
    QCOMPARE(state.domainsText, QStringLiteral("域名: a.test www.a.test"));
    QCOMPARE(state.domainsTooltip, QStringLiteral("a.test\nwww.a.test"));
    QCOMPARE(state.serverText, QStringLiteral("服务器: 203.0.113.10"));
    // The picture is found by the lower-cased name, so unlike the back-office link it does not
    // depend on spelling.
    QCOMPARE(state.badgePath, "/logo/" + website.value("app_base").toString().toLower() + "-60.png");
}

void TestSiteRules::adminForm()
{
    TestEnvironment env;
    env.openSettings();
    const QString key = QStringLiteral("0123456789abcdef0123456789abcdef");
    // The key must be set before `fromWebsite` runs, and `a_pwd` below is enciphered with the same
    // one; otherwise the password would be shown as stored.
    globals().sessionKey = key;
    QJsonObject website{{"id", 3},
                        {"domain", QJsonArray{"a.test"}},
                        {"title", "a.test"},
                        {"ssl", true},
                        {"app_base", "ZBlog"},
                        {"a_user", "admin"},
                        {"a_pwd", StandinCipher::encipher("Pass-word 1", key)}};
    const QJsonObject form = SiteAdminForm::fromWebsite(website);
    // Three fields make up the address: `ssl` gives https, the first domain the host, and the
    // program name in `app_base` the login path.
    QCOMPARE(form.value("url"), QJsonValue("https://a.test/zb_system/login.php"));
    QCOMPARE(form.value("password"), QJsonValue("Pass-word 1"));
    QCOMPARE(SiteAdminForm::copyText(website, form),
             QStringLiteral(
                 "a.test\n后台地址：https://a.test/zb_system/login.php\n账号：admin\n密码：Pass-word 1"));
    // The title equals the domain, so the heading shows it once instead of "a.test - a.test". The
    // copied text above starts with the same single line.
    QCOMPARE(WebsiteCardState::headingOf(website), QStringLiteral("a.test"));
    // A password that does not decipher is shown as stored.
    website.insert("a_pwd", "plain-stored");
    QCOMPARE(SiteAdminForm::fromWebsite(website).value("password"), QJsonValue("plain-stored"));

    QCOMPARE(SiteAdminForm::usernameRefusal(""), std::optional<QString>(QStringLiteral("请输入账号")));
    QCOMPARE(SiteAdminForm::usernameRefusal("ab"),
             std::optional<QString>(QStringLiteral("账号长度不能小于3位")));
    // Blanks count towards the length: "a b" has the three characters needed.
    QVERIFY(!SiteAdminForm::usernameRefusal("a b"));
    QCOMPARE(SiteAdminForm::passwordRefusal("abcd"),
             std::optional<QString>(QStringLiteral("密码长度不能小于5位")));
    // Four blanks and a letter make five characters, enough for a password, because it is not
    // trimmed before counting.
    QVERIFY(!SiteAdminForm::passwordRefusal("    a"));
    // A title of blanks alone is refused as empty, unlike the blanks in a user name or password.
    QCOMPARE(EditSiteForm::titleRefusal("  "), std::optional<QString>(QStringLiteral("请输入网站标题")));
    // The record's list of domains becomes one text joined by semicolons, the form that the domain
    // check also produces.
    QCOMPARE(
        EditSiteForm::fromWebsite({{"domain", QJsonArray{"a.test", "b.test"}}, {"title", "t"}, {"gid", 2}}),
        (QJsonObject{{"domain", "a.test;b.test"}, {"title", "t"}, {"gid", 2}}));
}

QTEST_GUILESS_MAIN(TestSiteRules)
#include "tst_site_rules.moc"
