#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>

class BackendReply;

// A website's HTTPS: ssl (on or off) and ssl_auto, the choice of certificate source: 0 none
// (as a dialog result: switch HTTPS off), -1 automatic (ZeroSSL, then Let's Encrypt when that
// fails), -2 ZeroSSL, -3 Let's Encrypt, above 0 the id of the Cloudflare account to use.
struct SslState
{
    static constexpr qint64 none = 0;
    static constexpr qint64 automatic = -1;
    static constexpr qint64 zeroSsl = -2;
    static constexpr qint64 letsEncrypt = -3;

    bool ssl = false;
    qint64 ssl_auto = none;

    // From a Website record or a web.ssl.get reply (absent or unreadable keys: off, none).
    static SslState fromRecord(const QJsonObject &record);
    static SslState fromReply(const BackendReply &reply);
    // The keys written back into a Website record.
    QJsonObject toRecord() const;
    bool operator==(const SslState &) const = default;

    // How a card draws its "SSL" label: On (accent) when ssl; Off (grey) when neither on nor
    // chosen; Pending (red) when a choice was made but HTTPS is not on.
    enum class Tone { On, Off, Pending };
    Tone tone() const;
    // "关闭HTTPS" when on, else "开启HTTPS".
    QString labelTooltip() const;

    // One button of the HTTPS choice dialog, in the dialog's order.
    struct Choice
    {
        enum class Kind { Automatic, Cloudflare, ZeroSsl, LetsEncrypt, Close };
        Kind kind;
        QString text;  // with "（上次使用）" at the end when lastUsed
        bool lastUsed; // drawn green
        // The dialog's result; for Cloudflare the account to preselect in the picker (0 for
        // none): its result is the account the picker returns.
        qint64 result;
        bool operator==(const Choice &) const = default;
    };
    // The dialog's title: "续签SSL" when on, else "申请SSL证书".
    QString dialogTitle() const;
    // Automatic, Cloudflare, ZeroSSL, Let's Encrypt, and "关闭SSL" (red) only when on.
    QList<Choice> choices() const;
    // The dialog's four notes, one per line.
    static QStringList dialogNotes();
};
