#pragma once

#include "base/request.h"

#include <QJsonObject>
#include <QStringList>

// How this folder's request functions turn a kept record into request fields.
namespace RequestFields {

// Appends the record's keys to the request: first those named in order (when present), then
// the others in key order; a key the request already holds (its method) keeps its value. A nested map goes as
// its JSON text (the back-end keeps such maps whole); integers stay integers; lists, texts, booleans and null
// as the record holds them.
void appendRecord(Request &request, const QJsonObject &record, const QStringList &order);

} // namespace RequestFields
