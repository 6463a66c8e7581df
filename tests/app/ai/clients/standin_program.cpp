/*
 * Writes the scenario into a temporary folder, starts the program on it and takes the port from
 * the first line the program prints. The port stays 0 when the file can't be opened, the start
 * fails or no number is read, and isRunning reports just that. The requests are read back from a
 * log file in the same folder.
 */
#include "standin_program.h"

#include <QFile>

namespace quorvel::test {

StandInProgram::StandInProgram(const nlohmann::ordered_json &scenario)
{
    QFile file(m_folder.filePath("scenario.json"));
    if (!file.open(QIODevice::WriteOnly))
        return;
    file.write(QByteArray::fromStdString(scenario.dump()));
    file.close();
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start(QStringLiteral(QUORVEL_AI_STANDIN), {file.fileName(), "--log", m_folder.filePath("log.jsonl")});
    if (!m_process.waitForStarted(10000))
        return;
    // readyRead may bring half a line, so the wait goes on until a whole one is there.
    while (!m_process.canReadLine() && m_process.waitForReadyRead(10000)) {
    }
    m_port = quint16(m_process.readLine().trimmed().toUInt());
}

StandInProgram::~StandInProgram()
{
    m_process.kill();
    m_process.waitForFinished(5000);
}

QString StandInProgram::address(const QString &path) const
{
    // The path goes in last, so a %20 in it isn't taken for a place marker.
    return QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(path);
}

std::vector<nlohmann::ordered_json> StandInProgram::log() const
{
    std::vector<nlohmann::ordered_json> lines;
    QFile file(m_folder.filePath("log.jsonl"));
    if (!file.open(QIODevice::ReadOnly))
        return lines;
    while (!file.atEnd()) {
        const QByteArray line = file.readLine().trimmed();
        if (!line.isEmpty())
            lines.push_back(nlohmann::ordered_json::parse(line.toStdString()));
    }
    return lines;
}

std::vector<nlohmann::ordered_json> StandInProgram::requests() const
{
    std::vector<nlohmann::ordered_json> requests;
    for (const auto &line : log())
        if (line.contains("n"))
            requests.push_back(line);
    return requests;
}

} // namespace quorvel::test
