#pragma once

#include "servers/host_load_frame.h"

#include <QJsonObject>
#include <QString>

#include <optional>

// What a server's load card shows, kept from frame to frame. Gauge values are fractions
// (1.0 = 100 %); none means the gauge has no figure (it spins and its centre stays empty).
struct HostLoadView
{
    std::optional<double> load;
    std::optional<double> cpu;
    std::optional<double> memory;
    QString loadWord = QStringLiteral("负载状态");
    QString memoryLabel = QStringLiteral("内存");
    QString logTitle; // empty log: the card shows the server's facts instead of the log box
    QString logContent;
    bool bound = true; // false: the notice "宝塔面板已安装，但是没有绑定账号！" with "马上绑定"

    bool hasLog() const { return !logTitle.isEmpty() || !logContent.isEmpty(); }
    bool operator==(const HostLoadView &) const = default;
};

// The server's facts the card shows while its log is empty.
struct HostFacts
{
    QString address; // "主机：" + name + ":" + port
    QString cpu;     // "CPU：" + cpu
    QString memory;  // "内存：" + mem + "G" (on the cpu line)
    QString os;      // "操作系统：" + os (one line, cut with an ellipsis)
};

namespace HostLoad {

// The card after a frame, for the server record it shows (its bt_status and panel_name decide
// whether the not-bound notice may show). A figure that is missing, or whose total is 0, leaves
// its gauge without a value and its label at the start text.
HostLoadView applyFrame(HostLoadView view, const HostLoadFrame &frame, const QJsonObject &host);
// The card after the connection failed: the log "连接失败01" / "正在尝试重新连接，" + error; the
// gauges keep their values.
HostLoadView applyConnectionError(HostLoadView view, const QString &error);

// The word under the load gauge, by whole percentage: up to 30 "运行流畅", up to 80 "运行正常",
// up to 90 "运行缓慢", above "运行阻塞".
QString loadWord(double value);
// A gauge's centre: the value times 100 with one decimal and "%"; empty without a value.
QString gaugeText(std::optional<double> value);
// A gauge is drawn red above 0.8, blue otherwise.
bool gaugeIsHigh(std::optional<double> value);
// The CPU gauge's label: the record's cpu + "核CPU".
QString cpuLabel(const QJsonObject &host);
HostFacts facts(const QJsonObject &host);

} // namespace HostLoad
