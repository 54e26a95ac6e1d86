// The form body goes out byte for byte as the back-end reads it.
#include "base/multipart.h"
#include "base/request.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

// QVariant carries the row values between addColumn() and QFETCH, so both types have to be known
// to the meta-type system.
Q_DECLARE_METATYPE(Request)
Q_DECLARE_METATYPE(RequestValue)

class TestMultipart final : public QObject
{
    Q_OBJECT

private slots:
    void encodesFields_data();
    void encodesFields();
    void boundaryHasTenDigits();
    void numbersAreDecimalText_data();
    void numbersAreDecimalText();
};

namespace {
// A fixed boundary in place of newBoundary() makes the whole body predictable, so it can be
// compared byte for byte.
const QByteArray B = "BND";

// Builds one expected part. The name and value go in as given, so a row that tests escaping has to
// pass the name already escaped.
QByteArray field(const QByteArray &name, const QByteArray &value)
{
    return "--BND\r\ncontent-disposition: form-data; name=\"" + name + "\"\r\n\r\n" + value + "\r\n";
}
const QByteArray end = "--BND--\r\n";
} // namespace

void TestMultipart::encodesFields_data()
{
    QTest::addColumn<Request>("request");
    QTest::addColumn<QByteArray>("body");

    // Sorting by key would put "a" first; the parts have to keep the order in which the request
    // was filled.
    QTest::newRow("texts in insertion order, not sorted")
        << Request{{"method", "web.search"}, {"page", 2}, {"order", "web.up_time desc"}, {"a", "中文"}}
        << field("method", "web.search") + field("page", "2") + field("order", "web.up_time desc")
               + field("a", "中文") + end;
    // A null still sends its part, with an empty value. Only empty lists and maps, in the next
    // row, leave no trace.
    QTest::newRow("booleans and null")
        << Request{{"on", true}, {"off", false}, {"none", nullptr}}
        << field("on", "true") + field("off", "false") + field("none", "") + end;
    QTest::newRow("empty list and empty map send nothing")
        << Request{{"method", "m"}, {"keywords", RequestValue::list({})}, {"arg", Request{}}}
        << field("method", "m") + end;
    // Scalar items carry no index, so the ids 3 and 4 are two parts both named "ids".
    QTest::newRow("scalar list items repeat the key")
        << Request{{"ids", RequestValue::list({3, 4})}, {"k", RequestValue::list({"a", nullptr, true})}}
        << field("ids", "3") + field("ids", "4") + field("k", "a") + field("k", "") + field("k", "true") + end;
    // Each level adds its key in brackets to the name so far, and a nested map is finished before
    // the next outer key: k[inner][b] comes before z.
    QTest::newRow("nested maps depth-first")
        << Request{{"k", Request{{"status", true}, {"inner", Request{{"b", 1}}}}}, {"z", "last"}}
        << field("k[status]", "true") + field("k[inner][b]", "1") + field("z", "last") + end;
    // The index is the item's position in the list. Item 0 is a map and gives rows[0][name]; item
    // 1 is a list, so its scalars repeat the name rows[1]; item 2 is a scalar and falls back to
    // the bare name.
    QTest::newRow("maps and lists inside lists take an index")
        << Request{{"rows", RequestValue::list({Request{{"name", "x"}}, RequestValue::list({1, 2}), "plain"})}}
        << field("rows[0][name]", "x") + field("rows[1]", "1") + field("rows[1]", "2") + field("rows", "plain") + end;
    // CR LF, a lone CR and a lone LF each become one %0D%0A, and a quote becomes %22. Left raw,
    // they would end the header line or the quoted name early.
    QTest::newRow("line breaks and quotes in names are escaped, not in values")
        << Request{{"a\r\nb\rc\nd\"e", "x\r\n\"y\""}}
        << field("a%0D%0Ab%0D%0Ac%0D%0Ad%22e", "x\r\n\"y\"") + end;
    // The file is inserted first yet sent last. Its name is escaped like a field name, while its
    // content goes out untouched.
    QTest::newRow("file parts come after every field")
        << Request{{"file", FilePart{QStringLiteral("a\"b.csv"), "text/csv", "1,2"}}, {"method", "product.import"}}
        << field("method", "product.import")
               + "--BND\r\ncontent-disposition: form-data; name=\"file\"; filename=\"a%22b.csv\"\r\n"
                 "content-type: text/csv\r\n\r\n1,2\r\n"
               + end;
    QTest::newRow("nothing at all") << Request{} << end;
}

void TestMultipart::encodesFields()
{
    QFETCH(Request, request);
    QFETCH(QByteArray, body);
    QCOMPARE(Multipart::encode(request, B), body);
}

// The suffix is a number below 2^32. The largest, 4294967295, has ten digits itself, so a smaller
// one needs leading zeros to keep the length.
void TestMultipart::boundaryHasTenDigits()
{
    const QByteArray first = Multipart::newBoundary();
    const QByteArray prefix = Multipart::boundaryPrefix;
    QVERIFY(first.startsWith(prefix));
    const QByteArray digits = first.mid(prefix.size());
    QCOMPARE(digits.size(), 10);
    bool ok = false;
    // toULongLong() gives 0 when it fails, which would pass the range check, so ok is tested too.
    // It is read after the call because && evaluates its left side first.
    QVERIFY(digits.toULongLong(&ok) < 4294967296ULL && ok);
    // One chance repeat is tolerated: the second draw is made only if the first one equals the
    // earlier boundary.
    QVERIFY(Multipart::newBoundary() != first || Multipart::newBoundary() != first);
    QCOMPARE(Multipart::contentType("X"), QByteArray("multipart/form-data; boundary=X"));
}

void TestMultipart::numbersAreDecimalText_data()
{
    QTest::addColumn<RequestValue>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("integer") << RequestValue(3) << QStringLiteral("3");
    QTest::newRow("real") << RequestValue(2.5) << QStringLiteral("2.5");
    QTest::newRow("whole real") << RequestValue(3.0) << QStringLiteral("3");
    // Too large for a 64-bit integer, so a whole real cannot simply be converted to one before
    // printing.
    QTest::newRow("large real, no exponent") << RequestValue(1.5e20) << QStringLiteral("150000000000000000000");
    QTest::newRow("small real, no exponent") << RequestValue(0.000012) << QStringLiteral("0.000012");
    QTest::newRow("negative") << RequestValue(-0.25) << QStringLiteral("-0.25");
    // This is 2^53 + 1, which a double cannot hold: a detour through one would print
    // 9007199254740992.
    QTest::newRow("64-bit id") << RequestValue(9007199254740993LL) << QStringLiteral("9007199254740993");
    // The same number read from JSON: fromJson() has to take it as an integer, or the last digit
    // is lost before scalarText() sees it.
    QTest::newRow("64-bit id from a record")
        << RequestValue::fromJson(QJsonDocument::fromJson("[9007199254740993]").array().at(0))
        << QStringLiteral("9007199254740993");
}

void TestMultipart::numbersAreDecimalText()
{
    QFETCH(RequestValue, value);
    QFETCH(QString, text);
    QCOMPARE(value.scalarText(), text);
}

QTEST_GUILESS_MAIN(TestMultipart)
#include "tst_multipart.moc"
