#pragma once

#include "base/request.h"

#include <QJsonObject>
#include <QList>
#include <QSet>

// A selection of list rows, sent with the filter of the list: check_all (every row of the
// filter), check_ids (rows ticked one by one) and uncheck_ids (rows unticked while check_all is
// on). The back-end resolves it: with check_all every row of the filter but uncheck_ids, else
// the rows of check_ids. Every selectable list keeps one and changes it only through tick(),
// untick() and selectAll().
struct SelectionState
{
    // How a list shows a row's box. The two lists of the client word it differently; with the
    // selection changed only through the operations below both show the same.
    enum class DisplayRule {
        // Ticked when the id is in check_ids, or check_all is on and the id is not in
        // uncheck_ids (the servers list).
        Servers,
        // Ticked when the id is not in uncheck_ids and check_all is on, or the id is in
        // check_ids, or uncheck_ids is not empty (the websites list).
        Websites
    };

    bool check_all = false;
    QList<qint64> check_ids{};
    QList<qint64> uncheck_ids{};

    // Nothing selected: check_all off and both lists empty.
    bool isEmpty() const { return !check_all && check_ids.isEmpty() && uncheck_ids.isEmpty(); }
    bool operator==(const SelectionState &) const = default;

    // Ticking a row: its id joins check_ids and leaves uncheck_ids; under check_all check_ids
    // is emptied again (every row is selected already).
    void tick(qint64 id);
    // Unticking a row: its id leaves check_ids; under check_all it joins uncheck_ids.
    void untick(qint64 id);
    void setTicked(qint64 id, bool ticked);
    // "全选": check_all becomes on, both lists are emptied.
    void selectAll(bool on);
    // Rows that left the list: their ids leave check_ids and uncheck_ids. True when either changed.
    bool forget(const QSet<qint64> &ids);

    // Whether a row's box shows ticked.
    bool showsTicked(qint64 id, DisplayRule rule = DisplayRule::Servers) const;
    // Whether "全选" shows ticked: check_all on and nothing unticked.
    bool showsAllTicked() const { return check_all && uncheck_ids.isEmpty(); }
    // Whether a row of the shown list belongs to the selection when the client itself walks
    // the rows (the servers' bulk delete): not unticked, and check_ids empty or holding it.
    bool includes(qint64 id) const;

    // An id list as a request value (an empty list sends no field).
    static RequestValue idList(const QList<qint64> &ids);
    // Appends check_all, check_ids and uncheck_ids, in that order.
    void appendTo(Request &request) const;

    // The three keys in a map (route arguments of the batch screens) and back; a missing or
    // unreadable key gives its start value.
    QJsonObject toJson() const;
    static SelectionState fromJson(const QJsonObject &map);
};
