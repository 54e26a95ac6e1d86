#pragma once

#include <QtGlobal>

// The load of the machine the service runs on, read from /proc where there is one; elsewhere
// steady demo figures. Stands in for the load of every server.
class MachineLoad
{
public:
    struct Sample
    {
        double cpuPercent = 0; // since the previous sample
        qint64 memUsedMb = 0;
        qint64 memTotalMb = 0;
        double loadOne = 0;
        int loadMax = 1; // the load that counts as full: one per core
    };

    Sample sample();
    static int cores();
    // Memory size in whole gigabytes (at least 1).
    static qint64 memoryGb();

private:
    quint64 m_lastIdle = 0;
    quint64 m_lastTotal = 0;
    double m_lastCpu = 0;
};
