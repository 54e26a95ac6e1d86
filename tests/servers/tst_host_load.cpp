// What a server's load card shows for each frame of the load socket.
#include "servers/host_load_view.h"

#include <QJsonObject>
#include <QTest>

namespace {
// One letter per gauge (load, CPU, memory): r red, b blue, - no value.
QString colours(const HostLoadView &view)
{
    // The three gauges are walked in the order load, CPU, memory, the same order as the gauge
    // texts. An empty value is caught before gaugeIsHigh is asked, so it becomes a dash and never
    // a colour.
    QString out;
    for (const auto &value : {view.load, view.cpu, view.memory})
        out += !value ? u'-' : HostLoad::gaugeIsHigh(value) ? u'r' : u'b';
    return out;
}

// The two raw literals join into one JSON object. Load is 0.5 / 2 and memory 1024 / 4096, both
// 25%; CPU is given directly as 12.5. Other tests reuse this frame cut short, as the frame that
// binds, and as the state before a connection error.
const QByteArray kFull = R"({"system":{"cpu":[12.5],"mem":{"memRealUsed":1024,"memTotal":4096},)"
                         R"("load":{"one":0.5,"max":2},"bt_authed":true},"logs":{}})";
} // namespace

// Checks the HostLoad functions on plain values, without a socket or a widget: a frame is parsed,
// applied to a view, and the resulting view is compared. Most cases start from a default view; the
// bound and connection error tests carry one view on to the next step.
class TestHostLoad final : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test fills the table of a slot from the slot of the same name plus _data, so both names
    // of a pair must change together.
    void frames_data();
    void frames();
    void notJsonIsIgnored_data();
    void notJsonIsIgnored();
    void boundKeptByFramesWithoutFigures();
    void connectionErrorKeepsFigures();
    void loadWords_data();
    void loadWords();
    void factsAndLabels();
};

void TestHostLoad::frames_data()
{
    QTest::addColumn<QByteArray>("frame");
    QTest::addColumn<QString>("panel");
    QTest::addColumn<int>("btStatus");
    // Both bars are present in every row, so a gauge without a value leaves an empty place:
    // "75.0%||" is load alone, "||80.0%" memory alone.
    QTest::addColumn<QString>("gauges"); // load|cpu|memory centre texts
    QTest::addColumn<QString>("colours");
    QTest::addColumn<QString>("loadWord");
    QTest::addColumn<QString>("memoryLabel");
    QTest::addColumn<QString>("log"); // title|content
    QTest::addColumn<bool>("bound");

    QTest::newRow("normal figures") << kFull << "bt" << 1 << "25.0%|12.5%|25.0%"
                                    << "bbb"
                                    << "运行流畅"
                                    << "1024/4096(MB)"
                                    << "|" << true;
    // 1.5 / 2 gives 75%. The system object carries no bt_authed, and on a bt panel with status 1
    // that counts as not bound.
    QTest::newRow("load 1.5 of 2") << QByteArray(R"({"system":{"load":{"one":1.5,"max":2}}})") << "bt" << 1
                                   << "75.0%||"
                                   << "b--"
                                   << "运行正常"
                                   << "内存"
                                   << "|" << false;
    // 3 / 2 would be 150%; the value is capped at 1 before the text, colour and word are taken
    // from it.
    QTest::newRow("load 3 of 2 is 100%")
        << QByteArray(R"({"system":{"load":{"one":3,"max":2}}})") << "aaPanel" << 1 << "100.0%||"
        << "r--"
        << "运行阻塞"
        << "内存"
        << "|" << true;
    // 0.61 / 2 is 0.305. Load is rounded to a whole percent, and the word follows the rounded 31,
    // just past the limit of 30 for the first word.
    QTest::newRow("load 0.61 of 2 rounds half up to 31%")
        << QByteArray(R"({"system":{"load":{"one":0.61,"max":2}}})") << "aaPanel" << 1 << "31.0%||"
        << "b--"
        << "运行正常"
        << "内存"
        << "|" << true;
    QTest::newRow("negative load is 0")
        << QByteArray(R"({"system":{"load":{"one":-1,"max":2}}})") << "aaPanel" << 1 << "0.0%||"
        << "b--"
        << "运行流畅"
        << "内存"
        << "|" << true;
    // 1639 / 2048 is about 0.8003. Memory is rounded to three decimals before the colour is
    // chosen, giving 0.8, and red begins only above that; the unrounded value would already be
    // red.
    QTest::newRow("memory 1639 of 2048 is 0.8, blue")
        << QByteArray(R"({"system":{"mem":{"memRealUsed":1639,"memTotal":2048}}})") << "installed" << 1
        << "||80.0%"
        << "--b"
        << "负载状态"
        << "1639/2048(MB)"
        << "|" << true;
    // One unit more gives about 0.8008, which rounds to 0.801 and crosses the limit.
    QTest::newRow("memory 1640 of 2048 is 0.801, red")
        << QByteArray(R"({"system":{"mem":{"memRealUsed":1640,"memTotal":2048}}})") << "installed" << 1
        << "||80.1%"
        << "--r"
        << "负载状态"
        << "1640/2048(MB)"
        << "|" << true;
    // Only the first entry of the cpu list counts; the 3 after it shows nowhere.
    QTest::newRow("cpu 85.5 is red") << QByteArray(R"({"system":{"cpu":[85.5,3]}})") << "installed" << 1
                                     << "|85.5%|"
                                     << "-r-"
                                     << "负载状态"
                                     << "内存"
                                     << "|" << true;
    QTest::newRow("figures as text") << QByteArray(
                                            R"({"system":{"cpu":["40"],"load":{"one":"1","max":"4"}}})")
                                     << "installed" << 1 << "25.0%|40.0%|"
                                     << "bb-"
                                     << "运行流畅"
                                     << "内存"
                                     << "|" << true;
    // With a total of 0 the memory label also stays at its default, although a used amount of 5
    // was sent.
    QTest::newRow("zero totals: no value, no division")
        << QByteArray(
               R"({"system":{"cpu":[],"mem":{"memRealUsed":5,"memTotal":0},"load":{"one":1,"max":0}}})")
        << "installed" << 1 << "||"
        << "---"
        << "负载状态"
        << "内存"
        << "|" << true;
    // A total without its used part is no value at all, not 0.0%.
    QTest::newRow("missing figures") << QByteArray(R"({"system":{"mem":{"memTotal":100},"load":{"max":2}}})")
                                     << "installed" << 1 << "||"
                                     << "---"
                                     << "负载状态"
                                     << "内存"
                                     << "|" << true;
    QTest::newRow("wrong types") << QByteArray(
                                        R"({"system":{"cpu":{"a":1},"mem":[1],"load":"x"},"logs":[1]})")
                                 << "installed" << 1 << "||"
                                 << "---"
                                 << "负载状态"
                                 << "内存"
                                 << "|" << true;
    // A system object with msg is taken as a log entry under a fixed title. The cpu figure beside
    // it is not shown, and bound keeps its starting value of true despite the missing bt_authed.
    QTest::newRow("panel message without logs")
        << QByteArray(R"({"system":{"msg":"正在安装","cpu":[50]}})") << "bt" << 1 << "||"
        << "---"
        << "负载状态"
        << "内存"
        << "宝塔日志|正在安装" << true;
    // The content reaches the view with its tags unchanged.
    QTest::newRow("no system: log only")
        << QByteArray(R"({"logs":{"title":"任务","content":"<b>x</b>"}})") << "bt" << 1 << "||"
        << "---"
        << "负载状态"
        << "内存"
        << "任务|<b>x</b>" << true;
    // This row and the next two vary one condition at a time: bound turns false only for a bt
    // panel with status 1 and no true bt_authed.
    QTest::newRow("not bound, bt ready: notice")
        << QByteArray(R"({"system":{"bt_authed":false}})") << "bt" << 1 << "||"
        << "---"
        << "负载状态"
        << "内存"
        << "|" << false;
    QTest::newRow("not bound, bt installing: no notice")
        << QByteArray(R"({"system":{"bt_authed":false}})") << "bt" << 0 << "||"
        << "---"
        << "负载状态"
        << "内存"
        << "|" << true;
    QTest::newRow("not bound, aaPanel: no notice")
        << QByteArray(R"({"system":{"bt_authed":false}})") << "aaPanel" << 1 << "||"
        << "---"
        << "负载状态"
        << "内存"
        << "|" << true;
}

void TestHostLoad::frames()
{
    QFETCH(QByteArray, frame);
    QFETCH(QString, panel);
    QFETCH(int, btStatus);
    QFETCH(QString, gauges);
    QFETCH(QString, colours);
    QFETCH(QString, loadWord);
    QFETCH(QString, memoryLabel);
    QFETCH(QString, log);
    QFETCH(bool, bound);

    const auto parsed = HostLoadFrame::parse(frame);
    QVERIFY(parsed);
    const QJsonObject host{{"panel_name", panel}, {"bt_status", btStatus}};
    // Each row starts from a default view, so the expected defaults, such as the load word and
    // bound being true, come from there and not from an earlier row.
    const HostLoadView view = HostLoad::applyFrame(HostLoadView(), *parsed, host);
    QCOMPARE(HostLoad::gaugeText(view.load) + u'|' + HostLoad::gaugeText(view.cpu) + u'|' +
                 HostLoad::gaugeText(view.memory),
             gauges);
    // The fetched column is a local variable that hides the helper of the same name; the leading
    // :: reaches the function.
    QCOMPARE(::colours(view), colours);
    QCOMPARE(view.loadWord, loadWord);
    QCOMPARE(view.memoryLabel, memoryLabel);
    QCOMPARE(view.logTitle + u'|' + view.logContent, log);
    QCOMPARE(view.bound, bound);
}

void TestHostLoad::notJsonIsIgnored_data()
{
    QTest::addColumn<QByteArray>("frame");
    QTest::newRow("text") << QByteArray("hello");
    // The first 20 bytes end inside the cpu list, after "[12", so the object is never closed.
    QTest::newRow("cut JSON") << kFull.left(20);
    // This is valid JSON, but a frame has to be an object at the top level.
    QTest::newRow("a list") << QByteArray("[1,2]");
    QTest::newRow("empty") << QByteArray();
}

void TestHostLoad::notJsonIsIgnored()
{
    QFETCH(QByteArray, frame);
    QVERIFY(!HostLoadFrame::parse(frame));
}

void TestHostLoad::boundKeptByFramesWithoutFigures()
{
    const QJsonObject host{{"panel_name", "bt"}, {"bt_status", 1}};
    // A default view is bound, so this frame has to turn the flag off before the later steps can
    // show that it is kept.
    HostLoadView view =
        HostLoad::applyFrame({}, *HostLoadFrame::parse(R"({"system":{"bt_authed":false}})"), host);
    QVERIFY(!view.bound);
    // A frame with only a message, and then one without a system object, say nothing about binding
    // and must not reset the flag to true.
    view = HostLoad::applyFrame(view, *HostLoadFrame::parse(R"({"system":{"msg":"m"}})"), host);
    QVERIFY(!view.bound);
    view = HostLoad::applyFrame(view, *HostLoadFrame::parse(R"({"logs":{}})"), host);
    QVERIFY(!view.bound);
    // An empty logs object does not count as a log.
    QVERIFY(!view.hasLog());
    // Only a frame with figures and a true bt_authed binds the view again.
    view = HostLoad::applyFrame(view, *HostLoadFrame::parse(kFull), host);
    QVERIFY(view.bound);
}

void TestHostLoad::connectionErrorKeepsFigures()
{
    const HostLoadView before =
        HostLoad::applyFrame({}, *HostLoadFrame::parse(kFull), {{"panel_name", "bt"}});
    // The error is written to the log fields, with the reason appended to a fixed text, while the
    // gauges and the load word stay as the last frame left them.
    const HostLoadView after = HostLoad::applyConnectionError(before, "Connection refused");
    QCOMPARE(after.logTitle, QStringLiteral("连接失败01"));
    QCOMPARE(after.logContent, QStringLiteral("正在尝试重新连接，Connection refused"));
    QCOMPARE(after.load, before.load);
    QCOMPARE(after.cpu, before.cpu);
    QCOMPARE(after.memory, before.memory);
    QCOMPARE(after.loadWord, before.loadWord);
}

void TestHostLoad::loadWords_data()
{
    QTest::addColumn<int>("percent");
    QTest::addColumn<QString>("word");
    // The rows sit on both sides of each limit: 30, 80 and 90 still belong to the lower word, and
    // 31, 81 and 91 start the next.
    QTest::newRow("0") << 0 << "运行流畅";
    QTest::newRow("30") << 30 << "运行流畅";
    QTest::newRow("31") << 31 << "运行正常";
    QTest::newRow("80") << 80 << "运行正常";
    QTest::newRow("81") << 81 << "运行缓慢";
    QTest::newRow("90") << 90 << "运行缓慢";
    QTest::newRow("91") << 91 << "运行阻塞";
    QTest::newRow("100") << 100 << "运行阻塞";
}

void TestHostLoad::loadWords()
{
    QFETCH(int, percent);
    QFETCH(QString, word);
    QCOMPARE(HostLoad::loadWord(percent / 100.0), word);
    // The card's own arithmetic gets the same word: one = percent, max = 100.
    const auto frame = HostLoadFrame::parse(
        QStringLiteral(R"({"system":{"load":{"one":%1,"max":100}}})").arg(percent).toUtf8());
    // An empty host is enough here, as the load word depends on the frame's figures and not on the
    // panel.
    QCOMPARE(HostLoad::applyFrame({}, *frame, {}).loadWord, word);
}

void TestHostLoad::factsAndLabels()
{
    const QJsonObject host{{"name", "1.2.3.4"}, {"port", 22}, {"cpu", 4}, {"mem", 7.5}, {"os", "Debian 12"}};
    const HostFacts facts = HostLoad::facts(host);
    QCOMPARE(facts.address, QStringLiteral("主机：1.2.3.4:22"));
    QCOMPARE(facts.cpu, QStringLiteral("CPU：4"));
    QCOMPARE(facts.memory, QStringLiteral("内存：7.5G"));
    QCOMPARE(facts.os, QStringLiteral("操作系统：Debian 12"));
    QCOMPARE(HostLoad::cpuLabel(host), QStringLiteral("4核CPU"));
    // A view that has received no frame shows these defaults, the same ones the table above
    // expects wherever a figure is missing.
    const HostLoadView start;
    QCOMPARE(start.loadWord, QStringLiteral("负载状态"));
    QCOMPARE(start.memoryLabel, QStringLiteral("内存"));
    QVERIFY(start.bound);
    QVERIFY(!start.hasLog());
    // No value gives an empty text, which keeps it distinct from a real zero, shown as "0.0%".
    QCOMPARE(HostLoad::gaugeText(std::nullopt), QString());
}

QTEST_MAIN(TestHostLoad)
#include "tst_host_load.moc"
