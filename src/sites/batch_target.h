#pragma once

#include "base/selection_state.h"
#include "base/website_filter.h"

#include <QJsonObject>
#include <QString>

// The websites a batch action or batch screen works on: the websites screen's filter and
// selection at the moment the action started.
struct BatchTarget
{
    WebsiteFilter filter{};
    SelectionState selection{};

    // The actions of the websites screen's bottom bar that need a selection.
    enum class Action { Delete, Tdk, Sql, AdCode, LinkGroup, Ssl, ClearTips };
    // What the action shows (info toast) when nothing is selected.
    static QString nothingSelectedText(Action action);

    // From a batch screen's route arguments (tap, gid, host_id, keyword, check_all, check_ids,
    // uncheck_ids): absent filter keys stay absent (sent empty), check_all is false and the id
    // lists empty when absent.
    static BatchTarget fromArguments(const QJsonObject &arguments);
    // The route arguments a batch screen is opened with: the websites screen's argument map's
    // tap, gid, host_id and keyword, the selection, and that map itself as arg.
    static QJsonObject screenArguments(const QJsonObject &websitesArguments, const SelectionState &selection);
    // The websites screen's argument map to reopen it with on a tab: a batch screen's arg (or
    // the websites screen's own map) with tap set to tab.
    static QJsonObject reopenArguments(QJsonObject websitesArguments, const QString &tab);
    // The arg map a batch screen was given (empty when absent).
    static QJsonObject websitesArguments(const QJsonObject &screenArguments);
};
