#pragma once

#include <QByteArray>
#include <QMetaType>
#include <QString>

#include <optional>

// One frame of the server-load socket, read tolerantly: a missing key, a figure sent as text
// or a value of the wrong type leaves that figure absent instead of failing the frame.
struct HostLoadFrame
{
    bool hasSystem = false;           // "system" is a map
    std::optional<QString> message;   // system.msg: a panel message; such a frame carries no figures
    std::optional<double> cpuPercent; // system.cpu[0]
    std::optional<double> memUsedMb;  // system.mem.memRealUsed
    std::optional<double> memTotalMb; // system.mem.memTotal
    std::optional<double> loadOne;    // system.load.one
    std::optional<double> loadMax;    // system.load.max
    bool btAuthed = false;            // system.bt_authed, false when absent
    QString logTitle;                 // logs.title
    QString logContent;               // logs.content

    // None when the text is not a JSON object.
    static std::optional<HostLoadFrame> parse(const QByteArray &text);
};

Q_DECLARE_METATYPE(HostLoadFrame)
