/*
 * Turns one socket message into a HostLoadFrame in a single pass. Only text that is not a JSON
 * object is rejected; below that level, each lookup on a missing map simply finds nothing, so no
 * further early exits are needed.
 */
#include "servers/host_load_frame.h"

#include "base/json_read.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

std::optional<HostLoadFrame> HostLoadFrame::parse(const QByteArray &text)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(text, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject root = document.object();

    HostLoadFrame frame;
    const QJsonObject logs = JsonRead::object(root.value(QStringLiteral("logs")));
    frame.logTitle = JsonRead::text(logs.value(QStringLiteral("title")));
    frame.logContent = JsonRead::text(logs.value(QStringLiteral("content")));

    const QJsonValue systemValue = root.value(QStringLiteral("system"));
    frame.hasSystem = systemValue.isObject();
    // Gives an empty object when system is not a map, which leaves all figures below absent.
    const QJsonObject system = systemValue.toObject();
    const QJsonValue message = system.value(QStringLiteral("msg"));
    // Null counts as no message, but an empty string still sets one, and applyFrame then takes its
    // message path instead of reading figures.
    if (!message.isUndefined() && !message.isNull())
        frame.message = JsonRead::text(message);

    const QJsonValue cpu = system.value(QStringLiteral("cpu"));
    // Accepts both a list and a bare number: [12.5, 4] and 12.5 each give 12.5. An empty list
    // yields an undefined value, not an error.
    frame.cpuPercent = JsonRead::number(cpu.isArray() ? cpu.toArray().at(0) : cpu);
    const QJsonObject mem = JsonRead::object(system.value(QStringLiteral("mem")));
    frame.memUsedMb = JsonRead::number(mem.value(QStringLiteral("memRealUsed")));
    frame.memTotalMb = JsonRead::number(mem.value(QStringLiteral("memTotal")));
    const QJsonObject load = JsonRead::object(system.value(QStringLiteral("load")));
    frame.loadOne = JsonRead::number(load.value(QStringLiteral("one")));
    frame.loadMax = JsonRead::number(load.value(QStringLiteral("max")));
    frame.btAuthed = JsonRead::boolean(system.value(QStringLiteral("bt_authed")), false);
    return frame;
}
