/*
 * Turns frames into what the load panel displays, without touching widgets. applyFrame takes the
 * previous view by value and returns the next one, so whatever it does not assign carries over
 * from frame to frame. Gauge values are fractions with 1.0 as full, and the text, warning and
 * wording functions all expect that scale.
 */
#include "servers/host_load_view.h"

#include "base/json_read.h"
#include "base/request.h"

#include <cmath>

namespace HostLoad {

namespace {
const QString kStartLoadWord = QStringLiteral("负载状态");
const QString kStartMemoryLabel = QStringLiteral("内存");

// Whole numbers, halves rounded away from zero.
double roundHalfAway(double value)
{
    return std::round(value);
}

bool usable(std::optional<double> value)
{
    // NaN and infinity are treated like a missing figure, since a gauge cannot show them.
    return value && std::isfinite(*value);
}
} // namespace

HostLoadView applyFrame(HostLoadView view, const HostLoadFrame &frame, const QJsonObject &host)
{
    view.logTitle = frame.logTitle;
    view.logContent = frame.logContent;
    // Cleared first so that a frame without figures empties the gauges instead of leaving old
    // values standing.
    view.load.reset();
    view.cpu.reset();
    view.memory.reset();
    // Labels and the bound flag keep their previous values here.
    if (!frame.hasSystem)
        return view;

    if (!frame.message) {
        if (usable(frame.cpuPercent))
            view.cpu = *frame.cpuPercent / 100.0;

        view.memoryLabel = kStartMemoryLabel;
        if (usable(frame.memUsedMb) && usable(frame.memTotalMb) && *frame.memTotalMb != 0) {
            // Kept to a tenth of a percent, the precision gaugeText shows: 1234 of 8000 MB is
            // 154.25 per mille, rounded to 154, so 0.154 and "15.4%".
            view.memory = roundHalfAway(*frame.memUsedMb / *frame.memTotalMb * 1000) / 1000.0;
            view.memoryLabel = decimalText(*frame.memUsedMb) + u'/' + decimalText(*frame.memTotalMb) +
                               QStringLiteral("(MB)");
        }

        view.loadWord = kStartLoadWord;
        if (usable(frame.loadOne) && usable(frame.loadMax) && *frame.loadMax != 0) {
            const double percent = roundHalfAway(*frame.loadOne / *frame.loadMax * 100);
            // Limits the load to 0 to 1. One = 1.5 with max = 4 gives 37.5, rounded to 38, so 0.38
            // and "运行正常"; one = 6 gives 150 and is held at 1.0.
            const double value = percent <= 100 ? percent / 100.0 : 1.0;
            view.load = value < 0 ? 0.0 : value;
            view.loadWord = loadWord(*view.load);
        }
        view.bound = frame.btAuthed;
    } else {
        view.logTitle = QStringLiteral("宝塔日志");
        // A panel message replaces the frame's own log, while the labels and the bound flag stay
        // as they were.
        view.logContent = *frame.message;
    }

    // The notice concerns only a ready panel of the Chinese edition.
    const auto status = JsonRead::integer(host.value(QStringLiteral("bt_status")));
    // A missing bt_status does not count as 0, but a missing panel_name does differ from "bt" and
    // sets the flag.
    if ((status && *status == 0) || JsonRead::text(host.value(QStringLiteral("panel_name"))) != u"bt")
        view.bound = true;
    return view;
}

HostLoadView applyConnectionError(HostLoadView view, const QString &error)
{
    // Only the log changes; the gauges keep their last figures until the next frame.
    view.logTitle = QStringLiteral("连接失败01");
    view.logContent = QStringLiteral("正在尝试重新连接，") + error;
    return view;
}

QString loadWord(double value)
{
    const double percent = roundHalfAway(value * 100);
    // The limits are exclusive and apply to the rounded percentage: 0.904 rounds to 90 and is
    // still "运行缓慢", 0.906 rounds to 91 and is "运行阻塞".
    if (percent > 90)
        return QStringLiteral("运行阻塞");
    if (percent > 80)
        return QStringLiteral("运行缓慢");
    if (percent > 30)
        return QStringLiteral("运行正常");
    return QStringLiteral("运行流畅");
}

QString gaugeText(std::optional<double> value)
{
    if (!usable(value))
        return {};
    return QString::number(*value * 100, 'f', 1) + u'%';
}

bool gaugeIsHigh(std::optional<double> value)
{
    // Exactly 0.8 is not high yet, and an absent value never is.
    return usable(value) && *value > 0.8;
}

QString cpuLabel(const QJsonObject &host)
{
    return JsonRead::text(host.value(QStringLiteral("cpu"))) + QStringLiteral("核CPU");
}

HostFacts facts(const QJsonObject &host)
{
    const auto text = [&host](const char *key) { return JsonRead::text(host.value(QLatin1String(key))); };
    // Filled by position, so the order here must match the order of the members in HostFacts.
    return HostFacts{
        QStringLiteral("主机：") + text("name") + u':' + text("port"),
        QStringLiteral("CPU：") + text("cpu"),
        QStringLiteral("内存：") + text("mem") + u'G',
        QStringLiteral("操作系统：") + text("os"),
    };
}

} // namespace HostLoad
