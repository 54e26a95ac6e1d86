#pragma once

#include <QCoroTask>

#include <optional>

// Shows the HTTPS choice dialog for a site's SslState; the choice (-1, -2, -3, a CdnAccount id
// above 0, or 0 = switch HTTPS off, offered only when ssl), or nothing when closed.
QCoro::Task<std::optional<qint64>> openHttpsChoiceDialog(bool ssl, qint64 sslAuto);
