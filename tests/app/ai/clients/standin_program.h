#pragma once

#include <QProcess>
#include <QTemporaryDir>

#include <nlohmann/json.hpp>

#include <vector>

namespace quorvel::test {

// The ai_standin program playing one service from a scenario, on an ephemeral port of
// 127.0.0.1, for the life of the object.
class StandInProgram
{
public:
    explicit StandInProgram(const nlohmann::ordered_json &scenario);
    ~StandInProgram();
    bool isRunning() const { return m_port != 0; }
    QString address(const QString &path = {}) const;
    // The requests so far, one JSON object each, in order ({"closed": n} when a held one was given up).
    std::vector<nlohmann::ordered_json> log() const;
    // The logged requests only, without the closing notes.
    std::vector<nlohmann::ordered_json> requests() const;

private:
    QTemporaryDir m_folder;
    QProcess m_process;
    quint16 m_port = 0;
};

} // namespace quorvel::test
