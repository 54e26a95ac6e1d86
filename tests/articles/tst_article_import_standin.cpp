// The stand-in's article import as the import dialog's requests meet it: .xlsx sheets as
// spreadsheet programs and libraries write them and two hostile ones, CSV and txt files in the
// encodings Chinese Windows writes, CSV quoting, the limits of one txt import, and uploads that
// do not stay in the data folder.
#include "articles/article_import_requests.h"
#include "articles_area.h"
#include "support/standin_fixture.h"
#include "support/text_encodings.h"
#include "support/xlsx_fixtures.h"

#include <QCoroTask>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>
#include <QTest>

#include <sys/resource.h>

using namespace XlsxFixtures;

namespace {
// Runs an event loop until the coroutine finishes and hands back its result, so a test reads top
// to bottom without being a coroutine itself. Other events are handled meanwhile. The task is
// moved because it cannot be copied.
template <typename T> T wait(QCoro::Task<T> task)
{
    return QCoro::waitFor(std::move(task));
}

// Compared whole, so a refusal for some other cause, with other words, does not pass for this one.
const QString kUnreadableSheet = QStringLiteral("无法读取表格，请确认它是一个.xlsx或.csv文件");

// A bound on this process's address space while the hostile sheets are read: far above what
// reading them takes, far below what believing them would (a 4 GB entry, or rows of 16,384
// cells). It only catches a reader that trusts them; the figures are measured by
// bench_standin_sheets. Not set under the address sanitizer, which maps memory of its own.
class AddressSpaceBound
{
public:
    explicit AddressSpaceBound(qint64 aboveNow)
    {
#ifndef __SANITIZE_ADDRESS__
        // A failure here or below returns with m_set still false. The test then runs unbounded and
        // the destructor changes nothing.
        if (getrlimit(RLIMIT_AS, &m_saved) != 0)
            return;
        QFile status(QStringLiteral("/proc/self/status"));
        if (!status.open(QIODevice::ReadOnly))
            return;
        qint64 sizeKiB = 0;
        // The line looks like "VmSize:   200000 kB". Dropping the seven characters of the label,
        // trimming and taking the first word leaves 200000.
        for (const QByteArray &line : status.readAll().split('\n')) {
            if (line.startsWith("VmSize:"))
                sizeKiB = line.mid(7).trimmed().split(' ').value(0).toLongLong();
        }
        rlimit bound = m_saved;
        // RLIMIT_AS counts everything the process has mapped, not just what comes next, so the
        // present size is added. At 200,000 KiB with 1,536 MiB allowed above it, the limit is
        // 204,800,000 + 1,610,612,736 = 1,815,412,736 bytes.
        bound.rlim_cur = rlim_t(sizeKiB * 1024 + aboveNow);
        // A soft limit above the hard one makes setrlimit fail, so it is cut to the hard limit.
        if (m_saved.rlim_max != RLIM_INFINITY && bound.rlim_cur > m_saved.rlim_max)
            bound.rlim_cur = m_saved.rlim_max;
        // Only the soft limit is lowered. A process may raise that again up to its hard limit
        // without privileges, which the destructor relies on.
        m_set = setrlimit(RLIMIT_AS, &bound) == 0;
#else
        Q_UNUSED(aboveNow);
#endif
    }
    // Puts the earlier limit back when the scope ends, also when a failed check returns early, so
    // later rows and tests do not run under this bound.
    ~AddressSpaceBound()
    {
        if (m_set)
            setrlimit(RLIMIT_AS, &m_saved);
    }
    // A copy would restore the limit a second time, perhaps while another bound is in force.
    Q_DISABLE_COPY_MOVE(AddressSpaceBound)

private:
    rlimit m_saved{};
    bool m_set = false;
};

// Writes the file into the folder, making the folders on its way.
QString write(const QString &folder, const QString &name, const QByteArray &bytes)
{
    // The name may hold folders of its own, as in "单独/7.txt". They are made next, since opening a
    // file for writing does not create them.
    const QString path = QDir(folder).filePath(name);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // An empty path reports a failed open or a short write. Empty bytes are no failure: zero
    // written equals zero asked for. The file is closed on return, so its bytes are flushed before
    // the caller uses the path.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return {};
    return path;
}

// Every file below the folder.
QStringList filesBelow(const QString &folder)
{
    QStringList files;
    // Subfolders are walked too, but only files are listed, so folders left empty do not count as
    // leftovers.
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files.append(it.next());
    return files;
}
} // namespace

class TestArticleImportStandin final : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void readsSheetsAsWritersWriteThem_data();
    void readsSheetsAsWritersWriteThem();
    void refusesHostileSheets_data();
    void refusesHostileSheets();
    void readsEitherEncoding_data();
    void readsEitherEncoding();
    void namesFilesInNeitherEncoding_data();
    void namesFilesInNeitherEncoding();
    void quotesOpenOnlyAtAFieldsStart_data();
    void quotesOpenOnlyAtAFieldsStart();
    void txtImportLimits_data();
    void txtImportLimits();
    void cachedUploadsDoNotStay();

private:
    // The stored path of an upload, sent as the import dialog sends it (as a cache); empty when
    // it is refused.
    QString upload(const QString &name, const QByteArray &bytes, bool isCache = true);
    // Asks the service's library directly, so the count does not depend on what an import's reply
    // claims.
    qsizetype articleCount() { return articleLibrary(m_standin->service()).all().size(); }

    std::unique_ptr<StandinFixture> m_standin;
};

void TestArticleImportStandin::init()
{
    // A new fixture for each row keeps articles and uploads from one row out of the next. If start
    // fails, Qt Test skips the row's test function.
    m_standin = std::make_unique<StandinFixture>();
    QVERIFY(m_standin->start());
}

void TestArticleImportStandin::cleanup()
{
    m_standin.reset();
}

// Gives the path that readExcelHead and importExcelArticles take. Tests which check a refused
// upload's message call uploadFile themselves, as the reply is dropped here.
QString TestArticleImportStandin::upload(const QString &name, const QByteArray &bytes, bool isCache)
{
    const BackendReply reply = wait(uploadFile(FilePart{.fileName = name, .bytes = bytes}, isCache));
    return reply.ok() ? reply.text("file") : QString();
}

void TestArticleImportStandin::readsSheetsAsWritersWriteThem_data()
{
    // Each row pairs an archive with the texts expected from its first row (head) and its second
    // (example).
    QTest::addColumn<QByteArray>("archive");
    QTest::addColumn<QStringList>("head");
    QTest::addColumn<QStringList>("example");

    // Cells with t="s" hold an index into the shared strings: B2's 4 is the fifth one, whose
    // entities decode to <p>正文</p>. C2 has no t, so its value is the number itself and comes back
    // as 12.5.
    QTest::newRow("shared strings and numbers, as a spreadsheet program saves them")
        << deflated(oneSheet("<row r=\"1\" spans=\"1:3\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"s\"><v>1</v></c>"
                             "<c r=\"C1\" t=\"s\"><v>2</v></c></row><row r=\"2\" spans=\"1:3\"><c r=\"A2\" t=\"s\"><v>3</v></c>"
                             "<c r=\"B2\" t=\"s\"><v>4</v></c><c r=\"C2\" s=\"1\"><v>12.5</v></c></row>",
                             {"<t>标题</t>", "<t>内容</t>", "<t>价格</t>", "<t>第一篇</t>", "<t>&lt;p&gt;正文&lt;/p&gt;</t>"}))
        << QStringList{"标题", "内容", "价格"} << QStringList{"第一篇", "<p>正文</p>", "12.5"};
    // A cell with a style but no value must not widen its row. XFD is column 16,384, so counting
    // C1 and XFD1 would push the sheet past the 1,024 columns beyond which it is refused.
    QTest::newRow("styled empty cells after the last")
        << deflated(oneSheet("<row r=\"1\">" + inlineCell("A1", "标题") + inlineCell("B1", "内容") +
                             "<c r=\"C1\" s=\"1\"/><c r=\"XFD1\" s=\"1\"/></row><row r=\"2\">" + inlineCell("A2", "第一篇") +
                             inlineCell("B2", "正文") + "<c r=\"F2\" s=\"1\"><v></v></c></row>"))
        << QStringList{"标题", "内容"} << QStringList{"第一篇", "正文"};
    // A cell without r stands one to the right of the cell before it. In the second row the first
    // lands in A, C2 jumps over B, and the next follows in D, so B reads as an empty text.
    QTest::newRow("rows and cells without r, as streaming libraries write them")
        << deflated(oneSheet("<row>" + inlineCell({}, "标题") + inlineCell({}, "内容") + "</row><row>" +
                             inlineCell({}, "第一篇") + inlineCell("C2", "跳过一列") + inlineCell({}, "下一列") + "</row>"))
        << QStringList{"标题", "内容"} << QStringList{"第一篇", "", "跳过一列", "下一列"};
    // The runs of a cell are joined in order and the leading space of the second is kept. The
    // second row has one cell and gives one value: it is not padded to the width of the head.
    QTest::newRow("rich text in inline strings")
        << deflated(oneSheet("<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><r><rPr><b/></rPr><t>加粗</t></r>"
                             "<r><t xml:space=\"preserve\"> 标题</t></r></is></c>" +
                             inlineCell("B1", "内容") + "</row><row r=\"2\">" + inlineCell("A2", "一") + "</row>"))
        << QStringList{"加粗 标题", "内容"} << QStringList{"一"};
    // The reading aids in rPh hold t elements as well, so gathering every t would give 東京トウキョウ.
    // Shared strings, plain and in runs, and an inline string are all covered.
    QTest::newRow("phonetic runs are not part of the text")
        << deflated(oneSheet("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"s\"><v>1</v></c></row>"
                             "<row r=\"2\"><c r=\"A2\" t=\"inlineStr\"><is><t>京都</t><rPh sb=\"0\" eb=\"2\"><t>キョウト</t></rPh></is></c></row>",
                             {"<t>東京</t><rPh sb=\"0\" eb=\"2\"><t>トウキョウ</t></rPh><phoneticPr fontId=\"1\"/>",
                              "<r><t>大</t></r><r><t>阪</t></r><rPh sb=\"0\" eb=\"1\"><t>オオ</t></rPh>"}))
        << QStringList{"東京", "大阪"} << QStringList{"京都"};
    {
        // A picture larger than all a reader inflates: it is never inflated.
        Parts parts = oneSheet(twoColumnRows());
        parts.append({"xl/worksheets/_rels/sheet1.xml.rels", relationships({{"rId1", "drawing", "../drawings/drawing1.xml"}})});
        parts.append({"xl/drawings/drawing1.xml", xmlPart("<xdr:wsDr xmlns:xdr=\"http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing\"/>")});
        parts.append({"xl/drawings/_rels/drawing1.xml.rels", relationships({{"rId1", "image", "../media/image1.png"}})});
        // 65 MiB of zeros deflate to very little, so the archive stays small although the entry is
        // large once inflated.
        parts.append({"xl/media/image1.png", "\x89PNG\r\n\x1a\n" + QByteArray(65 * 1024 * 1024, '\0')});
        QTest::newRow("a picture in xl/media") << deflated(parts) << QStringList{"标题", "内容"} << QStringList{"第一篇", "正文"};
    }
    {
        // The workbook lists rId2 first, and that leads to sheet2.xml. A reader that went by file
        // name would return 说明 from sheet1.xml.
        Parts parts = package(workbook({{"数据", "rId2"}, {"说明", "rId1"}}),
                              relationships({{"rId1", "worksheet", "worksheets/sheet1.xml"},
                                             {"rId2", "worksheet", "worksheets/sheet2.xml"}}));
        parts.append({"xl/worksheets/sheet1.xml", worksheet("<row r=\"1\">" + inlineCell("A1", "说明") + "</row>")});
        parts.append({"xl/worksheets/sheet2.xml", worksheet(twoColumnRows())});
        QTest::newRow("the first tab is not sheet1") << deflated(parts) << QStringList{"标题", "内容"} << QStringList{"第一篇", "正文"};
    }
    {
        // The relationships say Sheet1.xml and sharedStrings.xml while the parts are stored as
        // sheet1.xml and SharedStrings.xml. Both lookups have to ignore case, or the sheet or its
        // texts are not found.
        Parts parts = package(workbook({{"Sheet1", "rId1"}}),
                              relationships({{"rId1", "worksheet", "worksheets/Sheet1.xml"},
                                             {"rId2", "sharedStrings", "sharedStrings.xml"}}));
        parts.append({"xl/worksheets/sheet1.xml",
                      worksheet("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c></row><row r=\"2\"><c r=\"A2\" t=\"s\"><v>1</v></c></row>")});
        parts.append({"xl/SharedStrings.xml", sharedStrings({"<t>标题</t>", "<t>第一篇</t>"})});
        QTest::newRow("part names differ in case") << deflated(parts) << QStringList{"标题"} << QStringList{"第一篇"};
    }
    {
        // A target with a leading slash counts from the root of the package, not from xl/. The
        // first tab leads to sheet3.xml, so falling back to sheet1.xml would show up as 其他.
        Parts parts = package(workbook({{"Data", "rId1"}, {"Other", "rId2"}}),
                              relationships({{"rId1", "worksheet", "/xl/worksheets/sheet3.xml"},
                                             {"rId2", "worksheet", "/xl/worksheets/sheet1.xml"}}));
        parts.append({"xl/worksheets/sheet1.xml", worksheet("<row r=\"1\">" + inlineCell("A1", "其他") + "</row>")});
        parts.append({"xl/worksheets/sheet3.xml", worksheet(twoColumnRows())});
        QTest::newRow("absolute targets") << deflated(parts) << QStringList{"标题", "内容"} << QStringList{"第一篇", "正文"};
    }
    {
        // With no workbook to give an order, the number in the name decides. Sorted as text,
        // sheet10 would come before sheet2 and the head would be 十.
        const Parts parts{{"xl/worksheets/sheet10.xml", worksheet("<row r=\"1\">" + inlineCell("A1", "十") + "</row>")},
                          {"xl/worksheets/sheet2.xml", worksheet(twoColumnRows())}};
        QTest::newRow("without a workbook, sheet2 before sheet10")
            << deflated(parts) << QStringList{"标题", "内容"} << QStringList{"第一篇", "正文"};
    }
    {
        // The widest row accepted: AMJ is 1 × 676 + 13 × 26 + 10 = 1,024. Only A2 and AMJ2 are
        // written, and the 1,022 columns between them are expected as empty texts.
        QStringList wide(1024);
        wide.first() = "第一篇";
        wide.last() = "最后一列";
        QTest::newRow("1,024 columns wide")
            << deflated(oneSheet("<row r=\"1\">" + inlineCell("A1", "标题") + "</row><row r=\"2\">" + inlineCell("A2", "第一篇") +
                                 inlineCell("AMJ2", "最后一列") + "</row>"))
            << QStringList{"标题"} << wide;
    }
    // Entries kept without compression take another path through a zip reader than the deflated
    // ones above.
    QTest::newRow("stored, not deflated") << ZipArchive::pack(oneSheet(twoColumnRows())) << QStringList{"标题", "内容"}
                                          << QStringList{"第一篇", "正文"};
}

void TestArticleImportStandin::readsSheetsAsWritersWriteThem()
{
    QFETCH(QByteArray, archive);
    QFETCH(QStringList, head);
    QFETCH(QStringList, example);
    const QString path = upload("文章.xlsx", archive);
    QVERIFY(!path.isEmpty());
    const BackendReply reply = wait(readExcelHead(path));
    QVERIFY2(reply.ok(), qPrintable(reply.msg()));
    // Both lists are compared as texts, so 12.5 would match whether the reply holds it as a number
    // or as a string.
    const QJsonObject excel = reply.object("excel");
    QCOMPARE(excel.value("head").toVariant().toStringList(), head);
    QCOMPARE(excel.value("example").toVariant().toStringList(), example);
}

void TestArticleImportStandin::refusesHostileSheets_data()
{
    QTest::addColumn<QByteArray>("archive");
    QTest::newRow("an entry declaring 0xFFFFFFFF bytes") << declaringHugeEntry();
    // Filling each row out to XFD would make 100,000 × 16,384 = 1,638,400,000 cells out of one
    // written cell per row.
    QTest::newRow("100,000 rows with a cell at XFD") << rowsAtXfd(100000);
    // AMK is column 1,025, one past the AMJ that is accepted in the readable sheets. The two rows
    // together pin the limit from both sides.
    QTest::newRow("wider than 1,024 columns")
        << deflated(oneSheet("<row r=\"1\">" + inlineCell("A1", "标题") + inlineCell("AMK1", "宽") + "</row>"));
    {
        // 10,001 rows reaching column 1,000: 10,001,000 cells counting those before each last.
        QByteArray rows;
        // ALL is 1 × 676 + 12 × 26 + 12 = 1,000, within the column limit, and 10,001 rows are
        // within Excel's. That leaves the total number of cells as what refuses this sheet, though
        // only two per row are written.
        for (int row = 1; row <= 10001; ++row) {
            const QByteArray number = QByteArray::number(row);
            rows += "<row r=\"" + number + "\">" + inlineCell("A" + number, "a") + inlineCell("ALL" + number, "z") + "</row>";
        }
        QTest::newRow("more than 10 million cells") << deflated(oneSheet(rows));
    }
    // Letters whose value wraps a 32-bit integer round to column B.
    QTest::newRow("long column letters")
        << deflated(oneSheet("<row r=\"1\">" + inlineCell("A1", "标题") + inlineCell("XFDXFDXFDXFDAVMZSIL1", "溢出") + "</row>"));
    // The last row in Excel is 1,048,576. The two good rows in front do not save the sheet: it is
    // refused as a whole, not cut short.
    QTest::newRow("a row past Excel's last")
        << deflated(oneSheet(twoColumnRows() + "<row r=\"1048577\">" + inlineCell("A1048577", "x") + "</row>"));
    QTest::newRow("a damaged sheet") << damaged(deflated(oneSheet(twoColumnRows())), "xl/worksheets/sheet1.xml");
    // Here the sheet itself is sound and the false size is in the part its only cell points to, so
    // sizes must be checked for every part that is read.
    QTest::newRow("shared strings declaring 0xFFFFFFFF bytes")
        << declaringSize(deflated(oneSheet("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c></row>", {"<t>标题</t>"})),
                         "xl/sharedStrings.xml", 0xFFFFFFFF);
    // Begins with the signature of a zip entry, so looking at the first four bytes alone would
    // take it for an archive.
    QTest::newRow("not a zip archive") << QByteArray("PK\x03\x04 not really");
}

void TestArticleImportStandin::refusesHostileSheets()
{
    QFETCH(QByteArray, archive);
    const QString path = upload("文章.xlsx", archive);
    // The upload itself accepts these archives. It is reading them that refuses.
    QVERIFY(!path.isEmpty());
    // Set after the upload, so the fixture's own data is already counted in the present size. It
    // holds until the function returns, over the import as well.
    const AddressSpaceBound bound(1536LL * 1024 * 1024);
    const BackendReply reply = wait(readExcelHead(path));
    QCOMPARE(reply.code(), 1);
    QCOMPARE(reply.msg(), kUnreadableSheet);
    // The import refuses it the same way.
    const BackendReply imported = wait(importExcelArticles(path, {0, 2}));
    QVERIFY(!imported.ok());
}

void TestArticleImportStandin::readsEitherEncoding_data()
{
    TextEncodings::addReadableRows();
}

void TestArticleImportStandin::readsEitherEncoding()
{
    // Every row holds the same two lines of text in a different encoding, so the results expected
    // below are the same for all.
    QFETCH(QByteArray, bytes);
    // A CSV sheet.
    const QString path = upload("导入.csv", bytes);
    QVERIFY(!path.isEmpty());
    const BackendReply head = wait(readExcelHead(path));
    QVERIFY2(head.ok(), qPrintable(head.msg()));
    QCOMPARE(head.object("excel").value("head").toVariant().toStringList(), (QStringList{"title", "内容"}));
    QCOMPARE(head.object("excel").value("example").toVariant().toStringList(), (QStringList{"帆布包", "30"}));
    // With {0, 2} the first column becomes the title and the second the content. The other imports
    // here use the same pair.
    const BackendReply imported = wait(importExcelArticles(path, {0, 2}));
    QVERIFY2(imported.ok(), qPrintable(imported.msg()));
    QCOMPARE(articleLibrary(m_standin->service()).all().last().toObject().value("content").toString(), QStringLiteral("30"));

    // A txt file.
    QTemporaryDir files;
    // The file's name without its suffix becomes the article's title, hence a name that can be
    // checked.
    const QString txt = write(files.path(), "帆布包.txt", bytes);
    const BackendReply reply = wait(importTxtArticles({txt}, {}));
    // An ok reply alone is not enough: an import that leaves some files out also succeeds and
    // names them in its message. An empty message means nothing was left out.
    QVERIFY2(reply.ok() && reply.msg().isEmpty(), qPrintable(reply.msg()));
    const QJsonObject article = articleLibrary(m_standin->service()).all().last().toObject();
    QCOMPARE(article.value("title").toString(), QStringLiteral("帆布包"));
    // Each line becomes a paragraph. The comma stays in the text, because a txt file is not split
    // into columns.
    QCOMPARE(article.value("content").toString(), QStringLiteral("<p>title,内容</p><p>帆布包,30</p>"));
}

void TestArticleImportStandin::namesFilesInNeitherEncoding_data()
{
    TextEncodings::addUnreadableRows();
}

void TestArticleImportStandin::namesFilesInNeitherEncoding()
{
    QFETCH(QByteArray, bytes);
    const qsizetype before = articleCount();
    // A CSV sheet is named when it is uploaded.
    const BackendReply uploaded = wait(uploadFile(FilePart{.fileName = "乱码.csv", .bytes = bytes}));
    QCOMPARE(uploaded.code(), 1);
    QVERIFY2(uploaded.msg().contains("乱码.csv"), qPrintable(uploaded.msg()));
    QVERIFY(filesBelow(m_standin->dataPath("uploads")).isEmpty());

    // A txt file alone is refused; beside a readable one, that one is imported and it is named.
    QTemporaryDir files;
    const QString unreadable = write(files.path(), "乱码.txt", bytes);
    BackendReply reply = wait(importTxtArticles({unreadable}, {}));
    QCOMPARE(reply.code(), 1);
    QVERIFY2(reply.msg().contains("乱码.txt"), qPrintable(reply.msg()));
    QCOMPARE(articleCount(), before);
    const QString readable = write(files.path(), "正常.txt", QByteArray("第一段\n第二段"));
    // The unreadable file comes first, so this also shows that the import goes on to the files
    // after it.
    reply = wait(importTxtArticles({unreadable, readable}, {}));
    QCOMPARE(reply.code(), 0);
    QVERIFY2(reply.msg().contains("乱码.txt"), qPrintable(reply.msg()));
    QCOMPARE(articleCount(), before + 1);
    // A replacement character in an article would mean that undecodable bytes were imported after
    // all instead of being refused.
    for (const QJsonValue &value : articleLibrary(m_standin->service()).all())
        QVERIFY(!value.toObject().value("content").toString().contains(QChar::ReplacementCharacter));
}

void TestArticleImportStandin::quotesOpenOnlyAtAFieldsStart_data()
{
    QTest::addColumn<QByteArray>("csv");
    QTest::addColumn<QStringList>("example");
    // The quote follows the 5, so it is an ordinary character. Taken as an opening quote, it would
    // pull the comma and the whole next row into this field.
    QTest::newRow("a stray quote inside a field") << QByteArray("标题,内容\r\n5\"屏手机,正文一\r\n第二篇,正文二\r\n")
                                                  << QStringList{"5\"屏手机", "正文一"};
    QTest::newRow("a stray quote at a field's end") << QByteArray("标题,内容\r\n5寸\",正文一\r\n第二篇,正文二\r\n")
                                                    << QStringList{"5寸\"", "正文一"};
    // The field opens with a quote that closes after 引. What follows is outside quotes and taken
    // as it stands, so the last two quotes stay two and are not joined into one.
    QTest::newRow("text after a closing quote")
        << QByteArray("标题,内容\r\n\"引\"言\"\",正文一\r\n第二篇,正文二\r\n") << QStringList{"引言\"\"", "正文一"};
    // Within quotes, commas and line breaks belong to the text and a doubled quote stands for one.
    // The CR LF is kept as it is.
    QTest::newRow("quoted commas, doubled quotes and line breaks")
        << QByteArray("标题,内容\r\n\"一,二\",\"他说\"\"好\"\"\r\n下一行\"\r\n第二篇,正文二\r\n")
        << QStringList{"一,二", "他说\"好\"\r\n下一行"};
}

void TestArticleImportStandin::quotesOpenOnlyAtAFieldsStart()
{
    QFETCH(QByteArray, csv);
    QFETCH(QStringList, example);
    const QString path = upload("导入.csv", csv);
    const BackendReply head = wait(readExcelHead(path));
    QVERIFY2(head.ok(), qPrintable(head.msg()));
    QCOMPARE(head.object("excel").value("example").toVariant().toStringList(), example);
    // Both rows are articles: the quote swallowed nothing after it.
    const BackendReply imported = wait(importExcelArticles(path, {0, 2}));
    // The number in the message is what shows both rows arrived. A quote left open would merge
    // them into one.
    QCOMPARE(imported.msg(), QStringLiteral("成功导入2篇文章"));
    const QJsonArray all = articleLibrary(m_standin->service()).all();
    QCOMPARE(all.last().toObject().value("title").toString(), QStringLiteral("第二篇"));
    QCOMPARE(all.last().toObject().value("content").toString(), QStringLiteral("正文二"));
}

void TestArticleImportStandin::txtImportLimits_data()
{
    QTest::addColumn<int>("dropped");
    QTest::addColumn<int>("inSubfolders");
    QTest::addColumn<int>("inFolder");
    QTest::addColumn<int>("otherInFolder");
    QTest::addColumn<QString>("refusal");
    QTest::addColumn<int>("imported");
    // One file over the 2,000 allowed in an import.
    QTest::newRow("2,001 dropped files") << 2001 << 0 << 0 << 0 << "一次最多导入2000个txt文件，本次共2001个" << 0;
    // 1,500 + 501 = 2,001: files found in folders and files dropped singly count towards one
    // limit, and subfolders are searched.
    QTest::newRow("1,500 in a folder's subfolders and 501 dropped")
        << 501 << 1500 << 0 << 0 << "一次最多导入2000个txt文件，本次共2001个" << 0;
    // 3 + 19,997 is exactly the 20,000 entries allowed in a folder. The next row adds one more and
    // is refused, although only three files are txt in both: this limit counts entries of every
    // kind.
    QTest::newRow("a folder of 20,000 entries") << 0 << 0 << 3 << 19997 << QString() << 3;
    QTest::newRow("a folder of 20,001 entries")
        << 0 << 0 << 3 << 19998 << "文件夹中的文件太多（超过20000个），请分批导入：资料" << 0;
}

void TestArticleImportStandin::txtImportLimits()
{
    QFETCH(int, dropped);
    QFETCH(int, inSubfolders);
    QFETCH(int, inFolder);
    QFETCH(int, otherInFolder);
    QFETCH(QString, refusal);
    QFETCH(int, imported);
    QTemporaryDir files;
    QStringList paths;
    // These lie beside the folder 资料, not in it, so none of them is counted twice when both are
    // given.
    for (int i = 0; i < dropped; ++i)
        paths.append(write(files.path(), QStringLiteral("单独/%1.txt").arg(i), "正文"));
    const QString folder = QDir(files.path()).filePath("资料");
    QDir().mkpath(folder);
    // Odd numbers go to 甲 and even ones to 乙, so 1,500 files make 750 in each subfolder and none
    // directly in the folder.
    for (int i = 0; i < inSubfolders; ++i)
        write(folder, QStringLiteral("%1/%2.txt").arg(i % 2 ? "甲" : "乙").arg(i), "正文");
    for (int i = 0; i < inFolder; ++i)
        write(folder, QStringLiteral("%1.txt").arg(i), "正文");
    for (int i = 0; i < otherInFolder; ++i)
        write(folder, QStringLiteral("%1.md").arg(i), {});
    // Rows with dropped files alone pass no folder, so an empty one does not take part in them.
    if (inSubfolders + inFolder + otherInFolder > 0)
        paths.append(folder);

    const qsizetype before = articleCount();
    const BackendReply reply = wait(importTxtArticles(paths, {}));
    if (refusal.isEmpty()) {
        QVERIFY2(reply.ok() && reply.msg().isEmpty(), qPrintable(reply.msg()));
    } else {
        QCOMPARE(reply.code(), 1);
        QCOMPARE(reply.msg(), refusal);
    }
    // The refused rows expect 0, so going over a limit imports nothing at all, not the first 2,000
    // files.
    QCOMPARE(articleCount(), before + imported);
}

void TestArticleImportStandin::cachedUploadsDoNotStay()
{
    const QByteArray csv("标题,内容\r\n第一篇,正文\r\n");
    // Read, and kept while the import is refused before reading it; gone once it has imported.
    const QString imported = upload("一.csv", csv);
    QVERIFY(QFileInfo::exists(imported));
    QVERIFY(wait(readExcelHead(imported)).ok());
    // With -1 the title has no column. The file must outlive this refusal, so that the user can
    // mark a title and import the same upload again.
    QCOMPARE(wait(importExcelArticles(imported, {-1, 2})).msg(), QStringLiteral("请标记文章标题"));
    QVERIFY(QFileInfo::exists(imported));
    QCOMPARE(wait(importExcelArticles(imported, {0, 2})).msg(), QStringLiteral("成功导入1篇文章"));
    QVERIFY(!QFileInfo::exists(imported));
    // The path is no longer good for anything: reading it after the import is an error, not an
    // empty sheet.
    QCOMPARE(wait(readExcelHead(imported)).code(), 1);

    // A sheet that cannot be read goes at once.
    const QString unreadable = upload("坏.xlsx", "not a workbook");
    // The upload takes the bytes without judging them as a workbook. The file is there until the
    // first attempt to read it.
    QVERIFY(QFileInfo::exists(unreadable));
    QCOMPARE(wait(readExcelHead(unreadable)).msg(), kUnreadableSheet);
    QVERIFY(!QFileInfo::exists(unreadable));

    // An upload that is not a cache stays after its import.
    const QString kept = upload("留.csv", csv, false);
    QVERIFY(wait(importExcelArticles(kept, {0, 2})).ok());
    QVERIFY(QFileInfo::exists(kept));

    // One left behind by a dialog closed before its import is gone when the service starts again.
    const QString left = upload("半途.csv", csv);
    QVERIFY(wait(readExcelHead(left)).ok());
    // The same fixture is stopped and started, so its data folder carries over. The start clears
    // away the cached upload but must leave the one sent with false.
    m_standin->stop();
    QVERIFY(m_standin->start());
    QVERIFY(!QFileInfo::exists(left));
    QVERIFY(QFileInfo::exists(kept));

    // Imports one after another do not fill the data folder.
    for (int i = 0; i < 5; ++i) {
        // The same name is used each time, so an upload must work again after the one before it
        // was removed.
        const QString path = upload("又一.csv", csv);
        QVERIFY(wait(readExcelHead(path)).ok());
        QVERIFY(wait(importExcelArticles(path, {0, 2})).ok());
    }
    // The whole folder is compared with the one file meant to stay, which also catches leftovers
    // of the earlier uploads in this test, whatever name they are stored under.
    QCOMPARE(filesBelow(m_standin->dataPath("uploads")), QStringList{QFileInfo(kept).absoluteFilePath()});
}

// Gives the tests a core application, which the event loop in wait needs, without requiring a
// display.
QTEST_GUILESS_MAIN(TestArticleImportStandin)
#include "tst_article_import_standin.moc"
