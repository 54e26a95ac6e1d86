/*
 * Reads a website's HTTPS state from JSON and derives from it what the card label and the choice
 * dialog show. ssl_auto holds either a fixed choice or, when positive, an account id, so a new
 * constant must not be above 0. Labels and choices are computed from the two fields on each call,
 * so none can go stale.
 */
#include "sites/ssl_state.h"

#include "base/backend_reply.h"
#include "base/json_read.h"

namespace {
const QString kLastUsed = QStringLiteral("（上次使用）");
}

SslState SslState::fromRecord(const QJsonObject &record)
{
    SslState state;
    state.ssl = JsonRead::boolean(record.value(QStringLiteral("ssl")), false);
    state.ssl_auto = JsonRead::integer(record.value(QStringLiteral("ssl_auto")), none);
    return state;
}

SslState SslState::fromReply(const BackendReply &reply)
{
    return fromRecord(reply.json());
}

QJsonObject SslState::toRecord() const
{
    return QJsonObject{{QStringLiteral("ssl"), ssl}, {QStringLiteral("ssl_auto"), ssl_auto}};
}

SslState::Tone SslState::tone() const
{
    // ssl is tested first, so a site with HTTPS on is On even when ssl_auto is none. With ssl
    // false and ssl_auto -1 the result is Pending.
    if (ssl)
        return Tone::On;
    return ssl_auto == none ? Tone::Off : Tone::Pending;
}

QString SslState::labelTooltip() const
{
    return ssl ? QStringLiteral("关闭HTTPS") : QStringLiteral("开启HTTPS");
}

QString SslState::dialogTitle() const
{
    return ssl ? QStringLiteral("续签SSL") : QStringLiteral("申请SSL证书");
}

QList<SslState::Choice> SslState::choices() const
{
    const QString verb = ssl ? QStringLiteral("续签") : QStringLiteral("申请");
    const auto make = [](Choice::Kind kind, QString text, bool lastUsed, qint64 result) {
        if (lastUsed)
            text += kLastUsed;
        return Choice{kind, text, lastUsed, result};
    };
    // At most one entry is marked as last used, whether or not HTTPS is on. With ssl_auto 7 it is
    // Cloudflare, whose result is 7; with -2 it is ZeroSSL, and Cloudflare's result is 0.
    QList<Choice> out{
        make(Choice::Kind::Automatic,
             QStringLiteral("自动") + verb + QStringLiteral("，如果zerossl申请失败则申请let's"),
             ssl_auto == automatic, automatic),
        make(Choice::Kind::Cloudflare,
             (ssl ? QStringLiteral("继续使用") : QStringLiteral("使用")) + QStringLiteral("Cloudflare"),
             ssl_auto > 0, ssl_auto > 0 ? ssl_auto : none),
        make(Choice::Kind::ZeroSsl, verb + QStringLiteral("ZeroSSL"), ssl_auto == zeroSsl, zeroSsl),
        make(Choice::Kind::LetsEncrypt, verb + QStringLiteral("Let's Encrypt"), ssl_auto == letsEncrypt,
             letsEncrypt),
    };
    // Close shares result 0 with a Cloudflare entry that has no account, so only kind tells the
    // two apart.
    if (ssl)
        out.append(Choice{Choice::Kind::Close, QStringLiteral("关闭SSL"), false, none});
    return out;
}

QStringList SslState::dialogNotes()
{
    return {
        QStringLiteral("注意：请勿将SSL证书用于非法网站"),
        QStringLiteral("申请之前，请确保域名已解析，如未解析会导致审核失败"),
        QStringLiteral("SSL免费证书，有效期90天，支持多域名。默认会自动续签"),
        QStringLiteral("如开启后无法使用HTTPS访问，请检查安全组是否正确放行443端口"),
    };
}
