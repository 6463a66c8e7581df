/*
 * Turns a non-zero exit code into an exception whose message is never empty, since output of
 * blanks alone counts as none.
 */
#include "platform/desktop/launch/exit_check.h"

namespace quorvel::launch {

void checkExitCode(const RunResult &result)
{
    if (result.exitCode == 0)
        return;
    QString message = result.err.trimmed();
    if (message.isEmpty())
        message = result.out.trimmed();
    if (message.isEmpty())
        message = QStringLiteral("exit %1").arg(result.exitCode);
    throw ProgramExitError(message);
}

} // namespace quorvel::launch
