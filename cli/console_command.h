#pragma once

#include <QStringList>

namespace quorvel::cli {

// "quorvel <command> …": opens a console session with the words and the terminal flags
// of the three standard streams, writes the app's output as it comes, answers its
// questions from the standard input, relays SIGINT as interrupts, and gives the exit
// code the app sends.
int runConsoleCommand(const QStringList &words);

} // namespace quorvel::cli
