#pragma once

// How this run of the program was started, read from its command line.

#include <string>
#include <vector>

namespace quorvel::runner {

// "scheduled" (started by the daily scan job) wins wherever it stands; "--background"
// counts only without it; anything else, or nothing, is "window". Switches match
// exactly, capitals and hyphens included.
std::string readLaunchMode(const std::vector<std::string> &arguments);

// The arguments after the program's name, each as UTF-8. An argument that is not
// valid UTF-8 becomes an empty text in its place, so the others keep their positions.
std::vector<std::string> commandLineArguments(int argc, const char *const *argv);

// The process's own command line, kept at start so it can be read again whenever the
// launch mode is asked for.
void setProcessCommandLine(int argc, const char *const *argv);
std::vector<std::string> processArguments();

} // namespace quorvel::runner
