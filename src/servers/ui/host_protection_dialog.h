#pragma once

#include <QCoroTask>
#include <QJsonObject>

#include <optional>

class QObject;

// Shows the protection settings of a server and waits until they close: the map that was last
// set with host.config.set (the new config.fail2Ban of the record), or nothing when none was.
QCoro::Task<std::optional<QJsonObject>> setHostProtection(QObject *context, QJsonObject host);
