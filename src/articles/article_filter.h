#pragma once

#include "base/request.h"
#include "base/selection_state.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The article list's filter, carried to searches and bulk actions: the category and keyword
// library of the list's argument map, the search text and the tab (0 drafts, 1 published,
// 2 tasks).
struct ArticleFilter
{
    qint64 cate_id = 0;    // 0: every category
    qint64 keyword_id = 0; // 0: every keyword library
    QString keywords{};    // the search text as typed
    int tab = 0;

    // cate_id and keyword_id of an argument map (absent or unreadable: 0), and the tab of its
    // status (absent or out of range: drafts).
    static ArticleFilter fromArguments(const QJsonObject &arguments);
    // The states a search of the tab asks for: [0, 1], [2] or [3].
    static QList<qint64> searchStatus(int tab);
    QList<qint64> searchStatus() const { return searchStatus(tab); }
    // The one state a bulk action sends: the tab plus 1.
    qint64 bulkStatus() const { return tab + 1; }

    // The search text split at every single blank; an empty text gives the empty list.
    static QStringList searchKeywords(const QString &text);
    // The same for bulk actions, where an empty text gives a list holding one empty text.
    static QStringList bulkKeywords(const QString &text);

    // The selection and the filter of a bulk action, in the order the back-end reads them:
    // status, check_all, check_ids, uncheck_ids, cate_id, keyword_id, keywords. Without a filter
    // (one article alone) status, cate_id and keyword_id are 0 and keywords is [""].
    static void appendBulk(Request &request, const SelectionState &selection,
                           const std::optional<ArticleFilter> &filter);
    // The integers of a list as a dialog returns them (items that are no integer are left out).
    static QList<qint64> integers(const QJsonValue &list);

    bool operator==(const ArticleFilter &) const = default;
};
