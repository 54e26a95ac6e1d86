#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <optional>

// Readers that tolerate what a back-end may send instead of the expected type: a missing key,
// null, a number as text, a list where a map belongs. None of them throws or asserts.
namespace JsonRead {

// An integer from a number (integral, within 64 bits) or a decimal text; none otherwise.
std::optional<qint64> integer(const QJsonValue &value);
qint64 integer(const QJsonValue &value, qint64 fallback);
// A number (integer or real) from a number or a numeric text.
std::optional<double> number(const QJsonValue &value);
// Text as shown: a text as it is, a number as its decimal text, a boolean as "true"/"false",
// anything else the fallback.
QString text(const QJsonValue &value, const QString &fallback = {});
// true/false, a non-zero number, or the texts "true"/"1"; none for anything else.
std::optional<bool> boolean(const QJsonValue &value);
bool boolean(const QJsonValue &value, bool fallback);
// A map, or the empty map for anything that is not one.
QJsonObject object(const QJsonValue &value);
// A list, or the empty list for anything that is not one.
QJsonArray array(const QJsonValue &value);
// The maps of a list (items that are not maps are skipped); a map of maps (keyed by id) gives
// its values in key order.
QJsonArray records(const QJsonValue &value);
// A text list from a list of texts or numbers, or from one text split at ";".
QStringList textList(const QJsonValue &value);

} // namespace JsonRead

// Maps that the back-end keeps whole travel as one JSON text field (an account's api, a
// server's protection, a writing script).
namespace JsonText {

// The map as compact JSON text.
QString compact(const QJsonObject &map);
// A map, or the map a JSON text holds; the empty map for anything else (a list, a number,
// a text that is no JSON map).
QJsonObject object(const QJsonValue &value);

} // namespace JsonText
