// Replies are decoded once, whatever the back-end sends.
#include "base/backend_reply.h"
#include "base/json_read.h"

#include <QJsonDocument>
#include <QTest>

// Feeds raw reply texts to BackendReply::decode and compares the code, message and typed fields
// that come out. The table in readsCode_data drives readsCode once per row; the getter test reads
// one successful reply whose fields have awkward types, and the last test decodes what failureText
// built. The rows pin down one rule above others: input without a usable whole-number code still
// gives a reply, with code 102.
class TestBackendReply final : public QObject
{
    Q_OBJECT

private slots:
    void readsCode_data();
    void readsCode();
    void gettersTolerateOtherTypes();
    void failureTextIsValidJson();
};

void TestBackendReply::readsCode_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<qint64>("code");
    QTest::addColumn<QString>("msg");

    // Expected wherever the code is not 0 and the reply brings no usable msg of its own. With code
    // 0 the message stays empty.
    const QString local = QStringLiteral("软件运行错误01");
    QTest::newRow("success") << QByteArray(R"({"code":0,"msg":""})") << qint64(0) << QString();
    QTest::newRow("failure with msg") << QByteArray(R"({"code":-7,"msg":"过期"})") << qint64(-7) << QStringLiteral("过期");
    QTest::newRow("code as text") << QByteArray(R"({"code":"-1","msg":"x"})") << qint64(-1) << QStringLiteral("x");
    QTest::newRow("code as zero text") << QByteArray(R"({"code":"0"})") << qint64(0) << QString();
    QTest::newRow("code not numeric") << QByteArray(R"({"code":"abc"})") << qint64(102) << local;
    // An unusable code does not discard the msg that came with it.
    QTest::newRow("code missing") << QByteArray(R"({"msg":"m"})") << qint64(102) << QStringLiteral("m");
    QTest::newRow("code null") << QByteArray(R"({"code":null})") << qint64(102) << local;
    // Cutting 0.5 down to 0 would turn this reply into a success.
    QTest::newRow("code a fraction") << QByteArray(R"({"code":0.5,"msg":""})") << qint64(102) << local;
    QTest::newRow("failure without msg") << QByteArray(R"({"code":-5,"msg":" "})") << qint64(-5) << local;
    QTest::newRow("not JSON") << QByteArray("<html>") << qint64(102) << local;
    QTest::newRow("JSON list") << QByteArray("[1,2]") << qint64(102) << local;
    QTest::newRow("empty") << QByteArray() << qint64(102) << local;
    QTest::newRow("cut in the middle") << QByteArray(R"({"code":0,"web_li)") << qint64(102) << local;
    // The first three bytes form one character; ff cannot occur in UTF-8. Only that byte becomes
    // U+FFFD, and the code is still read.
    QTest::newRow("broken UTF-8 in a text") << QByteArray("{\"code\":-2,\"msg\":\"\xe5\x9d\x8f\xff!\"}") << qint64(-2)
                                            << QStringLiteral("坏\uFFFD!");
    QTest::newRow("msg as number") << QByteArray(R"({"code":3,"msg":12})") << qint64(3) << QStringLiteral("12");
}

void TestBackendReply::readsCode()
{
    QFETCH(QByteArray, text);
    QFETCH(qint64, code);
    QFETCH(QString, msg);
    const BackendReply reply = BackendReply::decode(text);
    QCOMPARE(reply.code(), code);
    QCOMPARE(reply.msg(), msg);
    QCOMPARE(reply.ok(), code == 0);
}

void TestBackendReply::gettersTolerateOtherTypes()
{
    const BackendReply reply = BackendReply::decode(QByteArray(
        R"({"code":0,"total":"3","id":9007199254740993,"neg":-4,"flag":"1","web_list":{"a":1},)"
        R"("rows":[{"id":1},2,"x",{"id":2}],"task_list":{"7":{"id":7},"8":5},"cfg":[1]})"));
    QCOMPARE(reply.integer(QStringLiteral("total")), 3);
    // This is 2^53 + 1, which a double cannot hold: a detour through one would give
    // 9007199254740992.
    QCOMPARE(reply.integer(QStringLiteral("id")), 9007199254740993LL);
    QCOMPARE(reply.integer(QStringLiteral("neg")), -4);
    QCOMPARE(reply.integer(QStringLiteral("missing"), 5), 5);
    QCOMPARE(reply.boolean(QStringLiteral("flag")), true);
    QVERIFY(reply.array(QStringLiteral("web_list")).isEmpty());
    QCOMPARE(reply.records(QStringLiteral("web_list")).size(), 0);
    QCOMPARE(reply.records(QStringLiteral("rows")).size(), 2);
    // An object serves as a list of records too: the value under "7" counts, the plain 5 under "8"
    // is dropped.
    QCOMPARE(reply.records(QStringLiteral("task_list")).size(), 1);
    QVERIFY(reply.object(QStringLiteral("cfg")).isEmpty());
    QCOMPARE(reply.text(QStringLiteral("id")), QStringLiteral("9007199254740993"));
    QCOMPARE(JsonRead::textList(QJsonValue(QStringLiteral("a.com;b.com"))), QStringList({"a.com", "b.com"}));
}

void TestBackendReply::failureTextIsValidJson()
{
    // The quotes and the backslash would break the JSON if they were put in unescaped.
    const QString text = BackendReply::failureText(101, QStringLiteral("网络连接失败01:a\"b : x\\y"));
    QVERIFY(text.startsWith(QStringLiteral("{\"code\":101,")));
    const BackendReply reply = BackendReply::decode(text);
    QCOMPARE(reply.code(), 101);
    QCOMPARE(reply.msg(), QStringLiteral("网络连接失败01:a\"b : x\\y"));
}

QTEST_GUILESS_MAIN(TestBackendReply)
#include "tst_backend_reply.moc"
