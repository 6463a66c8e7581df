#pragma once

#include <QString>

#include <sys/types.h>

namespace quorvel::cli {

// The program started to serve the tool: "Quorvel" beside this tool when there is
// one, else "Quorvel" as the PATH finds it.
QString appProgram();

// Starts "<program> --background" in a session of its own, its input and both output
// streams on /dev/null so that nothing but the app's MCP lines reaches the tool's
// standard output. Gives the child's id, or -1 with the reason in `problem`.
pid_t startAppInBackground(const QString &program, QString *problem);

} // namespace quorvel::cli
