#include "runner/launch_mode.h"

#include <QStringDecoder>

namespace quorvel::runner {

std::string readLaunchMode(const std::vector<std::string> &arguments)
{
    std::string mode = "window";
    for (const auto &argument : arguments) {
        if (argument == "--scheduled")
            return "scheduled";
        if (argument == "--background")
            mode = "background";
    }
    return mode;
}

std::vector<std::string> commandLineArguments(int argc, const char *const *argv)
{
    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i) {
        const QByteArrayView bytes(argv[i]);
        QStringDecoder strict(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        (void)QString(strict(bytes));
        arguments.push_back(strict.hasError() ? std::string() : std::string(bytes.data(), bytes.size()));
    }
    return arguments;
}

namespace {
int storedArgc = 0;
const char *const *storedArgv = nullptr;
} // namespace

void setProcessCommandLine(int argc, const char *const *argv)
{
    storedArgc = argc;
    storedArgv = argv;
}

std::vector<std::string> processArguments()
{
    return storedArgv ? commandLineArguments(storedArgc, storedArgv) : std::vector<std::string>();
}

} // namespace quorvel::runner
