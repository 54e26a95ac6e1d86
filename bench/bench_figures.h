#pragma once
// What every benchmark prints: a figure, the baseline it is held against in the same run, the
// ratio of the two and whether it meets its target.

#include <QByteArray>
#include <QFile>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace BenchFigures {

inline double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

inline double percentile(std::vector<double> values, int percent)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, values.size() * std::size_t(percent) / 100)];
}

// A figure held against a baseline: met when figure <= maxRatio * baseline.
inline bool compare(const char *what, double figure, double baseline, const char *unit, double maxRatio)
{
    const double ratio = baseline > 0 ? figure / baseline : 0;
    const bool met = baseline > 0 && ratio <= maxRatio;
    std::printf("%-46s %10.3f %s  baseline %10.3f %s  ratio %.2fx  target <= %.2fx  %s\n", what, figure, unit,
                baseline, unit, ratio, maxRatio, met ? "met" : "MISSED");
    return met;
}

// A figure held against an absolute limit: met when figure < limit.
inline bool below(const char *what, double figure, double limit, const char *unit)
{
    const bool met = figure < limit;
    std::printf("%-46s %10.3f %s  target < %.3f %s  ratio %.2f of target  %s\n", what, figure, unit, limit,
                unit, figure / limit, met ? "met" : "MISSED");
    return met;
}

// The resident memory of a process in KiB (0 when unreadable): all of it, or the part the
// given line of its status names ("RssAnon:", "RssFile:").
inline double residentKiB(long long pid = 0, const char *field = "VmRSS:")
{
    QFile status(pid > 0 ? QStringLiteral("/proc/%1/status").arg(pid) : QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> lines = status.readAll().split('\n');
    for (const QByteArray &line : lines) {
        if (line.startsWith(field))
            return line.mid(qsizetype(qstrlen(field))).trimmed().split(' ').value(0).toDouble();
    }
    return 0;
}

} // namespace BenchFigures
