#include "tests/support/peak_memory.h"

#include <QByteArray>
#include <QFile>

#include <malloc.h>

namespace quorvel::test {

namespace {

// A number of KiB from /proc/self/status ("VmRSS", "VmHWM").
qint64 statusKiB(const QByteArray &field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(field + ':'))
            return line.mid(field.size() + 1).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

} // namespace

bool resetPeakMemory()
{
    // Memory an earlier case freed would otherwise stay resident and hide this one's.
    malloc_trim(0);
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    return clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
}

qint64 residentKiB()
{
    return statusKiB("VmRSS");
}

qint64 peakResidentKiB()
{
    return statusKiB("VmHWM");
}

PeakMemoryProbe::PeakMemoryProbe() : m_ready(resetPeakMemory()), m_idleKiB(residentKiB()) {}

} // namespace quorvel::test
