#pragma once

#include "base/request.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <optional>

// The websites list filter that batch actions and batch screens carry: the four filter keys of
// the websites screen's argument map. A key that is absent is sent as an empty field.
struct WebsiteFilter
{
    std::optional<QString> tap{};    // "installed", "tip" or "task"
    std::optional<qint64> gid{};     // site group; 0 means all groups
    std::optional<qint64> host_id{}; // server
    QString keyword{};               // search text

    // The filter keys of an argument map (a key of the wrong type counts as absent).
    static WebsiteFilter fromArguments(const QJsonObject &arguments);
    // The keyword split at every blank (two blanks in a row give an empty entry); an empty
    // keyword gives the empty list.
    static QStringList splitKeywords(const QString &keyword);
    QStringList keywords() const { return splitKeywords(keyword); }

    // Appends tap, gid, host_id and keywords, in that order.
    void appendTo(Request &request) const;
    bool operator==(const WebsiteFilter &) const = default;
};
