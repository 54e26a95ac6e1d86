// The stand-in's code library through the client's request functions: groups saved and
// renamed, snippets added, found by group and keyword in pages of 20 with the first-inserted
// ones ahead, updated and deleted, and a group's delete taking its snippets along.
#include "codes/code_library_requests.h"
#include "support/standin_fixture.h"

#include <QCoroTask>
#include <QJsonArray>
#include <QTest>

namespace {
// The ids in the order the reply lists them, which the paging checks depend on. toInteger() keeps
// 64-bit values exact, and a row without an id would show up as 0.
QList<qint64> idsOf(const BackendReply &reply)
{
    QList<qint64> ids;
    for (const QJsonValue &row : reply.records(QStringLiteral("code_list")))
        ids.append(row.toObject().value(QStringLiteral("id")).toInteger());
    return ids;
}
} // namespace

class TestCodesStandin final : public QObject
{
    Q_OBJECT

private slots:
    void groupsAndSnippets();
    void refusals_data();
    void refusals();
};

void TestCodesStandin::groupsAndSnippets()
{
    StandinFixture standin;
    QVERIFY(standin.start());

    const BackendReply demo = QCoro::waitFor(searchCodeGroups());
    QCOMPARE(demo.code(), 0);
    QVERIFY(!demo.records(QStringLiteral("group_list")).isEmpty());

    // Id 0 asks for a new group. The reply carries the stored record, where the spaces around the
    // name are gone.
    const BackendReply created = QCoro::waitFor(saveCodeGroup(0, QStringLiteral(" 底部推广 ")));
    QCOMPARE(created.code(), 0);
    const QJsonObject group = created.object(QStringLiteral("group"));
    const qint64 gid = group.value(QStringLiteral("id")).toInteger();
    QVERIFY(gid > 0);
    QCOMPARE(group.value(QStringLiteral("name")).toString(), QStringLiteral("底部推广"));
    // The same function with an existing id renames that group instead of adding one.
    const BackendReply renamed = QCoro::waitFor(saveCodeGroup(gid, QStringLiteral("底部")));
    QCOMPARE(renamed.object(QStringLiteral("group")).value(QStringLiteral("name")).toString(), QStringLiteral("底部"));

    QStringList contents;
    // 25 snippets are more than one page of 20, so the second page holds the remaining 5.
    for (int i = 1; i <= 25; ++i)
        contents.append(QStringLiteral("<p>第%1条</p>").arg(i));
    const BackendReply added = QCoro::waitFor(addCodes(gid, contents));
    QCOMPARE(added.code(), 0);
    const QList<qint64> addedIds = idsOf(added);
    QCOMPARE(addedIds.size(), 25);

    // Newest first, 20 a page; the one marked to go first leads.
    QVERIFY(QCoro::waitFor(updateCode(addedIds.first(), QStringLiteral("<p>置顶</p>"), 9999)).ok());
    // The marked snippet was the first added and would otherwise come last, on page 2. Finding it
    // at the head of page 1 shows that the value 9999 outranks age.
    const BackendReply first = QCoro::waitFor(searchCodes(gid, 1, QString()));
    QCOMPARE(first.integer(QStringLiteral("total")), 25);
    QCOMPARE(idsOf(first).size(), 20);
    QCOMPARE(idsOf(first).first(), addedIds.first());
    // Behind the marked one the usual order goes on, so the snippet added last comes second.
    QCOMPARE(idsOf(first).at(1), addedIds.last());
    QCOMPARE(first.records(QStringLiteral("code_list")).first().toObject().value(QStringLiteral("content")).toString(),
             QStringLiteral("<p>置顶</p>"));
    QCOMPARE(idsOf(QCoro::waitFor(searchCodes(gid, 2, QString()))).size(), 5);
    // The keyword as typed, over every group.
    const BackendReply found = QCoro::waitFor(searchCodes(0, 1, QStringLiteral("第2")));
    // Group 0 searches every group. "第2" is found in 第2条 and in 第20条 to 第25条, 1 + 6 = 7. 第12条 does
    // not count, because its 2 does not directly follow 第.
    QCOMPARE(found.integer(QStringLiteral("total")), 7); // 2, 20..25

    QVERIFY(QCoro::waitFor(deleteCode(addedIds.at(1))).ok());
    QCOMPARE(QCoro::waitFor(searchCodes(gid, 1, QString())).integer(QStringLiteral("total")), 24);

    QVERIFY(QCoro::waitFor(deleteCodeGroup(gid)).ok());
    // The group's own total of 0 could also mean that its snippets merely lost their group, so the
    // next check searches across all groups. The first snippet no longer contains 第 since its text
    // was replaced, and the update of its id, answered with code 1, covers that one.
    QCOMPARE(QCoro::waitFor(searchCodes(gid, 1, QString())).integer(QStringLiteral("total")), 0);
    QCOMPARE(QCoro::waitFor(searchCodes(0, 1, QStringLiteral("第"))).integer(QStringLiteral("total")), 0);
    QCOMPARE(QCoro::waitFor(updateCode(addedIds.first(), QStringLiteral("x"), 0)).code(), 1);
}

void TestCodesStandin::refusals_data()
{
    // The method column is a label that picks a branch in refusals(), not always the name of a
    // request: "code.add.empty" and "code.add", for example, both go through addCodes().
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("msg");

    QTest::newRow("empty group name") << "code.group.save" << "请输入分组名称";
    QTest::newRow("rename of no group") << "code.group.rename" << "分组不存在";
    QTest::newRow("add to no group") << "code.add" << "分组不存在";
    QTest::newRow("add nothing") << "code.add.empty" << "请输入html代码";
    QTest::newRow("empty snippet") << "code.update" << "请输入代码";
}

void TestCodesStandin::refusals()
{
    QFETCH(QString, method);
    QFETCH(QString, msg);

    StandinFixture standin;
    QVERIFY(standin.start());
    const qint64 gid = QCoro::waitFor(searchCodeGroups())
                           .records(QStringLiteral("group_list"))
                           .first()
                           .toObject()
                           .value(QStringLiteral("id"))
                           .toInteger();
    BackendReply reply;
    // Blank input counts as empty: the two spaces are refused like no name at all. The branches
    // with 777 rely on no group having that id. The last branch first looks up an existing
    // snippet, so that its empty content is the reason for the refusal.
    if (method == u"code.group.save")
        reply = QCoro::waitFor(saveCodeGroup(0, QStringLiteral("  ")));
    else if (method == u"code.group.rename")
        reply = QCoro::waitFor(saveCodeGroup(777, QStringLiteral("名")));
    else if (method == u"code.add")
        reply = QCoro::waitFor(addCodes(777, {QStringLiteral("<p></p>")}));
    else if (method == u"code.add.empty")
        reply = QCoro::waitFor(addCodes(gid, {QStringLiteral("  ")}));
    else
        reply = QCoro::waitFor(updateCode(QCoro::waitFor(searchCodes(0, 1, QString())).records(QStringLiteral("code_list"))
                                              .first()
                                              .toObject()
                                              .value(QStringLiteral("id"))
                                              .toInteger(),
                                          QString(), 0));
    QCOMPARE(reply.code(), 1);
    // Code 1 is shared by all the refusals here, so the message is what tells whether the intended
    // check answered.
    QCOMPARE(reply.msg(), msg);
}

QTEST_MAIN(TestCodesStandin)
#include "tst_codes_standin.moc"
