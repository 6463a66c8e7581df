#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

#include <memory>

namespace quorvel::test {

// The desktop probe program in a process of its own, with its own support folder.
class ProbeProcess
{
public:
    ProbeProcess(const QString &home, const QStringList &arguments);
    ~ProbeProcess();

    // The next line the probe wrote, or an empty text when it wrote none in time.
    QByteArray readLine();
    // Runs the probe to its end and returns its first line.
    static QByteArray run(const QString &home, const QStringList &arguments);

    // Ends a probe that waits on its standard input.
    bool finish();
    qint64 pid() const { return m_process->processId(); }
    QProcess &process() { return *m_process; }

private:
    std::unique_ptr<QProcess> m_process;
};

} // namespace quorvel::test
