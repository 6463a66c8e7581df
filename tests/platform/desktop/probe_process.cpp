/*
 * Runs the probe program as a child process under its own QUORVEL_HOME and speaks with it in lines
 * over its standard streams. Each single wait ends after ten seconds, so a hung child fails a test
 * instead of stalling it.
 */
#include "tests/platform/desktop/probe_process.h"

#include <QProcessEnvironment>

namespace quorvel::test {

ProbeProcess::ProbeProcess(const QString &home, const QStringList &arguments) : m_process(std::make_unique<QProcess>())
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QUORVEL_HOME"), home);
    m_process->setProcessEnvironment(environment);
    m_process->setProcessChannelMode(QProcess::SeparateChannels);
    m_process->start(QStringLiteral(QUORVEL_DESKTOP_PROBE), arguments);
    m_process->waitForStarted(10000);
}

ProbeProcess::~ProbeProcess()
{
    if (m_process->state() != QProcess::NotRunning) {
        m_process->kill();
        m_process->waitForFinished(10000);
    }
}

QByteArray ProbeProcess::readLine()
{
    // Output can arrive in pieces, so this waits until a whole line is buffered; after a timeout
    // or an exit, what is there is returned.
    while (!m_process->canReadLine()) {
        if (!m_process->waitForReadyRead(10000))
            break;
    }
    return m_process->readLine().trimmed();
}

QByteArray ProbeProcess::run(const QString &home, const QStringList &arguments)
{
    ProbeProcess probe(home, arguments);
    probe.m_process->closeWriteChannel();
    const QByteArray line = probe.readLine();
    probe.m_process->waitForFinished(10000);
    return line;
}

bool ProbeProcess::finish()
{
    m_process->write("end\n");
    m_process->closeWriteChannel();
    return m_process->waitForFinished(10000) && m_process->exitCode() == 0;
}

} // namespace quorvel::test
