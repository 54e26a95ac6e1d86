/*
 * Reads, completes, checks and writes back the fail2Ban map that sits two levels deep in a server
 * record. The functions keep no state and work on copies, so the caller's record changes only when
 * it stores what appliedTo returns. The map goes from of through withDefaults into editing, then
 * past the two checks, whose empty result means accepted, and back through appliedTo.
 */
#include "servers/host_protection_form.h"

#include "base/json_read.h"

namespace HostProtectionForm {

namespace {
const QString kConfig = QStringLiteral("config");
const QString kFail2Ban = QStringLiteral("fail2Ban");
} // namespace

QJsonObject of(const QJsonObject &host)
{
    return JsonRead::object(JsonRead::object(host.value(kConfig)).value(kFail2Ban));
}

QJsonObject withDefaults(QJsonObject protection)
{
    const auto figure = [&protection](const char *key, int fallback) {
        const QString name = QString::fromLatin1(key);
        // Reading with a fallback of 0 makes a missing key and a stored 0 one case: cc_max_try 0
        // becomes 12, while 5 stays 5.
        if (JsonRead::integer(protection.value(name), 0) == 0)
            protection.insert(name, fallback);
    };
    figure("cc_max_try", 12);
    figure("scan_max_try", 12);
    figure("cc_find_time", 6);
    figure("scan_find_time", 6);
    figure("cc_band_time", 86400);
    figure("scan_band_time", 86400);
    for (const char *key : {"cc_port", "scan_port"}) {
        const QString name = QString::fromLatin1(key);
        if (JsonRead::text(protection.value(name)).isEmpty())
            protection.insert(name, QStringLiteral("80,443"));
    }
    return protection;
}

QString checkPorts(const QString &text)
{
    return text.isEmpty() ? QStringLiteral("请输入端口号") : QString();
}

QString checkScope(const QJsonObject &protection)
{
    const bool oldSites = JsonRead::boolean(protection.value(QStringLiteral("web_old")), false);
    const bool newSites = JsonRead::boolean(protection.value(QStringLiteral("web_new")), false);
    return oldSites || newSites ? QString() : QStringLiteral("请选择适用范围");
}

QJsonObject appliedTo(QJsonObject host, const QJsonObject &protection)
{
    // QJsonObject::value returns a copy, so config is taken out, changed and inserted again.
    // Starting from the existing config keeps its other keys.
    QJsonObject config = JsonRead::object(host.value(kConfig));
    config.insert(kFail2Ban, protection);
    host.insert(kConfig, config);
    return host;
}

QString serverTitle(const QJsonObject &host)
{
    const QString name = JsonRead::text(host.value(QStringLiteral("name")));
    const QString alias = JsonRead::text(host.value(QStringLiteral("alias")));
    return alias.isEmpty() ? name : alias + QStringLiteral(" - ") + name;
}

} // namespace HostProtectionForm
