/*
 * Reads processor, memory and load figures from the kernel's text files under /proc, and falls
 * back to fixed figures where one cannot be read or parsed. The processor share needs two
 * readings: sample() compares the counters of /proc/stat with those its previous call left in the
 * object, so the same MachineLoad has to be kept between calls. Where the counters are readable,
 * the first call has nothing to compare with and reports 0 percent.
 */
#include "machine_load.h"

#include <QFile>
#include <QList>
#include <QThread>

#include <cmath>

namespace {
QByteArray readProc(const char *path)
{
    QFile file(QString::fromLatin1(path));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// A value of /proc/meminfo in kilobytes, or -1.
qint64 memInfoKb(const QByteArray &info, const QByteArray &key)
{
    for (const QByteArray &line : info.split('\n')) {
        // The colon belongs to the match, so a key does not pick up a longer name that begins with
        // it.
        if (line.startsWith(QByteArray(key + ':'))) {
            const QList<QByteArray> parts = line.mid(key.size() + 1).simplified().split(' ');
            bool ok = false;
            const qint64 value = parts.value(0).toLongLong(&ok);
            return ok ? value : -1;
        }
    }
    return -1;
}
} // namespace

int MachineLoad::cores()
{
    return qMax(1, QThread::idealThreadCount());
}

qint64 MachineLoad::memoryGb()
{
    const qint64 totalKb = memInfoKb(readProc("/proc/meminfo"), "MemTotal");
    if (totalKb <= 0)
        return 4;
    // Rounded to the nearest gigabyte: 16316412 kB is 15.56 and gives 16.
    return qMax<qint64>(1, qRound64(double(totalKb) / (1024.0 * 1024.0)));
}

MachineLoad::Sample MachineLoad::sample()
{
    Sample sample;
    sample.loadMax = cores();

    const QByteArray loadavg = readProc("/proc/loadavg");
    bool loadOk = false;
    const double one = loadavg.split(' ').value(0).toDouble(&loadOk);
    sample.loadOne = loadOk ? one : 0.2 * sample.loadMax;

    const QByteArray meminfo = readProc("/proc/meminfo");
    const qint64 totalKb = memInfoKb(meminfo, "MemTotal");
    const qint64 availableKb = memInfoKb(meminfo, "MemAvailable");
    if (totalKb > 0 && availableKb >= 0) {
        sample.memTotalMb = totalKb / 1024;
        sample.memUsedMb = (totalKb - availableKb) / 1024;
    } else {
        sample.memTotalMb = 4096;
        sample.memUsedMb = 1536;
    }

    // The first line of /proc/stat: "cpu user nice system idle iowait irq softirq steal ...".
    const QByteArray stat = readProc("/proc/stat");
    const QList<QByteArray> fields = stat.left(stat.indexOf('\n')).simplified().split(' ');
    if (fields.value(0) == "cpu" && fields.size() >= 5) {
        quint64 total = 0;
        for (qsizetype i = 1; i < fields.size() && i <= 8; ++i)
            total += fields.at(i).toULongLong();
        const quint64 idle = fields.at(4).toULongLong() + fields.value(5).toULongLong();
        if (m_lastTotal != 0 && total > m_lastTotal) {
            // With total going from 1000 to 1200 and idle from 700 to 850, 200 - 150 = 50 ticks
            // were busy, which gives 25.0. An idle counter that went backwards counts as no idle
            // time.
            const double busy = double(total - m_lastTotal) - double(idle - qMin(idle, m_lastIdle));
            m_lastCpu = std::round(qBound(0.0, busy / double(total - m_lastTotal) * 100.0, 100.0) * 10) / 10;
        }
        m_lastTotal = total;
        m_lastIdle = idle;
        sample.cpuPercent = m_lastCpu;
    } else {
        sample.cpuPercent = 12.5;
    }
    return sample;
}
