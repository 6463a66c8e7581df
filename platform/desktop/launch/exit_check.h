#pragma once

#include <QString>

#include <stdexcept>

namespace quorvel::launch {

// A finished run of an outside program.
struct RunResult
{
    int exitCode = 0;
    QString out;
    QString err;
};

// A run that ended with another code than 0, in the program's own words.
class ProgramExitError : public std::runtime_error
{
public:
    explicit ProgramExitError(const QString &message) : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString &message() const { return m_message; }

private:
    QString m_message;
};

// Passes exit code 0; otherwise throws with the trimmed standard error, else
// the trimmed standard output, else "exit " and the code.
void checkExitCode(const RunResult &result);

} // namespace quorvel::launch
