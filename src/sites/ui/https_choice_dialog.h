#pragma once

#include "common/dialogs/dialog_layer.h"
#include "sites/ssl_state.h"

#include <QCoroTask>

#include <optional>

// Asks how HTTPS is to be provided for a site: automatic, a Cloudflare account, ZeroSSL, Let's
// Encrypt, or (when HTTPS is on) switching it off. The source used last time is marked. Sends
// nothing itself; closes with the choice (an ssl_auto value) or with no result.
class HttpsChoiceDialog final : public DialogLayer
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(HttpsChoiceDialog)

public:
    explicit HttpsChoiceDialog(SslState state, QWidget *parent = nullptr);

    const SslState &state() const { return m_state; }

private:
    QCoro::Task<> pickCloudflare(qint64 preselected);

    SslState m_state;
    bool m_picking = false;
};

// Shows the HTTPS choice dialog for a site's SslState; the choice (-1, -2, -3, a CdnAccount id
// above 0, or 0 = switch HTTPS off, offered only when ssl), or nothing when closed.
QCoro::Task<std::optional<qint64>> openHttpsChoiceDialog(bool ssl, qint64 sslAuto);
