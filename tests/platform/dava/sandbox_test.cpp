// Bad input and runaway scripts: each ends in a clear error with its line, never a crash
// or a hang.

#include "platform/dava/interpreter.h"
#include "platform/dava/runtime.h"
#include "tests/platform/dava/dava_test_util.h"

#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <thread>

using namespace quorvel::dava;
using quorvel::dava::test::ProgramCase;
using quorvel::dava::test::runMain;

namespace {

// Holds no state of its own; each row of the table below becomes one test. The plain TEST cases
// further down share the suite name, but the rows run under the prefix Scripts, so the two groups
// stay apart in the test list.
class BadInput : public testing::TestWithParam<ProgramCase>
{};

TEST_P(BadInput, GivesAClearErrorWithItsLine)
{
    // The match is exact, so the wording, line and column of each message are fixed here. runMain
    // gives back one string for both outcomes: the result as text, or the message after "error: ".
    EXPECT_EQ(runMain(GetParam().source), GetParam().expected);
}

// The returned name becomes the end of the test's name, so a row needs a unique name made of
// letters, digits or underscores; GoogleTest rejects others.
std::string caseName(const testing::TestParamInfo<ProgramCase> &info)
{
    return info.param.name;
}

// Lines and columns count from 1. In UnterminatedText the second line is "  return 'abc;", with
// nine characters before the quote, hence 2:10: an unterminated text is reported where it opens,
// not where the source ends. An unclosed '{' or '[' is likewise reported at its opening, while a
// missing ')' is reported at the token found in its place.
const ProgramCase kBadInput[] = {
    {"UnterminatedText", "fun main() {\n  return 'abc;\n}", "error: /t/main.ht:2:10: Unterminated text"},
    {"UnterminatedMultiLineText", "fun main() => '''abc\n\n", "error: /t/main.ht:1:15: Unterminated text"},
    {"UnterminatedComment", "fun main() => 1;\n/* never\nclosed", "error: /t/main.ht:2:1: Unterminated comment"},
    {"UnterminatedInterpolation", "fun main() => 'a${1 + ';", "error: /t/main.ht:1:23: Unterminated text"},
    // the code of an interpolation keeps its place in the source, also nested and on a later line
    {"IncompleteInterpolation", "fun main() {\n  var n = 1;\n  return 'x ${n +} y';\n}",
     "error: /t/main.ht:3:18: Unexpected end of the text"},
    {"FaultInAnInterpolationOnALaterLine", "fun main() {\n  var s;\n  return '''a\n  ${s.trim()}''';\n}",
     "error: /t/main.ht:4:6: Cannot call 'trim' on null"},
    {"FaultInANestedInterpolation", "fun main() {\n  var s = 1;\n  return 'a ${s /* c */ + \"${s.trim()}\"}';\n}",
     "error: /t/main.ht:3:31: A int has no method 'trim'"},
    {"UnclosedBrace", "fun main() {\n  if (true) {\n    return 1;\n",
     "error: /t/main.ht:2:13: This '{' is never closed"},
    {"UnclosedParen", "fun main() => (1 + 2;", "error: /t/main.ht:1:21: Expected ')' but found ';'"},
    {"UnclosedList", "fun main() => [1, 2", "error: /t/main.ht:1:15: This '[' is never closed"},
    {"StrayClosingBrace", "fun main() => 1;\n}", "error: /t/main.ht:2:1: Unexpected '}'"},
    {"StrayToken", "fun main() => 1;\nfun other() {\n  var x = 1 2;\n}",
     "error: /t/main.ht:3:13: Expected ';' but found '2'"},
    {"StrayCharacter", "fun main() => 1 # 2;", "error: /t/main.ht:1:17: Unexpected character '#'"},
    {"ReservedWordAsName", "fun main() {\n  var class = 1;\n}",
     "error: /t/main.ht:2:7: 'class' is a reserved word and cannot be used as a name"},
    {"DuplicateDeclaration", "fun a() => 1;\nvar a = 2;", "error: /t/main.ht:2:5: 'a' is already declared"},
    {"DuplicateLocal", "fun main() {\n  var x = 1;\n  var x = 2;\n}",
     "error: /t/main.ht:3:7: 'x' is already declared in this scope"},
    {"DuplicateMember", "fun main() => {a: 1, b: 2, a: 3};", "error: /t/main.ht:1:28: 'a' is already a member"},
    {"DuplicateMethodMember", "fun main() => {fun f() => 1, fun f() => 2};",
     "error: /t/main.ht:1:34: 'f' is already a member"},
    // past the first members the check takes another path
    {"DuplicateAmongManyMembers",
     "fun main() => {k0: 0, k1: 1, k2: 2, k3: 3, k4: 4, k5: 5, k6: 6, k7: 7, k8: 8, k9: 9, k10: 10, k11: 11, k12: 12, "
     "k13: 13, k14: 14, k15: 15, k16: 16, k17: 17, k18: 18, k19: 19, k3: 0};",
     "error: /t/main.ht:1:176: 'k3' is already a member"},
    {"BreakOutsideLoop", "fun main() {\n  break;\n}", "error: /t/main.ht:2:3: 'break' outside a loop"},
    {"ReturnOutsideFunction", "return 1;", "error: /t/main.ht:1:1: 'return' outside a function"},
    {"CallOfMissingFunction", "fun main() {\n  var x = 1;\n  return missing(x);\n}",
     "error: /t/main.ht:3:10: 'missing' is not defined"},
    {"MemberOfNull", "fun main() {\n  var req = {market: null};\n  return req.market.code;\n}",
     "error: /t/main.ht:3:20: Cannot read 'code' of null"},
    {"MethodOfNull", "fun main() {\n  var s;\n  return s.trim();\n}",
     "error: /t/main.ht:3:11: Cannot call 'trim' on null"},
    {"IndexOfNull", "fun main() {\n  var s;\n  return s[0];\n}", "error: /t/main.ht:3:11: Cannot index null"},
    {"ConditionNotBool", "fun main() {\n  if (1) return 2;\n}",
     "error: /t/main.ht:2:7: Expected true or false but got int"},
    {"IntegerDivisionByZero", "fun main() {\n  return 1 ~/ 0;\n}", "error: /t/main.ht:2:12: Integer division by zero"},
    {"TopLevelThrowStopsLoading", "var x = 1;\nthrow 'broken at load';\nfun main() => x;",
     "error: /t/main.ht:2:1: broken at load"},
};
INSTANTIATE_TEST_SUITE_P(Scripts, BadInput, testing::ValuesIn(kBadInput), caseName);

TEST(BadInput, DeepNestingIsRefused)
{
    // Each of these openers nests one level deeper each time it is repeated, through groups, lists
    // and unary operators in turn.
    for (const char *open : {"(", "[", "-", "!"}) {
        std::string src = "fun main() => ";
        for (int k = 0; k < 100000; ++k)
            src += open;
        src += "1";
        std::string got = runMain(src);
        // rfind with start 0 tests only for a prefix. The column is left open because it depends
        // on the depth at which nesting is refused.
        EXPECT_EQ(got.rfind("error: /t/main.ht:1:", 0), 0u) << open;
        // For '(' and '[' the closers are missing as well, so the depth must be refused before the
        // end of the source is reached. The cut to 200 characters keeps a failure readable.
        EXPECT_NE(got.find("The code is nested too deeply"), std::string::npos) << got.substr(0, 200);
    }
    // Blocks are statements, not expressions, so they need their own check.
    std::string blocks = "fun main() {";
    for (int k = 0; k < 100000; ++k)
        blocks += "{";
    EXPECT_NE(runMain(blocks).find("The code is nested too deeply"), std::string::npos);
}

TEST(BadInput, AOneMebibyteLineCompilesAndRuns)
{
    // a flat list of numbers on one line
    std::string src = "fun main() => [0";
    // Starts at 1 for the leading 0 already in the list.
    int count = 1;
    // Each turn adds three bytes. The 16 bytes of the start leave 1048560 to fill, so 349520 turns
    // give a list of 349521 numbers.
    while (src.size() < (1u << 20)) {
        src += ", 1";
        ++count;
    }
    src += "].length;";
    EXPECT_EQ(runMain(src), std::to_string(count));
    // one endless sum on one line is refused, not evaluated into a stack overflow
    std::string sum = "fun main() => 0";
    // Four bytes a turn give 262141 additions. Unlike the flat list, a sum nests: each operator
    // takes the whole sum before it as its left side.
    while (sum.size() < (1u << 20))
        sum += " + 1";
    std::string got = runMain(sum + ";");
    EXPECT_NE(got.find("error: /t/main.ht:1:"), std::string::npos);
    EXPECT_NE(got.find("The expression is too long: split it into parts"), std::string::npos) << got;
    // an unterminated text at the end of the same line names its column
    std::string broken = std::string(1u << 20, ' ') + "'open";
    // The 1048576 blanks fill the columns before the quote, which puts it at 1048577.
    EXPECT_EQ(runMain(broken), "error: /t/main.ht:1:1048577: Unterminated text");
}

// Runs the script's main() while another thread stops it once the script has called
// looping() (which the script declares): the stop comes while the script is past that call.
// Returns the error the call ended in.
std::optional<Error> stoppedFromAnotherThread(const QString &script)
{
    Interpreter interp(QStringLiteral("/t"));
    // Both the bound function and the stopper thread use this local by reference, so it must
    // outlive the thread; the join below sees to that.
    std::atomic<bool> looping = false;
    interp.bindFunction(QStringLiteral("looping"), [&looping](Interpreter &, CallArgs &) {
        // The value is set before the notification. The other way round the stopper could wake,
        // still see false and sleep again with nobody left to wake it.
        looping = true;
        looping.notify_one();
        return Value();
    });
    interp.evaluate(QStringLiteral("/t/main.ht"), script);
    auto flag = interp.stopFlag();
    // The stop flag is captured by value, so the thread has its own copy of the handle and needs
    // nothing else from the interpreter.
    std::thread stopper([flag, &looping] {
        // wait(false) returns at once if the value is already true, so it does not matter whether
        // the script or this thread gets there first.
        looping.wait(false);
        flag->store(true);
    });
    // Stays empty when main() returns normally, which the callers treat as a failure.
    std::optional<Error> error;
    try {
        interp.call(QStringLiteral("main"), {});
    } catch (const Error &e) {
        error = e;
    }
    // A script that never got there lets the stopper go too.
    looping = true;
    looping.notify_one();
    // Joined before anything is returned: destroying a thread that is still joinable ends the
    // whole process.
    stopper.join();
    return error;
}

TEST(Sandbox, AnEndlessLoopStopsWhenAnotherThreadAsks)
{
    // looping() is called on the second pass only, when n is 2. After that the loop runs on
    // without calling any bound function, so the stop has to be noticed by the loop itself.
    const std::optional<Error> error = stoppedFromAnotherThread(
        QStringLiteral("external fun looping();\nfun main() {\n  var n = 0;\n  while (true) {\n    n = n + 1;\n"
                       "    if (n == 2) { looping(); }\n  }\n}\n"));
    ASSERT_TRUE(error) << "the loop ended by itself";
    EXPECT_EQ(error->kind(), Error::Kind::Stopped);
    EXPECT_EQ(error->line(), 4); // the loop's
    EXPECT_EQ(error->message(), QStringLiteral("The script was stopped"));
}

// The stop comes inside the try: it goes through the catch, out of the inner loop's line.
// Caught, it would stop the outer loop a line above.
TEST(Sandbox, AStopCannotBeCaughtByTheScript)
{
    const std::optional<Error> error = stoppedFromAnotherThread(
        QStringLiteral("external fun looping();\nfun main() {\n  while (true) {\n"
                       "    try { looping(); for (;;) {} } catch (e) {} finally {}\n  }\n}\n"));
    ASSERT_TRUE(error) << "the loop ended by itself";
    EXPECT_EQ(error->kind(), Error::Kind::Stopped);
    EXPECT_EQ(error->line(), 4);
}

TEST(Sandbox, DeepRecursionEndsInAnError)
{
    // Four ways to recurse: a plain function, one that catches errors at each level, a method, and
    // a closure called while a list is being built. If the catch could take this error, the second
    // script would return 'caught' and the check below would fail.
    const char *scripts[] = {
        "fun f(n) => f(n + 1);\nfun main() => f(0);",
        "fun f(n) { try { return f(n + 1); } catch (e) { return 'caught'; } }\nfun main() => f(0);",
        "class A { fun m() => this.m(); }\nfun main() => A().m();",
        "fun main() { var g; g = (x) => [g(x)]; return g(1); }",
    };
    for (const char *s : scripts) {
        std::string got = runMain(s);
        EXPECT_NE(got.find("Too deep recursion"), std::string::npos) << s << " -> " << got;
    }
}

TEST(Sandbox, HugeAllocationsAreRefused)
{
    // The first two ask for one huge value at once; the others grow step by step, through a list,
    // a text and a map.
    const char *scripts[] = {
        "fun main() => List.filled(1000000000000, 0);",
        "fun main() => 'x'.padLeft(2000000000);",
        "fun main() { var l = []; while (true) l.add([1, 2, 3]); }",
        "fun main() { var s = 'ab'; while (true) s = s + s; }",
        "fun main() { var m = {}; var i = 0; while (true) { m['k${i}'] = i; i++; } }",
    };
    for (const char *s : scripts) {
        Interpreter interp(QStringLiteral("/t"));
        interp.setMemoryLimit(16u << 20);
        try {
            // Loading is inside the try too, so a limit reached while evaluating the file would
            // count as well as one reached in the call.
            interp.evaluate(QStringLiteral("/t/main.ht"), QString::fromUtf8(s));
            interp.call(QStringLiteral("main"), {});
            ADD_FAILURE() << s;
        } catch (const Error &e) {
            EXPECT_EQ(e.kind(), Error::Kind::Limit) << s << " -> " << e.text().toStdString();
            // Either wording will do: a request may be refused for its own length or because the
            // memory limit is reached.
            EXPECT_TRUE(e.message().contains(QLatin1String("Out of memory")) ||
                        e.message().contains(QLatin1String("too long")))
                << e.text().toStdString();
        }
        // Checked after the error while the interpreter is still alive: a refused allocation must
        // not stay counted above the limit.
        EXPECT_LE(interp.memoryUsed(), size_t(16u << 20));
    }
}

TEST(Sandbox, AStepLimitEndsARunawayScript)
{
    Interpreter interp(QStringLiteral("/t"));
    // Set before the script is evaluated. The number comes back in the message checked below, so
    // the two must be changed together.
    interp.limits().maxSteps = 10000;
    interp.evaluate(QStringLiteral("/t/main.ht"), QStringLiteral("fun main() { for (var i = 0; ; i++) {} }"));
    try {
        interp.call(QStringLiteral("main"), {});
        FAIL();
    } catch (const Error &e) {
        // Going over the step limit is of the same kind as running out of memory, and differs from
        // a stop asked for by another thread.
        EXPECT_EQ(e.kind(), Error::Kind::Limit);
        EXPECT_EQ(e.message(), QStringLiteral("The script ran for more than 10000 steps"));
    }
}

TEST(Sandbox, ScriptsCanFreeWhatTheyMade)
{
    Interpreter interp(QStringLiteral("/t"));
    // The loop makes 200 lists of 100000 elements. Even at two bytes an element that is 40 million
    // bytes, above the 33554432 allowed, so each list must be released once l is replaced.
    interp.setMemoryLimit(32u << 20);
    // far more than the limit in all, but never much of it at once
    interp.evaluate(QStringLiteral("/t/main.ht"),
                    QStringLiteral("fun main() { var total = 0; for (var i = 0; i < 200; i++) { var l = "
                                   "List.filled(100000, i); total += l.length; } return total; }"));
    EXPECT_EQ(interp.toPlain(interp.call(QStringLiteral("main"), {})).dump(), "20000000");
}

TEST(Sandbox, AwaitingAFutureThatCannotCompleteIsAnError)
{
    Interpreter interp(QStringLiteral("/t"));
    // Nothing keeps hold of this future to complete it, so waiting for it could go on for ever.
    interp.bindFunction(QStringLiteral("never"), [](Interpreter &in, CallArgs &) { return in.newFuture(); });
    interp.evaluate(QStringLiteral("/t/main.ht"),
                    QStringLiteral("external fun never();\nasync fun main() {\n  return await never();\n}"));
    // main() is async, so the call itself hands back a future. The error appears only when that
    // future is waited for, which is why this line stands outside the try.
    Value f = interp.call(QStringLiteral("main"), {});
    try {
        interp.waitFor(f);
        FAIL();
    } catch (const Error &e) {
        // Column 10 is the await: two blanks, "return" and one blank come before it.
        EXPECT_EQ(e.text(), QStringLiteral("/t/main.ht:3:10: Awaited a future that can never complete here"));
    }
}

TEST(Sandbox, ALongChainOfValuesIsFreedWithoutRecursion)
{
    Interpreter interp(QStringLiteral("/t"));
    // Each object holds the one made before it. Clearing head drops the last reference to a chain
    // of a million links, and freeing it with one nested call per link would exhaust the stack.
    interp.evaluate(QStringLiteral("/t/main.ht"),
                    QStringLiteral("fun main() { var head = null; for (var i = 0; i < 1000000; i++) head = {next: "
                                   "head}; head = null; return 1; }"));
    EXPECT_EQ(interp.toPlain(interp.call(QStringLiteral("main"), {})).dump(), "1");
}

} // namespace
