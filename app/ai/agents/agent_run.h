#pragma once

#include "app/ai/clients/ai_request.h"
#include "platform/desktop/launch/child_job.h"
#include "platform/desktop/launch/program_search.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace quorvel {

struct AgentRunResult
{
    int exitCode = 0;
    QString output; // UTF-8, bad bytes replaced
    QString error;
};

// The user's text for a program that cannot be launched.
QString launchProblemMessage(const launch::LaunchFailure &failure, const QString &command);

// A fresh folder of the system's temporary folder, "qv_ai_XXXXXX", readable by
// the user alone, removed with everything in it when the object goes.
class AiTempFolder
{
public:
    AiTempFolder(); // AiError when it cannot be made
    ~AiTempFolder();
    AiTempFolder(const AiTempFolder &) = delete;
    AiTempFolder &operator=(const AiTempFolder &) = delete;
    QString path() const { return m_folder.path(); }
    QString filePath(const QString &name) const { return m_folder.filePath(name); }

private:
    QTemporaryDir m_folder;
};

// Starts an agent program in the job the way runAgentProgram does: the launch
// resolved, the agents' search folders as its PATH, the command line checked.
// Fails with AiError: the launch problem, a refused start.
void startAgentProgram(launch::ChildJob &job, const QString &executable, const QStringList &arguments,
                       const QString &workingFolder);

// Runs an agent program in the working folder with the agents' search folders
// as its PATH and the input on its standard input. The time-out (on the wait
// clock) and a cancel kill its whole process group.
// Fails with AiError: the launch problem, the time-out, "Stopped.".
QCoro::Task<AgentRunResult> runAgentProgram(QString executable, QStringList arguments, QString workingFolder,
                                            CancelHandle cancel = nullptr, QString input = {},
                                            int timeoutSeconds = 300);

} // namespace quorvel
