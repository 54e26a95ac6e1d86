// The rules of the writing and publishing dialogs without a window: the schedule check, the
// publishing setup taken from the settings or a caller, the articles of a writing batch and
// their title lines, the id range a publishing start names, and the rewrite settings' rows,
// parts and categories.
#include "writing/publish_setup.h"
#include "writing/rewrite_settings.h"
#include "writing/writing_items.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

namespace {
// Text that does not parse, or whose root is not an object, comes back as an empty object without
// any failure. A typo in a row's raw string therefore shows up as a mismatch against {} rather
// than as a parse error.
QJsonObject object(const char *json)
{
    return QJsonDocument::fromJson(QByteArray(json)).object();
}

// Builds a switched-on schedule. The two numbers go in as 64-bit integers, so scheduleCheck can
// read "max" back with toInteger().
QJsonObject schedule(const QString &start, const QString &end, qint64 every, qint64 max)
{
    return QJsonObject{{"open", true}, {"start_time", start}, {"end_time", end}, {"every", every}, {"max", max}};
}
} // namespace

// QTest carries column values through QVariant, so the enum has to be known to the meta-type
// system before addColumn and QFETCH use it.
Q_DECLARE_METATYPE(ScheduleCheck::Toast)

class TestPublishingRules final : public QObject
{
    Q_OBJECT

private slots:
    // QTest pairs slots by name: the one ending in "_data" fills the table, then the slot without
    // the suffix runs once for each row.
    void scheduleCheck_data();
    void scheduleCheck();
    void cronAndSetupDefaults_data();
    void cronAndSetupDefaults();
    void chosenCountAndTitle();
    void itemsFromData_data();
    void itemsFromData();
    void titleLines_data();
    void titleLines();
    void publishRange_data();
    void publishRange();
    void rewriteSettings();
};

void TestPublishingRules::scheduleCheck_data()
{
    // "cron" is the input and the other columns are expectations. "max" is the value in the
    // schedule that comes back, which may differ from the one given.
    QTest::addColumn<QJsonObject>("cron");
    QTest::addColumn<bool>("passed");
    QTest::addColumn<ScheduleCheck::Toast>("toast");
    QTest::addColumn<QString>("message");
    QTest::addColumn<qint64>("max");

    using T = ScheduleCheck::Toast;
    // The window is 1439 minutes long, so a 3-minute interval leaves room for far more than 10
    // articles and nothing is said.
    QTest::newRow("default window") << schedule("00:00", "23:59", 3, 10) << true << T::None << "" << qint64(10);
    QTest::newRow("interval longer than the window")
        << schedule("00:00", "23:59", 1500, 10) << false << T::Error << "最少间隔时间请不要超过1439分钟" << qint64(10);
    // 08:00 to 10:00 is 120 minutes, and 120 / 60 gives 2 slots. The 10 asked for is lowered to 2
    // and the user is told, but the check still passes.
    QTest::newRow("max above the slots") << schedule("08:00", "10:00", 60, 10) << true << T::Info
                                         << "如果最少间隔60分钟发1篇文章，那么最多发布数不能超过2篇/天" << qint64(2);
    // The limit itself is allowed: 2 articles in 2 slots bring no toast.
    QTest::newRow("max equal to the slots") << schedule("08:00", "10:00", 60, 2) << true << T::None << "" << qint64(2);
    // An hour may have one digit. 7:30 to 09:00 is 90 minutes, so an interval of 30 gives exactly
    // the 3 slots asked for.
    QTest::newRow("one-digit hour") << schedule("7:30", "09:00", 30, 3) << true << T::None << "" << qint64(3);
    // A malformed time refuses the schedule with an Info toast, while a well-formed but impossible
    // window or interval uses Error. A refused schedule keeps its "max" as given.
    QTest::newRow("hour 24") << schedule("24:00", "23:59", 3, 10) << false << T::Info << "请输入正确的开始时间格式：00:00"
                             << qint64(10);
    // Unlike the hour, the minutes need both digits.
    QTest::newRow("one-digit minutes") << schedule("07:5", "23:59", 3, 10) << false << T::Info
                                       << "请输入正确的开始时间格式：00:00" << qint64(10);
    // The one-digit hour is fine here; minute 60 is what makes the end time invalid. The message
    // names the end field and shows 23:59 as its sample.
    QTest::newRow("bad end") << schedule("07:00", "7:60", 3, 10) << false << T::Info << "请输入正确的结束时间格式：23:59"
                             << qint64(10);
    // A window of zero length is refused like a reversed one, so a window cannot run past midnight
    // into the next day.
    QTest::newRow("end equal to start") << schedule("08:00", "08:00", 3, 10) << false << T::Error
                                        << "结束时间应该晚于开始时间" << qint64(10);
    QTest::newRow("end before start") << schedule("09:00", "08:00", 3, 10) << false << T::Error
                                      << "结束时间应该晚于开始时间" << qint64(10);
    // An interval of 0 would make endless slots: it counts as the default 3.
    QTest::newRow("interval 0") << schedule("00:00", "00:30", 0, 20) << true << T::Info
                                << "如果最少间隔3分钟发1篇文章，那么最多发布数不能超过10篇/天" << qint64(10);
    // A maximum below 1 is raised to 1 silently, unlike a maximum above the slots, which is
    // lowered with a toast.
    QTest::newRow("max below 1") << schedule("00:00", "23:59", 3, -4) << true << T::None << "" << qint64(1);
}

void TestPublishingRules::scheduleCheck()
{
    QFETCH(QJsonObject, cron);
    QFETCH(bool, passed);
    QFETCH(ScheduleCheck::Toast, toast);
    QFETCH(QString, message);
    QFETCH(qint64, max);
    const ScheduleCheck check = checkPublishSchedule(cron);
    QCOMPARE(check.passed, passed);
    QCOMPARE(check.toast, toast);
    QCOMPARE(check.message, message);
    QCOMPARE(check.cron.value("max").toInteger(), max);
}

void TestPublishingRules::cronAndSetupDefaults_data()
{
    QTest::addColumn<QJsonObject>("given");
    QTest::addColumn<QJsonObject>("cron");

    const QJsonObject defaults = PublishSetup::defaultCron();
    QTest::newRow("empty") << QJsonObject() << defaults;
    QTest::newRow("kept") << object(R"({"open":true,"start_time":"08:00","end_time":"20:00","every":5,"max":30})")
                          << object(R"({"open":true,"start_time":"08:00","end_time":"20:00","every":5,"max":30})");
    // A value of the wrong type counts as absent: the string "5" is not read as the number 5, and
    // 2.5 is not rounded to a whole number. With every field unusable, the result is the plain
    // default schedule.
    QTest::newRow("wrong types") << object(R"({"open":"yes","start_time":800,"end_time":null,"every":"5","max":2.5})")
                                 << defaults;
    // The two zeros are treated differently: an interval of 0 becomes 3, while a maximum of 0 is
    // raised to the lowest allowed value, 1. Keys the caller left out are filled in.
    QTest::newRow("every 0 and max 0") << object(R"({"every":0,"max":0})")
                                       << object(R"({"open":false,"start_time":"00:00","end_time":"23:59","every":3,"max":1})");
}

void TestPublishingRules::cronAndSetupDefaults()
{
    QFETCH(QJsonObject, given);
    QFETCH(QJsonObject, cron);
    QCOMPARE(PublishSetup::cronFrom(given), cron);
    // The schedule is nested in a whole setup here, so the same rows also prove that setupFrom
    // treats its "cron" part as cronFrom does. The other fields mix good values with values of the
    // wrong type.
    QJsonObject setup = PublishSetup::setupFrom(QJsonObject{{"cron", given}, {"title", "任务_1"}, {"only", "no"},
                                                            {"web", object(R"({"gid":2,"check_ids":[3,"4",5.5]})")}});
    QCOMPARE(setup.value("cron").toObject(), cron);
    QCOMPARE(setup.value("title").toString(), QStringLiteral("任务_1"));
    // The string "no" is not a boolean and is not interpreted as false; the field comes out true.
    QCOMPARE(setup.value("only").toBool(), true);
    // Of the ids [3, "4", 5.5] only 3 survives, since a string and a fraction are not ids. The
    // selection keys missing from the input are added with empty values.
    QCOMPARE(setup.value("web").toObject(),
             object(R"({"gid":2,"keyword":"","check_all":false,"check_ids":[3],"uncheck_ids":[]})"));
    // keys() is sorted, so this compares the sets of names: a partial setup comes back with every
    // default key and no extra one.
    QCOMPARE(setup.keys(), PublishSetup::defaultSetup().keys());
}

void TestPublishingRules::chosenCountAndTitle()
{
    QCOMPARE(PublishSetup::chosenCount(object(R"({"check_all":false,"check_ids":[],"uncheck_ids":[]})"), 40), 0);
    // With "check_all" set, the count is the total less the unchecked ids: 40 - 1 = 39. Otherwise
    // it is the number of checked ids, and the total plays no part.
    QCOMPARE(PublishSetup::chosenCount(object(R"({"check_all":true,"check_ids":[],"uncheck_ids":[4]})"), 40), 39);
    QCOMPARE(PublishSetup::chosenCount(object(R"({"check_all":false,"check_ids":[1,2],"uncheck_ids":[]})"), 40), 2);
    // The title is random, so many draws are needed to give an out-of-range number a chance to
    // appear.
    for (int i = 0; i < 200; ++i) {
        const QString title = PublishSetup::randomTitle();
        QVERIFY(title.startsWith(QStringLiteral("任务_")));
        // The prefix is three characters long, so mid(3) leaves the digits. Anything that is not a
        // number turns into 0 and fails the range test below.
        const int number = title.mid(3).toInt();
        QVERIFY2(number >= 1000 && number <= 9998, qPrintable(title));
    }
    const qint64 before = PublishSetup::newGroupId();
    // The cast comes first because the product, 1.7e15, does not fit in a 32-bit int.
    QVERIFY(before > qint64(1'700'000'000) * 1'000'000);
    // Ids must not go backwards between calls, but two calls in quick succession may give the same
    // one.
    QVERIFY(PublishSetup::newGroupId() >= before);
}

void TestPublishingRules::itemsFromData_data()
{
    QTest::addColumn<QJsonObject>("data");
    QTest::addColumn<QJsonArray>("items");

    // No data still means one blank article, not an empty batch.
    QTest::newRow("empty") << QJsonObject() << QJsonArray{object(R"({"title":"","keywords":[]})")};
    QTest::newRow("keywords") << object(R"({"keywords":["猫粮","幼猫"]})")
                              << QJsonArray{object(R"({"title":"","keywords":["猫粮","幼猫"]})")};
    // Each entry of "keyword_list" becomes an article of its own, with the entry split at commas:
    // "a,b" gives one article with two keywords. A blank entry keeps its place as an article
    // without keywords. The "keywords" list in the row above instead describes a single article.
    QTest::newRow("keyword list") << object(R"({"keyword_list":["a,b","c",""]})")
                                  << QJsonArray{object(R"({"title":"","keywords":["a","b"]})"),
                                                object(R"({"title":"","keywords":["c"]})"),
                                                object(R"({"title":"","keywords":[]})")};
}

void TestPublishingRules::itemsFromData()
{
    QFETCH(QJsonObject, data);
    QFETCH(QJsonArray, items);
    QCOMPARE(WritingItems::fromData(data), items);
}

void TestPublishingRules::titleLines_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QJsonArray>("items");

    // Covers both the full-width and the plain separator, both commas, and the line endings \r\n,
    // \r and \n. The line x|||y|||z has three parts instead of two, so only its title is kept and
    // y and z are dropped.
    QTest::newRow("three kinds of line")
        << QStringLiteral("猫粮怎么选｜｜｜猫粮，幼猫\r\n狗粮推荐\rx|||y|||z\n")
        << QJsonArray{object(R"({"title":"猫粮怎么选","keywords":["猫粮","幼猫"]})"),
                      object(R"({"title":"狗粮推荐","keywords":[]})"), object(R"({"title":"x","keywords":[]})")};
    // Blank lines make no articles, so this text gives an empty batch, unlike empty data in
    // fromData.
    QTest::newRow("only line breaks") << QStringLiteral("\n\r\n\n") << QJsonArray();
    QTest::newRow("empty keyword part") << QStringLiteral("a|||") << QJsonArray{object(R"({"title":"a","keywords":[]})")};
    // Spaces around the separator belong to the title and the keyword. keywordsOf, checked at the
    // end of titleLines, does trim the text it is given.
    QTest::newRow("parts not trimmed") << QStringLiteral(" a ||| b")
                                       << QJsonArray{object(R"({"title":" a ","keywords":[" b"]})")};
}

void TestPublishingRules::titleLines()
{
    QFETCH(QString, text);
    QFETCH(QJsonArray, items);
    QCOMPARE(WritingItems::fromTitleLines(text), items);
    // Lines made from the items read back as the same items (those with a title).
    QJsonArray titled;
    for (const QJsonValue &item : items) {
        // Blank lines are skipped when reading, so an article without a title is not expected to
        // survive the round trip.
        if (!item.toObject().value("title").toString().isEmpty())
            titled.append(item);
    }
    QCOMPARE(WritingItems::fromTitleLines(WritingItems::titleLines(items)), titled);
    QVERIFY(!WritingItems::hasContent(QStringLiteral("   ")));
    // Blank text gives an empty list, not a list holding one empty keyword.
    QCOMPARE(WritingItems::keywordsOf(QStringLiteral("  ")), QStringList());
    QCOMPARE(WritingItems::keywordsOf(QStringLiteral(" a，b,c ")), (QStringList{"a", "b", "c"}));
}

void TestPublishingRules::publishRange_data()
{
    QTest::addColumn<QList<qint64>>("ids");
    QTest::addColumn<qint64>("min");
    QTest::addColumn<qint64>("max");
    QTest::addColumn<QList<qint64>>("excluded");

    // The ids come unsorted. The range spans 7 to 12, and the ids inside it that were not chosen,
    // 8, 10 and 11, are listed in ascending order so that they can be left out.
    QTest::newRow("gaps") << QList<qint64>{12, 7, 9} << qint64(7) << qint64(12) << QList<qint64>{8, 10, 11};
    QTest::newRow("one id") << QList<qint64>{5} << qint64(5) << qint64(5) << QList<qint64>{};
    QTest::newRow("in a row") << QList<qint64>{3, 4, 5} << qint64(3) << qint64(5) << QList<qint64>{};
}

void TestPublishingRules::publishRange()
{
    QFETCH(QList<qint64>, ids);
    const std::optional<WritingItems::PublishRange> range = WritingItems::publishRange(ids);
    // QVERIFY leaves the function on failure, so the optional is not dereferenced below when it is
    // empty.
    QVERIFY(range);
    QTEST(range->min_id, "min");
    QTEST(range->max_id, "max");
    QTEST(range->exclude_ids, "excluded");
    // No ids means no range at all, rather than a range with zero bounds.
    QVERIFY(!WritingItems::publishRange({}));
}

void TestPublishingRules::rewriteSettings()
{
    using RewriteSettings::layoutFor;
    // The dialog's title alone selects the layout: which rows it has and how tall it is.
    QVERIFY(layoutFor("智能改写").rewriteParts && !layoutFor("智能改写").categories);
    QCOMPARE(layoutFor("智能改写").height, 560);
    QVERIFY(!layoutFor("智能辅写").rewriteParts && !layoutFor("智能辅写").categories && !layoutFor("智能辅写").publishing);
    QCOMPARE(layoutFor("智能辅写").height, 520);
    QVERIFY(layoutFor("写作设置").categories && !layoutFor("写作设置").publishing);
    QCOMPARE(layoutFor("写作设置").height, 560);
    QVERIFY(layoutFor("关键词写文章").categories && layoutFor("关键词写文章").publishing);
    QCOMPARE(layoutFor("伪原创设置").height, 600);
    QVERIFY(layoutFor("伪原创设置").categories && !layoutFor("伪原创设置").publishing);

    // Toggling removes a part that is present and appends one that is absent. "title" goes from
    // first to last after being switched off and on, so the order follows the clicks, not the
    // defaults.
    const QJsonArray off = RewriteSettings::toggled(RewriteSettings::defaultParts(), "title");
    QCOMPARE(off, (QJsonArray{"keywords", "description", "content"}));
    QCOMPARE(RewriteSettings::toggled(off, "title"), (QJsonArray{"keywords", "description", "content", "title"}));

    // The reply's matches first (a key it lacks dropped), then a chip picked meanwhile, none twice.
    const QJsonObject a = object(R"({"uni_key":"aaaaaa","name":"A"})");
    const QJsonObject b = object(R"({"uni_key":"bbbbbb","name":"B"})");
    const QJsonObject c = object(R"({"uni_key":"cccccc","name":"C"})");
    const QJsonObject chosen{{"api_id", 3}, {"cate_keys", QJsonArray{"cccccc", "aaaaaa"}}, {"cate_list", QJsonArray{c, a}}};
    // The caller asked for a, b and "gone00", and the reply lists b, a, c. The matches keep the
    // reply's order, b then a, and "gone00" is not in the reply. Of the chips already chosen, c is
    // appended, while a is there already.
    const QJsonObject merged =
        RewriteSettings::withCallerCategories(chosen, QJsonArray{b, a, c}, QJsonArray{"aaaaaa", "bbbbbb", "gone00"});
    QCOMPARE(merged.value("cate_keys").toArray(), (QJsonArray{"bbbbbb", "aaaaaa", "cccccc"}));
    QCOMPARE(merged.value("cate_list").toArray(), (QJsonArray{b, a, c}));
    QCOMPARE(merged.value("api_id").toInt(), 3);
}

// These rules need no widgets, so the test runs on a core application without a display.
QTEST_GUILESS_MAIN(TestPublishingRules)
#include "tst_publishing_rules.moc"
