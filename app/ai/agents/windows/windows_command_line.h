#pragma once

#include "app/ai/agents/windows/windows_system.h"

namespace quorvel::windows {

// The sign-in command a Windows user types: the login command as it is when a
// new terminal finds this very program by its name (a program or command file
// named as the program, in a folder of the registry's PATH); else a
// PowerShell call of its full path ("'" written twice) with the rest of the command.
QString agentCommandLine(const WindowsSystem &system, const QString &executable, const QString &programName,
                         const QString &loginCommand);

} // namespace quorvel::windows
