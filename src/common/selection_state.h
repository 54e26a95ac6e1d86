#pragma once

#include "app/request.h"

#include <QList>

// A selection of list rows, sent with the filter of the list: check_all (every row of the
// filter), check_ids (rows ticked one by one) and uncheck_ids (rows unticked while check_all is
// on). The back-end resolves it: with check_all every row of the filter but uncheck_ids, else
// the rows of check_ids.
struct SelectionState
{
    bool check_all = false;
    QList<qint64> check_ids{};
    QList<qint64> uncheck_ids{};

    // Nothing selected: check_all off and both lists empty.
    bool isEmpty() const { return !check_all && check_ids.isEmpty() && uncheck_ids.isEmpty(); }
    bool operator==(const SelectionState &) const = default;

    // An id list as a request value (an empty list sends no field).
    static RequestValue idList(const QList<qint64> &ids);
    // Appends check_all, check_ids and uncheck_ids, in that order.
    void appendTo(Request &request) const;
};
