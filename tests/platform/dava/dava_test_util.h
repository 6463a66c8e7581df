#pragma once

#include "platform/dava/interpreter.h"
#include "tests/support/qstring_printer.h"

#include <string>

namespace quorvel::dava::test {

// Runs `source` as "/t/main.ht", calls main() and gives the plain result as JSON, or
// "error: " and the error's text (file:line:column: message).
inline std::string runMain(const std::string &source)
{
    Interpreter interp(QStringLiteral("/t"));
    try {
        interp.evaluate(QStringLiteral("/t/main.ht"), QString::fromStdString(source));
        Value result = interp.waitFor(interp.call(QStringLiteral("main"), {}));
        return interp.toPlain(result).dump();
    } catch (const Error &e) {
        return "error: " + e.text().toStdString();
    }
}

struct ProgramCase
{
    const char *name;
    const char *source;
    const char *expected;
};

} // namespace quorvel::dava::test
