// The rules of the keyword and publishing screens without a window: the publishing log key,
// what a publishing task's status line shows, and how pasted keyword lines are read and sent in
// batches.
#include "writing/keyword_lines.h"
#include "writing/publish_task_status.h"

#include <QJsonDocument>
#include <QTest>

namespace {
using Icon = PublishTaskStatus::Icon;

// Builds a pending or finished task with every field the status line may read. Id 501, the group
// title and article id 101 stay fixed, so each task made here without an override of them shares
// one log key.
QJsonObject task(const QString &send_time, int status, const QString &msg, const QJsonObject &extra = {})
{
    QJsonObject out{{"id", 501},          {"gid", 7},          {"title", "任务_4821"}, {"article_id", 101},
                    {"article_title", "标题"}, {"web_domain", "a.example.com"}, {"send_time", send_time},
                    {"status", status},   {"msg", msg},        {"trans_name", ""},   {"img_every", 0},
                    {"img_replace", false}, {"code_every", 0}};
    // The extras go in last because insert replaces the value of a key already present:
    // {"img_every", 2} turns the 0 above into 2 instead of adding a second entry.
    for (auto it = extra.begin(); it != extra.end(); ++it)
        out.insert(it.key(), it.value());
    return out;
}
} // namespace

Q_DECLARE_METATYPE(Icon)

class TestKeywordRules final : public QObject
{
    Q_OBJECT

private slots:
    void logKey();
    void statusLine_data();
    void statusLine();
    void statusLineKeepsWhatItFound();
    void keywordLines_data();
    void keywordLines();
    void batches();
    void namesAndSynonyms();
};

void TestKeywordRules::logKey()
{
    // The key depends on the task's id, its title and its article's id. The overload that takes a
    // task object must reach the same text, or the page would look in the log under the wrong key.
    QCOMPARE(publishLogKey(501, "任务_4821", 101), QStringLiteral("40c2e6fadd60eb8e"));
    // From the task's own group title, never its article's title.
    QCOMPARE(publishLogKey(task("", 0, "")), QStringLiteral("40c2e6fadd60eb8e"));
    // Swaps the roles of the two titles: the text behind the known key now sits in article_title.
    // A key built from that field would still come out as the known one and fail the last check.
    QJsonObject other = task("", 0, "");
    other.insert("article_title", "任务_4821");
    other.insert("title", "另一个");
    QVERIFY(publishLogKey(other) != QStringLiteral("40c2e6fadd60eb8e"));
}

void TestKeywordRules::statusLine_data()
{
    // The rows are built here but judged against a second clock reading in statusLine(). A minute
    // back and an hour ahead are wide enough that neither the time between nor the milliseconds
    // lost in the text changes which side a row falls on.
    const QDateTime now = QDateTime::currentDateTime();
    const QString past = now.addSecs(-60).toString("yyyy-MM-dd HH:mm:ss");
    const QString future = now.addSecs(3600).toString("yyyy-MM-dd HH:mm:ss");
    const QString key = "40c2e6fadd60eb8e";
    // Each of the three options yields one tag, and the row that uses them also fixes the tags'
    // order: translation, image, code.
    const QJsonObject options{{"trans_name", "deepl"}, {"img_replace", true}, {"code_every", 3}};

    QTest::addColumn<QJsonObject>("task");
    QTest::addColumn<QJsonObject>("log");
    QTest::addColumn<int>("icon");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QStringList>("tags");
    QTest::addColumn<bool>("failed");

    // Status 1 outranks the log: the entry under this task's own key holds an error, yet the icon
    // stays Done and failed stays false.
    QTest::newRow("published, whatever the log says") << task(past, 1, "") << QJsonObject{{key, "error: x"}}
                                                      << int(Icon::Done) << "发布完成" << QStringList() << false;
    QTest::newRow("due, no message: ready") << task(past, 0, "") << QJsonObject() << int(Icon::Spinner)
                                            << "准备发布文章到网站" << QStringList() << false;
    QTest::newRow("not due: only its option tags")
        << task(future, 0, "", options) << QJsonObject() << int(Icon::None) << "" << QStringList{"翻译", "插入图片", "插入代码"}
        << false;
    QTest::newRow("image interval gives the image tag")
        << task(future, 0, "", {{"img_every", 2}}) << QJsonObject() << int(Icon::None) << "" << QStringList{"插入图片"}
        << false;
    QTest::newRow("an unreadable time is not due") << task("明天", 0, "") << QJsonObject() << int(Icon::None) << ""
                                                   << QStringList() << false;
    QTest::newRow("the log's message wins") << task(past, 0, "旧消息") << QJsonObject{{key, "正在连接网站"}}
                                           << int(Icon::Spinner) << "正在连接网站" << QStringList() << false;
    // Compare with the row after it: both show the error icon, but failed is true only here, where
    // the message carries error text. Status -1 with a plain message leaves it false.
    QTest::newRow("an error in the log: copyable with buttons")
        << task(past, 0, "") << QJsonObject{{key, "error: 502"}} << int(Icon::Error) << "error: 502" << QStringList()
        << true;
    QTest::newRow("failed without error text: icon only") << task(past, -1, "网站无法访问") << QJsonObject()
                                                         << int(Icon::Error) << "网站无法访问" << QStringList() << false;
    QTest::newRow("a log entry of another task changes nothing")
        << task(future, 0, "") << QJsonObject{{"0000000000000000", "error"}} << int(Icon::None) << "" << QStringList()
        << false;
    // The stored status is still 0, so the Done icon comes from the log's text alone.
    QTest::newRow("log says done") << task(past, 0, "") << QJsonObject{{key, "发布完成"}} << int(Icon::Done)
                                   << "发布完成" << QStringList() << false;
}

void TestKeywordRules::statusLine()
{
    // QFETCH makes a local copy that hides the helper of the same name. The call below changes
    // this copy, not the table's row.
    QFETCH(QJsonObject, task);
    QFETCH(QJsonObject, log);
    QFETCH(int, icon);
    QFETCH(QString, message);
    QFETCH(QStringList, tags);
    QFETCH(bool, failed);
    const PublishTaskStatus status = applyPublishTaskStatus(task, log, QDateTime::currentDateTime());
    QCOMPARE(int(status.icon), icon);
    QCOMPARE(status.message, message);
    QCOMPARE(status.tags, tags);
    QCOMPARE(status.failed, failed);
    // The message shown is also written back into the task, which is what lets it outlive its log
    // entry.
    QCOMPARE(task.value("msg").toString(), message);
}

// Runs two passes over one object: the first finds a log message, the second has an empty log. The
// send time lies an hour ahead, so the message for due tasks cannot be what the second pass shows.
void TestKeywordRules::statusLineKeepsWhatItFound()
{
    // A log message stays in the task after the log has dropped it.
    QJsonObject shown = task(QDateTime::currentDateTime().addSecs(3600).toString("yyyy-MM-dd HH:mm:ss"), 0, "");
    applyPublishTaskStatus(shown, QJsonObject{{"40c2e6fadd60eb8e", "正在发布文章到网站"}}, QDateTime::currentDateTime());
    const PublishTaskStatus later = applyPublishTaskStatus(shown, QJsonObject(), QDateTime::currentDateTime());
    QCOMPARE(later.message, QStringLiteral("正在发布文章到网站"));
    QCOMPARE(later.icon, Icon::Spinner);
    // Local time: a time a minute ago in the local zone has passed.
    QVERIFY(readSendTime(QDateTime::currentDateTime().addSecs(-60).toString("yyyy-MM-dd HH:mm:ss")) <
            QDateTime::currentDateTime());
    QVERIFY(!readSendTime("2024-13-40 10:00:00").isValid());
    // Each form the back-end may write reads as the same local time; what is no time reads as none.
    const QDateTime noon(QDate(2026, 3, 9), QTime(12, 5, 7), Qt::LocalTime);
    // Blanks around the text, a T between date and time, missing seconds and a missing time are
    // accepted, the missing parts counting as zero. 30 February, hour 24 and a letter among the
    // digits are refused outright, not rolled over to a nearby time.
    for (const auto &[text, expected] : std::initializer_list<std::pair<QString, QDateTime>>{
             {"2026-03-09 12:05:07", noon},
             {" 2026-03-09 12:05:07 ", noon},
             {"2026-03-09T12:05:07", noon},
             {"2026-03-09 12:05", QDateTime(QDate(2026, 3, 9), QTime(12, 5), Qt::LocalTime)},
             {"2026-03-09", QDateTime(QDate(2026, 3, 9), QTime(0, 0), Qt::LocalTime)},
             {"2026-02-30 12:05:07", QDateTime()},
             {"2026-03-09 24:05:07", QDateTime()},
             {"2026-03-09 1a:05:07", QDateTime()},
             {"", QDateTime()}}) {
        const QDateTime read = readSendTime(text);
        // Validity is compared next to the value, so a refused text must give an invalid time and
        // not some default one.
        QVERIFY2(read == expected && read.isValid() == expected.isValid(), qPrintable(text));
        if (read.isValid())
            QCOMPARE(read.timeSpec(), Qt::LocalTime);
    }
}

// Both comma forms and line breaks separate; the full-width bar does not, since it joins synonyms
// within one keyword line.
void TestKeywordRules::keywordLines_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("full-width comma and a line break") << "苹果，香蕉\n橙子" << QStringList{"苹果", "香蕉", "橙子"};
    QTest::newRow("blanks are kept, equal pieces stay") << " 建站 ,建站" << QStringList{" 建站 ", "建站"};
    // The pieces between the separators are empty and dropped, so the result is an empty list and
    // not a list of empty strings.
    QTest::newRow("commas and breaks only") << ",,\n，\n" << QStringList();
    // The Windows line ending counts as one break: no carriage return stays on the first line and
    // no empty line appears between the two.
    QTest::newRow("synonyms stay in their line") << "Wordpress｜Wordpress教程\r\nSEO" << QStringList{"Wordpress｜Wordpress教程", "SEO"};
}

void TestKeywordRules::keywordLines()
{
    QFETCH(QString, text);
    QFETCH(QStringList, lines);
    QCOMPARE(KeywordLines::parse(text), lines);
}

void TestKeywordRules::batches()
{
    QStringList lines;
    // Each line's text is its position, so an entry in a batch tells where it came from.
    for (int i = 1; i <= 250; ++i)
        lines.append(QString::number(i));
    const QList<QStringList> out = KeywordLines::batches(lines);
    QCOMPARE(out.size(), 3);
    QCOMPARE(out.at(0).size(), 100);
    QCOMPARE(out.at(1).size(), 100);
    QCOMPARE(out.at(2).size(), 50);
    // Batches follow the order of the input, but each is reversed inside: the first runs from 100
    // down to 1, and the last, holding the 50 left over, from 250 down to 201.
    QCOMPARE(out.at(0).first(), QStringLiteral("100"));
    QCOMPARE(out.at(0).last(), QStringLiteral("1"));
    QCOMPARE(out.at(2).first(), QStringLiteral("250"));
    QCOMPARE(out.at(2).last(), QStringLiteral("201"));
    // Nothing to add still sends one request, with an empty list.
    QCOMPARE(KeywordLines::batches({}), (QList<QStringList>{QStringList()}));
}

void TestKeywordRules::namesAndSynonyms()
{
    // For display the plain bar becomes the full-width one, while synonyms() splits at either
    // form, so both ways of typing a line give the same words.
    QCOMPARE(KeywordLines::shown("a|b｜c"), QStringLiteral("a｜b｜c"));
    QCOMPARE(KeywordLines::synonyms("Wordpress｜Wordpress教程"), (QStringList{"Wordpress", "Wordpress教程"}));
    QCOMPARE(KeywordLines::synonyms("Wordpress|Wordpress教程"), (QStringList{"Wordpress", "Wordpress教程"}));
}

// Runs on a core application without a display. The moc include below is needed because the
// Q_OBJECT class is declared in this source file.
QTEST_GUILESS_MAIN(TestKeywordRules)
#include "tst_keyword_rules.moc"
