// The selection every selectable list keeps: ticking, unticking and select-all as sequences of
// user actions, what each list's boxes and "全选" then show, which rows the client's own walk
// takes, the request fields, and the route-argument map.
#include "base/selection_state.h"

#include <QJsonArray>
#include <QTest>

namespace {
// One user action: "+3" ticks row 3, "-3" unticks it, "all" / "none" set select-all.
void apply(SelectionState &selection, const QString &action)
{
    // Whatever is not "all" or "none" is read as a sign and an id: "+3" calls setTicked(3, true),
    // and "-3" calls setTicked(3, false).
    if (action == u"all")
        selection.selectAll(true);
    else if (action == u"none")
        selection.selectAll(false);
    else
        selection.setTicked(action.mid(1).toLongLong(), action.startsWith(u'+'));
}

// Asks the test about ids 1 to 5 in rising order, so the expected lists must be written in rising
// order too.
QList<qint64> rowsWhere(const std::function<bool(qint64)> &test)
{
    QList<qint64> rows;
    for (qint64 id = 1; id <= 5; ++id) {
        if (test(id))
            rows.append(id);
    }
    return rows;
}
} // namespace

// States are made in two ways: actions() replays user actions on a fresh selection, while
// websitesRuleOnAnyState() fills the fields directly to reach combinations that the actions cannot
// produce.
class TestSelectionState final : public QObject
{
    Q_OBJECT

private slots:
    void actions_data();
    void actions();
    void websitesRuleOnAnyState_data();
    void websitesRuleOnAnyState();
    void requestFieldsAndArguments();
};

void TestSelectionState::actions_data()
{
    QTest::addColumn<QStringList>("actions");
    QTest::addColumn<bool>("checkAll");
    QTest::addColumn<QList<qint64>>("checkIds");
    QTest::addColumn<QList<qint64>>("uncheckIds");
    QTest::addColumn<QList<qint64>>("shown"); // rows 1..5 showing ticked, either list's rule
    QTest::addColumn<bool>("allShown");
    QTest::addColumn<bool>("empty");

    using Ids = QList<qint64>;
    QTest::newRow("nothing") << QStringList{} << false << Ids{} << Ids{} << Ids{} << false << true;
    QTest::newRow("two ticked") << QStringList{"+2", "+4"} << false << Ids{2, 4} << Ids{} << Ids{2, 4}
                                << false << false;
    // Ticking a row that is already ticked must not put its id in the list twice.
    QTest::newRow("ticked twice") << QStringList{"+2", "+2"} << false << Ids{2} << Ids{} << Ids{2} << false
                                  << false;
    QTest::newRow("ticked and unticked")
        << QStringList{"+2", "+4", "-2"} << false << Ids{4} << Ids{} << Ids{4} << false << false;
    // Unticking the last row brings back the start state, so the selection counts as empty again.
    QTest::newRow("last one unticked")
        << QStringList{"+2", "-2"} << false << Ids{} << Ids{} << Ids{} << false << true;
    // Select-all drops the single ticks made before it: 2 is no longer in check_ids, yet it shows
    // ticked because every row does.
    QTest::newRow("select all") << QStringList{"+2", "all"} << true << Ids{} << Ids{} << Ids{1, 2, 3, 4, 5}
                                << true << false;
    // Under select-all an untick is kept as an exception in uncheck_ids. Of rows 1 to 5, taking
    // out 2 and 4 leaves 1, 3 and 5.
    QTest::newRow("all but two") << QStringList{"all", "-2", "-4"} << true << Ids{} << Ids{2, 4}
                                 << Ids{1, 3, 5} << false << false;
    // Ticking a row again only removes its exception and adds nothing to check_ids, so the state
    // equals a plain select-all.
    QTest::newRow("unticked under all, ticked again")
        << QStringList{"all", "-2", "+2"} << true << Ids{} << Ids{} << Ids{1, 2, 3, 4, 5} << true << false;
    QTest::newRow("unticked twice under all")
        << QStringList{"all", "-2", "-2"} << true << Ids{} << Ids{2} << Ids{1, 3, 4, 5} << false << false;
    // Switching select-all off clears the exceptions as well; a leftover 2 in uncheck_ids would
    // change what the Websites rule shows.
    QTest::newRow("select all off") << QStringList{"all", "-2", "none"} << false << Ids{} << Ids{} << Ids{}
                                    << false << true;
}

void TestSelectionState::actions()
{
    QFETCH(QStringList, actions);
    QFETCH(bool, checkAll);
    QFETCH(QList<qint64>, checkIds);
    QFETCH(QList<qint64>, uncheckIds);
    QFETCH(QList<qint64>, shown);
    QFETCH(bool, allShown);
    QFETCH(bool, empty);

    SelectionState selection;
    for (const QString &action : actions)
        apply(selection, action);
    QCOMPARE(selection.check_all, checkAll);
    QCOMPARE(selection.check_ids, checkIds);
    QCOMPARE(selection.uncheck_ids, uncheckIds);
    QCOMPARE(selection.showsAllTicked(), allShown);
    QCOMPARE(selection.isEmpty(), empty);
    using Rule = SelectionState::DisplayRule;
    // States made by actions look the same under both rules, so one expected list serves for both.
    QCOMPARE(rowsWhere([&](qint64 id) { return selection.showsTicked(id, Rule::Servers); }), shown);
    QCOMPARE(rowsWhere([&](qint64 id) { return selection.showsTicked(id, Rule::Websites); }), shown);
    // The client's own walk takes exactly the rows shown ticked (nothing when nothing is selected).
    if (!empty)
        QCOMPARE(rowsWhere([&](qint64 id) { return selection.includes(id); }), shown);
}

void TestSelectionState::websitesRuleOnAnyState_data()
{
    QTest::addColumn<bool>("checkAll");
    QTest::addColumn<QList<qint64>>("checkIds");
    QTest::addColumn<QList<qint64>>("uncheckIds");
    QTest::addColumn<QList<qint64>>("servers");
    QTest::addColumn<QList<qint64>>("websites");

    // States the operations never make (a selection read from route arguments may be any):
    // the two wordings differ only there.
    using Ids = QList<qint64>;
    // With check_all off, the Servers rule shows just what is in check_ids, here nothing. The
    // Websites rule takes a filled uncheck_ids as "all but these", which gives 1, 3, 4 and 5.
    QTest::newRow("unticked without select-all") << false << Ids{} << Ids{2} << Ids{} << Ids{1, 3, 4, 5};
    // Row 2 is in both lists: the Servers rule lets the tick win and shows only 2, while the
    // Websites rule lets the untick win and shows the other four.
    QTest::newRow("ticked and unticked") << false << Ids{2} << Ids{2} << Ids{2} << Ids{1, 3, 4, 5};
    // Under select-all with no exceptions, both rules show every row, whatever check_ids holds.
    QTest::newRow("ticked under select-all")
        << true << Ids{3} << Ids{} << Ids{1, 2, 3, 4, 5} << Ids{1, 2, 3, 4, 5};
}

void TestSelectionState::websitesRuleOnAnyState()
{
    QFETCH(bool, checkAll);
    QFETCH(QList<qint64>, checkIds);
    QFETCH(QList<qint64>, uncheckIds);
    QFETCH(QList<qint64>, servers);
    QFETCH(QList<qint64>, websites);
    const SelectionState selection{.check_all = checkAll, .check_ids = checkIds, .uncheck_ids = uncheckIds};
    using Rule = SelectionState::DisplayRule;
    QCOMPARE(rowsWhere([&](qint64 id) { return selection.showsTicked(id, Rule::Servers); }), servers);
    QCOMPARE(rowsWhere([&](qint64 id) { return selection.showsTicked(id, Rule::Websites); }), websites);
}

void TestSelectionState::requestFieldsAndArguments()
{
    // 9007199254740993 is 2^53 + 1, the first whole number a double cannot hold. An id passed
    // through a double on its way would come back as 9007199254740992 and fail the checks below.
    const SelectionState selection{.check_all = true, .check_ids = {}, .uncheck_ids = {7, 9007199254740993}};
    Request request{{"method", "web.delete"}};
    selection.appendTo(request);
    QStringList keys;
    for (const auto &entry : request.entries())
        keys.append(entry.first);
    // The fields follow what the request already holds, in this order, and check_ids is present
    // even though it is empty.
    QCOMPARE(keys, (QStringList{"method", "check_all", "check_ids", "uncheck_ids"}));
    // An empty selection list is still sent as a list, with zero items.
    QCOMPARE(request.value("check_ids").listItems().size(), size_t(0));
    QCOMPARE(request.value("uncheck_ids").listItems().at(1).toInteger(), 9007199254740993);

    const QJsonObject map = selection.toJson();
    QCOMPARE(map.value("check_all"), QJsonValue(true));
    QCOMPARE(map.value("uncheck_ids").toArray().at(1).toInteger(), 9007199254740993);
    // Turning the selection into a map and back must lose nothing, the large id included.
    QCOMPARE(SelectionState::fromJson(map), selection);
    // Missing or unreadable keys give the start values; ids sent as text are read.
    QCOMPARE(SelectionState::fromJson({{"check_all", "yes"}, {"check_ids", QJsonArray{"3", "x", 4}}}),
             (SelectionState{.check_all = false, .check_ids = {3, 4}, .uncheck_ids = {}}));
}

QTEST_MAIN(TestSelectionState)
#include "test_selection_state.moc"
