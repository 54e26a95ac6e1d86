// The row store without a view: the id index through every kind of edit (checked against the
// rows at each signal), turning one list into another in place, rows without an id, page
// tickets across generations, and drafts staying with their row. A QAbstractItemModelTester
// watches every change.
#include "base/list_rows.h"

#include <QAbstractItemModelTester>
#include <QJsonArray>
#include <QSignalSpy>
#include <QTest>

namespace {
// Drives ListRows directly and compares the order of ids, the signals and the per-row state after
// each edit with what is expected. The helpers build records from bare ids and read the order
// back, so a test can state a whole list as numbers. Several tests run checkIndex from inside the
// model's signals: the id index must already match the rows when a listener hears of a change, not
// just once the call has returned.
QJsonObject row(qint64 id, const QString &name = {})
{
    // The default name is derived from the id, as in r6 for 6, so a test can tell whether a record
    // travelled together with its id.
    return QJsonObject{{"id", id}, {"name", name.isEmpty() ? QStringLiteral("r%1").arg(id) : name}};
}

QList<QJsonObject> rows(const QList<qint64> &ids)
{
    QList<QJsonObject> out;
    for (qint64 id : ids)
        out.append(row(id));
    return out;
}

QList<qint64> keys(const ListRows &store)
{
    QList<qint64> out;
    for (int i = 0; i < store.rowCount(); ++i)
        out.append(store.keyAt(i));
    return out;
}

// Fails the test when some listed id is not found at its row.
void checkIndex(const ListRows &store)
{
    // QCOMPARE leaves only this helper when it fails: the test is marked as failed, but the caller
    // runs on.
    for (int i = 0; i < store.rowCount(); ++i)
        QCOMPARE(store.rowOf(store.keyAt(i)), i);
}
} // namespace

class TestListRows : public QObject
{
    Q_OBJECT

private slots:
    void indexHoldsAtEverySignal();
    void replaceAllTurnsOneListIntoAnother_data();
    void replaceAllTurnsOneListIntoAnother();
    void removeAllSignalsOncePerRun();
    void moveAllIsOneLayoutChange_data();
    void moveAllIsOneLayoutChange();
    void rowsWithoutIdAreListedButNeverFound();
    void ticketsGoStale();
    void draftsStayWithTheirRow();
    void selectionShowsOnEveryRow();
};

void TestListRows::indexHoldsAtEverySignal()
{
    ListRows store;
    // In this mode a breach of the model rules, such as a wrong row count around an insertion,
    // fails the running test.
    QAbstractItemModelTester tester(&store, QAbstractItemModelTester::FailureReportingMode::QtTest);
    int checks = 0;
    const auto check = [&] {
        checkIndex(store);
        ++checks;
    };
    connect(&store, &QAbstractItemModel::rowsInserted, this, check);
    connect(&store, &QAbstractItemModel::rowsRemoved, this, check);
    connect(&store, &QAbstractItemModel::rowsMoved, this, check);

    // The result is the number of rows really added, here 3 of the 4 records.
    QCOMPARE(store.append(rows({1, 2, 3, 2})), 3); // a repeated id once
    QCOMPARE(store.append(rows({3, 4})), 1);        // a listed id is not added again
    // 1 is listed already, so it keeps its place and only 9 and 8 go in.
    QCOMPARE(store.prepend(rows({9, 8, 1})), 2);    // in their order, before the listed ones
    QCOMPARE(keys(store), (QList<qint64>{9, 8, 1, 2, 3, 4}));
    QVERIFY(store.remove(8));
    QVERIFY(!store.remove(8));
    QCOMPARE(keys(store), (QList<qint64>{9, 1, 2, 3, 4}));
    // The fields are merged into the row with id 2; the id among them is ignored.
    QVERIFY(store.change(2, QJsonObject{{"name", "two"}, {"id", 77}}));
    QCOMPARE(store.record(2).value("name").toString(), QStringLiteral("two"));
    QCOMPARE(store.rowOf(77), -1); // an id is never changed through change()
    QVERIFY(store.replace(row(3, "three")));
    QCOMPARE(store.at(3).value("name").toString(), QStringLiteral("three"));
    // Only a listed id can be replaced: 5 is unknown, and the record is not added instead.
    QVERIFY(!store.replace(row(5)));
    // The target is the row's final position. Without 9 the list is 1, 2, 3, 4, and 9 goes in at
    // row 3, before 4.
    QVERIFY(store.move(9, 3)); // down: 9 ends at row 3
    QCOMPARE(keys(store), (QList<qint64>{1, 2, 3, 9, 4}));
    QVERIFY(store.move(4, 0)); // up
    QCOMPARE(keys(store), (QList<qint64>{4, 1, 2, 3, 9}));
    QVERIFY(store.move(1, 99)); // past the end: to the last row
    QCOMPARE(keys(store), (QList<qint64>{4, 2, 3, 9, 1}));
    // The record replaced earlier has kept its content through three moves of other rows.
    QCOMPARE(store.at(2).value("name").toString(), QStringLiteral("three"));
    QVERIFY(!store.move(8, 0));
    store.clear();
    QCOMPARE(store.rowCount(), 0);
    QCOMPARE(store.rowOf(9), -1);
    // Without this count the test would also pass if the signals never fired and no check ran.
    QVERIFY(checks >= 8);
}

void TestListRows::replaceAllTurnsOneListIntoAnother_data()
{
    QTest::addColumn<QList<qint64>>("from");
    QTest::addColumn<QList<qint64>>("to");
    QTest::newRow("same") << QList<qint64>{1, 2, 3} << QList<qint64>{1, 2, 3};
    QTest::newRow("from nothing") << QList<qint64>{} << QList<qint64>{4, 5};
    QTest::newRow("to nothing") << QList<qint64>{1, 2, 3} << QList<qint64>{};
    QTest::newRow("reversed") << QList<qint64>{1, 2, 3, 4} << QList<qint64>{4, 3, 2, 1};
    // 2 and 3 leave as neighbours and 5 leaves alone, so the removals are not one block.
    QTest::newRow("gone between kept") << QList<qint64>{1, 2, 3, 4, 5} << QList<qint64>{1, 4};
    QTest::newRow("new at the top and in between") << QList<qint64>{2, 4} << QList<qint64>{1, 2, 3, 4, 5};
    // 2, 4 and 6 leave, 7 and 8 arrive, and the kept 1, 3, 5 end up in the order 5, 1, 3.
    QTest::newRow("everything at once") << QList<qint64>{1, 2, 3, 4, 5, 6} << QList<qint64>{7, 5, 1, 8, 3};
    QTest::newRow("repeated id in the new list") << QList<qint64>{1, 2} << QList<qint64>{2, 2, 1};
}

void TestListRows::replaceAllTurnsOneListIntoAnother()
{
    QFETCH(QList<qint64>, from);
    QFETCH(QList<qint64>, to);
    ListRows store;
    // Filled before the tester and the slots are attached, so that they watch replaceAll alone.
    store.append(rows(from));
    QAbstractItemModelTester tester(&store, QAbstractItemModelTester::FailureReportingMode::QtTest);
    connect(&store, &QAbstractItemModel::rowsInserted, this, [&] { checkIndex(store); });
    connect(&store, &QAbstractItemModel::rowsRemoved, this, [&] { checkIndex(store); });
    connect(&store, &QAbstractItemModel::rowsMoved, this, [&] { checkIndex(store); });
    QSignalSpy resets(&store, &QAbstractItemModel::modelReset);
    store.replaceAll(rows(to));

    // The first occurrence of an id decides its place: 2, 2, 1 becomes 2, 1.
    QList<qint64> wanted;
    for (qint64 id : to) {
        if (!wanted.contains(id))
            wanted.append(id);
    }
    QCOMPARE(keys(store), wanted);
    checkIndex(store);
    QCOMPARE(resets.count(), 0); // in place: a view keeps its scroll position and cards
}

void TestListRows::removeAllSignalsOncePerRun()
{
    ListRows store;
    store.append(rows({1, 2, 3, 4, 5, 6, 7, 8}));
    QAbstractItemModelTester tester(&store, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QSignalSpy removed(&store, &QAbstractItemModel::rowsRemoved);
    // 99 is not listed and does not count, which leaves 5 of the 6 ids.
    QCOMPARE(store.removeAll(QSet<qint64>{2, 3, 4, 6, 8, 99}), 5);
    QCOMPARE(keys(store), (QList<qint64>{1, 5, 7}));
    checkIndex(store);
    // Three runs: 8, 6 and 2..4, from the bottom.
    QCOMPARE(removed.count(), 3);
    // Arguments 1 and 2 of the signal are the first and last row. Ids 2 to 4 sit at rows 1 to 3,
    // and removing 8 and 6 beforehand has not shifted them, because both lay further down.
    QCOMPARE(removed.at(2).at(1).toInt(), 1);
    QCOMPARE(removed.at(2).at(2).toInt(), 3);
}

void TestListRows::moveAllIsOneLayoutChange_data()
{
    QTest::addColumn<QList<qint64>>("ids");
    QTest::addColumn<int>("to");
    QTest::addColumn<QList<qint64>>("wanted"); // from 1..8
    QTest::addColumn<int>("moved");

    using Ids = QList<qint64>;
    // The moved rows take the order of the given ids, not the order they had in the list.
    QTest::newRow("scattered to the top") << Ids{6, 3, 8} << 0 << Ids{6, 3, 8, 1, 2, 4, 5, 7} << 3;
    QTest::newRow("scattered to the bottom") << Ids{1, 4} << 99 << Ids{2, 3, 5, 6, 7, 8, 1, 4} << 2;
    // The target is counted in the finished list: without 8 and 1 there remain 2 to 7, three of
    // them stay in front, and the block starts at row 3.
    QTest::newRow("into the middle, from above and below") << Ids{8, 1} << 3 << Ids{2, 3, 4, 8, 1, 5, 6, 7} << 2;
    QTest::newRow("adjacent rows swapped") << Ids{5, 4} << 3 << Ids{1, 2, 3, 5, 4, 6, 7, 8} << 2;
    QTest::newRow("a run one down") << Ids{2, 3, 4} << 2 << Ids{1, 5, 2, 3, 4, 6, 7, 8} << 3;
    // The count covers the listed ids that were asked for, not the rows whose position changed, so
    // it is 3 although the order stays the same.
    QTest::newRow("already in place") << Ids{3, 4, 5} << 2 << Ids{1, 2, 3, 4, 5, 6, 7, 8} << 3;
    // 77 is unknown and the second 7 is ignored, so 7 and 2 make a count of 2.
    QTest::newRow("unlisted and repeated ids left out") << Ids{77, 7, 7, 2} << 0 << Ids{7, 2, 1, 3, 4, 5, 6, 8} << 2;
    QTest::newRow("none listed") << Ids{77} << 0 << Ids{1, 2, 3, 4, 5, 6, 7, 8} << 0;
    QTest::newRow("every row reversed") << Ids{8, 7, 6, 5, 4, 3, 2, 1} << 0 << Ids{8, 7, 6, 5, 4, 3, 2, 1} << 8;
}

void TestListRows::moveAllIsOneLayoutChange()
{
    QFETCH(QList<qint64>, ids);
    QFETCH(int, to);
    QFETCH(QList<qint64>, wanted);
    QFETCH(int, moved);
    ListRows store;
    store.append(rows({1, 2, 3, 4, 5, 6, 7, 8}));
    // Set before the move, to show that a draft belongs to the id and not to the row number.
    store.setDraft(6, QStringLiteral("typed"), QStringLiteral("六"));
    QAbstractItemModelTester tester(&store, QAbstractItemModelTester::FailureReportingMode::QtTest);
    // A view's hold on rows 6 and 1 follows them.
    const QPersistentModelIndex six = store.index(5);
    const QPersistentModelIndex one = store.index(0);
    QSignalSpy layouts(&store, &QAbstractItemModel::layoutChanged);
    QSignalSpy others(&store, &QAbstractItemModel::rowsMoved);
    // The index must be rebuilt before layoutChanged goes out, since listeners look rows up at
    // that moment.
    connect(&store, &QAbstractItemModel::layoutChanged, this, [&] { checkIndex(store); });

    QCOMPARE(store.moveAll(ids, to), moved);
    QCOMPARE(keys(store), wanted);
    checkIndex(store);
    // Checks the records themselves: the keys alone would not reveal ids and contents that had
    // come apart.
    for (int i = 0; i < store.rowCount(); ++i)
        QCOMPARE(store.at(i).value("name").toString(), QStringLiteral("r%1").arg(store.keyAt(i)));
    QCOMPARE(store.draft(6, QStringLiteral("typed")).toString(), QStringLiteral("六"));
    QCOMPARE(six.row(), store.rowOf(6));
    QCOMPARE(one.row(), store.rowOf(1));
    // When the order ends as it began, no layout change may be signalled at all; this applies to
    // the rows already in place and to the unlisted id.
    const bool unchanged = (wanted == QList<qint64>({1, 2, 3, 4, 5, 6, 7, 8}));
    QCOMPARE(layouts.count(), unchanged ? 0 : 1);
    QCOMPARE(others.count(), 0);
}

void TestListRows::rowsWithoutIdAreListedButNeverFound()
{
    ListRows store;
    // Four of these have no usable id: it is absent, 0 or not a number. The two records named a
    // are identical, yet both are listed, as repeats are dropped by id only.
    const QList<QJsonObject> records{QJsonObject{{"name", "a"}}, QJsonObject{{"id", 0}, {"name", "b"}},
                                     QJsonObject{{"id", "x"}, {"name", "c"}}, row(4),
                                     QJsonObject{{"name", "a"}}};
    QCOMPARE(store.append(records), 5);
    QSet<qint64> seen;
    for (int i = 0; i < store.rowCount(); ++i) {
        const qint64 key = store.keyAt(i);
        QVERIFY(!seen.contains(key));
        seen.insert(key);
        // Row 3 holds the real id 4. The others get made-up keys, which are negative and differ
        // from each other.
        if (i != 3)
            QVERIFY(key < 0);
    }
    // A made-up key does lead back to its row; what finds nothing is the 0 or the missing id of
    // the record itself.
    checkIndex(store);
    QCOMPARE(store.rowOf(0), -1);
    QVERIFY(!store.remove(0));
    QVERIFY(!store.replace(QJsonObject{{"name", "a"}}));
    QCOMPARE(store.rowOf(4), 3);
}

void TestListRows::ticketsGoStale()
{
    ListRows store;
    const ListRows::Ticket first = store.issueTicket(1);
    QVERIFY(store.isCurrent(first));
    const ListRows::Ticket second = store.issueTicket(2);
    // Issuing the second ticket is enough to outdate the first, even though both belong to the
    // same generation.
    QVERIFY(!store.isCurrent(first)); // one page request is current at a time
    QVERIFY(store.isCurrent(second));
    QVERIFY(store.isOfGeneration(first));

    // A new generation outdates the current ticket and also every earlier one's claim to belong to
    // the present list.
    store.startGeneration();
    QVERIFY(!store.isCurrent(second));
    QVERIFY(!store.isOfGeneration(second));
    const ListRows::Ticket fresh = store.issueTicket(1);
    QVERIFY(store.isCurrent(fresh));
    QCOMPARE(fresh.generation, second.generation + 1);
    // Dropping tickets leaves no request current but keeps the generation, unlike startGeneration.
    store.dropTickets();
    QVERIFY(!store.isCurrent(fresh));
    QVERIFY(store.isOfGeneration(fresh));
}

void TestListRows::draftsStayWithTheirRow()
{
    ListRows store;
    store.append(rows({1, 2, 3}));
    store.setDraft(2, QStringLiteral("typed"), QStringLiteral("<div>"));
    store.setDraft(9, QStringLiteral("typed"), QStringLiteral("lost")); // not listed
    QVERIFY(!store.hasDraft(9, QStringLiteral("typed")));

    // A new record of the row, a move and rows around it keep the draft.
    store.replace(row(2, "renamed"));
    store.prepend(rows({7}));
    // 2 moves from row 2 to the top here, so the draft has to follow the id through a reordering
    // as well.
    store.replaceAll(rows({2, 7, 1, 3}));
    QCOMPARE(store.draft(2, QStringLiteral("typed")).toString(), QStringLiteral("<div>"));
    // A missing draft reads as undefined, which keeps it distinct from a stored null.
    QVERIFY(store.draft(1, QStringLiteral("typed")).isUndefined());

    // A reset to a list that still holds the row keeps it; the row leaving takes it away.
    store.resetTo(rows({3, 2}));
    QVERIFY(store.hasDraft(2, QStringLiteral("typed")));
    // The draft goes with the row: the same id added again starts without one.
    store.remove(2);
    store.append(rows({2}));
    QVERIFY(!store.hasDraft(2, QStringLiteral("typed")));

    store.setDraft(3, QStringLiteral("open"), true);
    // Setting undefined erases a draft instead of storing it.
    store.setDraft(3, QStringLiteral("open"), QJsonValue(QJsonValue::Undefined));
    QVERIFY(!store.hasDraft(3, QStringLiteral("open")));
    store.setDraft(3, QStringLiteral("open"), true);
    // An empty reset removes every row, and their drafts with them, so 3 comes back clean.
    store.resetTo({});
    store.append(rows({3}));
    QVERIFY(!store.hasDraft(3, QStringLiteral("open")));
}

void TestListRows::selectionShowsOnEveryRow()
{
    ListRows store;
    store.append(rows({1, 2, 3}));
    QSignalSpy changed(&store, &QAbstractItemModel::dataChanged);
    QSignalSpy selection(&store, &ListRows::selectionChanged);
    store.setTicked(2, true);
    QVERIFY(store.isTicked(2));
    QVERIFY(!store.isTicked(1));
    // Row 1 holds id 2: the role shows the same state that isTicked gives by id.
    QCOMPARE(store.data(store.index(1), ListRows::TickedRole).toBool(), true);
    store.selectAll(true);
    QVERIFY(store.isAllTicked());
    // With everything selected, unticking a row is kept as an exception, so 3 turns up in
    // uncheck_ids.
    store.setTicked(3, false);
    QVERIFY(!store.isAllTicked());
    QVERIFY(!store.isTicked(3));
    QCOMPARE(store.selection().uncheck_ids, (QList<qint64>{3}));
    // One change of every row per selection change, never one per row.
    QCOMPARE(changed.count(), 3);
    // The first change ticked id 2 alone, yet the signal spans rows 0 to 2, the whole list.
    QCOMPARE(changed.first().at(0).toModelIndex().row(), 0);
    QCOMPARE(changed.first().at(1).toModelIndex().row(), 2);
    // One signal for each of the three calls: tick, select all, untick.
    QCOMPARE(selection.count(), 3);
}

QTEST_GUILESS_MAIN(TestListRows)
#include "tst_list_rows.moc"
