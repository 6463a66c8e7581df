// libFuzzer target: any bytes as a Dava source. Lexing, parsing and the listing of
// declarations must never crash; a source that parses also runs, under small limits.

#include "platform/dava/interpreter.h"
#include "platform/dava/runtime.h"

#include <cstddef>
#include <cstdint>

using namespace quorvel::dava;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > (64u << 10))
        return 0;
    QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    LexResult lex = tokenize(text);
    if (lex.tokens.empty() || lex.tokens.back().kind != TokenKind::EndOfFile)
        __builtin_trap();
    SourceOutline outline = parseSource(text, QStringLiteral("/fuzz/main.ht"));
    if (!outline.errors.empty())
        return 0;
    Interpreter interp(QStringLiteral("/fuzz"));
    interp.limits().maxSteps = 20000;
    interp.limits().maxCallDepth = 64;
    interp.setMemoryLimit(16u << 20);
    try {
        interp.evaluate(QStringLiteral("/fuzz/main.ht"), text);
        if (interp.hasFunction(QStringLiteral("main")))
            interp.toPlain(interp.waitFor(interp.call(QStringLiteral("main"), {})));
    } catch (const Error &) {
    }
    return 0;
}
