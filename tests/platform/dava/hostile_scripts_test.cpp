// Scripts built to exhaust the interpreter: deep program structure, stops during long
// built-in calls and regular expressions that give up. Each ends in a clear error or its
// right result, never a crash, a hang or a silent wrong answer.

#include "platform/dava/interpreter.h"
#include "platform/dava/regexp.h"
#include "platform/dava/runtime.h"
#include "tests/platform/dava/dava_test_util.h"

#include <gtest/gtest.h>

#include <pthread.h>

#include <functional>
#include <map>
#include <string>

using namespace quorvel::dava;

namespace {

// Module scripts run on threads of the app, whose stacks are smaller than the main
// thread's: the runs here get a thread of 1 MiB with the guard set to match
// (AddressSanitizer's frames are several times larger: 16 MiB there).
#if defined(__SANITIZE_ADDRESS__)
constexpr size_t kThreadStack = 16u << 20;
#else
constexpr size_t kThreadStack = 1u << 20;
#endif
// A quarter of the thread's stack: 256 KiB of 1 MiB, or 4 MiB of 16 MiB. The other three quarters
// are left for frames the guard does not stop in time.
constexpr size_t kGuardedStack = kThreadStack / 4;

// Waits for the thread before returning, so work and whatever it captures by reference outlive the
// run. No exception may leave work: one that escapes a thread's function ends the whole process.
void runOnSmallStack(const std::function<void()> &work)
{
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstacksize(&attr, kThreadStack);
    pthread_t thread;
    // pthread_create takes a plain function pointer, so this lambda captures nothing and gets the
    // work through its void pointer. The const cast away for that trip is put back before the
    // call.
    auto body = [](void *arg) -> void * {
        (*static_cast<const std::function<void()> *>(arg))();
        return nullptr;
    };
    // The assertion returns at once on failure, so pthread_join never sees a thread that was not
    // started. Such an assertion needs a function returning void, which is why results come back
    // through the captures of work.
    ASSERT_EQ(pthread_create(&thread, &attr, body, const_cast<std::function<void()> *>(&work)), 0);
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attr);
}

// Runs /t/main.ht of the sources and gives main()'s plain result, or "error: " and the text.
std::string runSources(const std::map<std::string, std::string> &sources)
{
    std::string result;
    runOnSmallStack([&] {
        // Created, used and destroyed inside the thread, so compiling, running, conversion to
        // plain data and cleanup all have to fit on the small stack.
        Interpreter interp(QStringLiteral("/t"));
        interp.limits().maxStackBytes = kGuardedStack;
        try {
            // Every source is registered before main.ht is evaluated, so an import can name any of
            // them: the key "m0.ht" becomes "/t/m0.ht".
            for (const auto &[name, text] : sources)
                interp.addSource(QString::fromStdString("/t/" + name), QString::fromStdString(text));
            interp.evaluate(QStringLiteral("/t/main.ht"));
            result = interp.toPlain(interp.waitFor(interp.call(QStringLiteral("main"), {}))).dump();
        } catch (const Error &e) {
            result = "error: " + e.text().toStdString();
        }
    });
    return result;
}

std::string repeat(const std::string &s, int n)
{
    std::string out;
    out.reserve(s.size() * size_t(n));
    for (int k = 0; k < n; ++k)
        out += s;
    return out;
}

// Ten times the host's limits (calls 400, nesting 600), and class chains far longer than
// a recursive walk of them could take on the thread's stack.
constexpr int kTenTimesCalls = 4000;
constexpr int kTenTimesNesting = 6000;
constexpr int kLongChain = 20000;

// Gives C0 to C19999, each extending the one before, and a main() that makes an instance of the
// last. With fields, main() reads the first and the last of them, so both ends of the chain must
// be initialised. Without fields only C0 has a constructor, and the 7 given to C19999 must reach
// it through every class between.
std::string classChain(bool withFields)
{
    std::string s = withFields ? "class C0 { var f0 = 0; }\n" : "class C0 { var v; construct(x) { v = x; } }\n";
    for (int k = 1; k < kLongChain; ++k) {
        // For k = 1 the line is "class C1 extends C0 { var f1 = 1; }", or "class C1 extends C0 {
        // }" without fields.
        s += "class C" + std::to_string(k) + " extends C" + std::to_string(k - 1) + " {";
        if (withFields)
            s += " var f" + std::to_string(k) + " = " + std::to_string(k) + ";";
        s += " }\n";
    }
    std::string last = "C" + std::to_string(kLongChain - 1);
    return s +
        (withFields ? "fun main() => [" + last + "().f0, " + last + "().f" + std::to_string(kLongChain - 1) + "];\n"
                    : "fun main() => " + last + "(7).v;\n");
}

// main.ht imports m0.ht, which imports m1.ht, and so on to m3999.ht, which imports nothing and
// ends the chain.
std::map<std::string, std::string> importChain()
{
    std::map<std::string, std::string> sources;
    for (int k = 0; k < kTenTimesCalls; ++k) {
        std::string next = k + 1 < kTenTimesCalls ? "import 'm" + std::to_string(k + 1) + ".ht';\n" : "";
        sources["m" + std::to_string(k) + ".ht"] = next + "var v" + std::to_string(k) + " = 1;\n";
    }
    sources["main.ht"] = "import 'm0.ht';\nfun main() => v0;\n";
    return sources;
}

struct ShapeCase
{
    const char *name;
    // A function, so that the large texts are built when the test runs and not while the table is
    // initialised.
    std::function<std::map<std::string, std::string>()> sources;
    const char *expected; // the result, or a part of the error's text
};

// The two class chains must run to a result; the other shapes must be refused with the given
// message.
const ShapeCase kShapes[] = {
    {"ClassChainWithFields",
     [] {
         return std::map<std::string, std::string>{{"main.ht", classChain(true)}};
     },
     "[0,19999]"},
    {"ClassChainTakingTheBaseConstructor",
     [] {
         return std::map<std::string, std::string>{{"main.ht", classChain(false)}};
     },
     "7"},
    {"ImportChain", importChain, "Imports are nested too deeply: a chain of more than 400 scripts"},
    {"NestedLists",
     [] {
         return std::map<std::string, std::string>{
             {"main.ht", "fun main() => " + repeat("[", kTenTimesNesting) + repeat("]", kTenTimesNesting) + ";"}};
     },
     "The code is nested too deeply"},
    {"NestedStructs",
     [] {
         return std::map<std::string, std::string>{
             {"main.ht",
              "fun main() => " + repeat("{a: ", kTenTimesNesting) + "1" + repeat("}", kTenTimesNesting) + ";"}};
     },
     "The code is nested too deeply"},
    {"ElseIfLadder",
     [] {
         // Flat to read, but each if is the else branch of the one before, so the ladder nests
         // 6000 deep.
         return std::map<std::string, std::string>{{"main.ht",
                                                    "fun main() { var x = 0; if (x == 1) {}" +
                                                        repeat(" else if (x == 1) {}", kTenTimesNesting) +
                                                        " return 1; }"}};
     },
     "The code is nested too deeply"},
    {"ConditionalLadder",
     [] {
         return std::map<std::string, std::string>{
             {"main.ht", "fun main() => " + repeat("false ? 0 : ", kTenTimesNesting) + "1;"}};
     },
     "The code is nested too deeply"},
    {"NestedClosures",
     [] {
         // The closures are never called: the error comes from the program's structure, not from
         // the depth of calls.
         return std::map<std::string, std::string>{
             {"main.ht", "fun main() => " + repeat("() => ", kTenTimesNesting) + "1;"}};
     },
     "The code is nested too deeply"},
    {"NestedTextInterpolation",
     [] {
         // Two levels would read '${'${1}'}': each text sits inside the interpolation of the one
         // around it.
         return std::map<std::string, std::string>{
             {"main.ht",
              "fun main() => " + repeat("'${", kTenTimesNesting) + "1" + repeat("}'", kTenTimesNesting) + ";"}};
     },
     "nested too deeply"},
    {"LongMethodChain",
     [] {
         // Each call's receiver is the whole chain before it, so the tree deepens without any
         // brackets; this shape has its own message.
         return std::map<std::string, std::string>{
             {"main.ht", "fun main() => []" + repeat(".toList()", kTenTimesNesting) + ".length;"}};
     },
     "The expression is too long: split it into parts"},
};

class DeepStructure : public testing::TestWithParam<ShapeCase>
{};

TEST_P(DeepStructure, RunsOrEndsInAClearError)
{
    std::string got = runSources(GetParam().sources());
    EXPECT_NE(got.find(GetParam().expected), std::string::npos) << got.substr(0, 300);
}

// The name becomes part of the test's name, so it must be unique in the table and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(TenTimesTheLimits, DeepStructure, testing::ValuesIn(kShapes),
                         [](const testing::TestParamInfo<ShapeCase> &info) { return info.param.name; });

// A host function stops the script; the built-in called right after it walks a long
// list (or text) without calling back into the script, so only the built-in itself can
// notice the stop.
struct BuiltinCase
{
    const char *name;
    const char *call;
};

// -1 is never in the list, whose values start at 0, so the searches and the removal have to walk
// all of it. The text is all 'a', so splitting at 'a' finds a separator at every character.
const BuiltinCase kLongBuiltins[] = {
    {"Sort", "items.sort()"},
    {"Join", "items.join(',')"},
    {"IndexOf", "items.indexOf(-1)"},
    {"Contains", "items.contains(-1)"},
    {"Remove", "items.remove(-1)"},
    {"SplitIntoCharacters", "text.split('')"},
    {"SplitAtSeparators", "text.split('a')"},
};

class StopDuringBuiltin : public testing::TestWithParam<BuiltinCase>
{};

TEST_P(StopDuringBuiltin, EndsTheCallWithTheStop)
{
    Interpreter interp(QStringLiteral("/t"));
    // Only asks for the stop and returns normally, so the script goes on to its next statement.
    interp.bindFunction(QStringLiteral("stopNow"), [](Interpreter &in, CallArgs &) {
        in.requestStop();
        return Value();
    });
    interp.evaluate(QStringLiteral("/t/main.ht"),
                    QStringLiteral("external fun stopNow();\n"
                                   "fun main(items, text) {\n"
                                   "  stopNow();\n"
                                   "  final result = %1;\n"
                                   "  return 'the call ran to its end';\n"
                                   "}\n")
                        .arg(QLatin1String(GetParam().call)));
    std::vector<Value> items;
    // 7919 shares no factor with 200000, so each value from 0 to 199999 comes once, out of order:
    // 0, 7919, 15838 and so on, with k = 26 wrapping to 5894. The largest product, 1,583,792,081,
    // still fits an int.
    for (int k = 0; k < 200000; ++k)
        items.push_back(Value::integer((k * 7919) % 200000));
    Value list = interp.list(std::move(items));
    Value text = interp.text(QString(200000, u'a'));
    try {
        Value r = interp.call(QStringLiteral("main"), {list, text});
        // A normal return means the built-in ran to its end and the stop went unnoticed.
        ADD_FAILURE() << interp.toPlain(r).dump();
    } catch (const Error &e) {
        EXPECT_EQ(e.kind(), Error::Kind::Stopped) << e.text().toStdString();
        EXPECT_EQ(e.line(), 4) << e.text().toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(LongLists, StopDuringBuiltin, testing::ValuesIn(kLongBuiltins),
                         [](const testing::TestParamInfo<BuiltinCase> &info) { return info.param.name; });

// Patterns that backtrack past the matcher's limits over long inputs: the script is told
// the expression gave up, never that nothing matched.
struct GiveUpCase
{
    const char *name;
    const char *expression;
};

// letters holds only a and b, so the anchored patterns do match it in truth and a reported miss
// would be wrong. The prefix case has no b straight after its run of a's, which makes the matcher
// try the many ways to divide that run. The lazy case has no closing tag to find, so it scans on
// through the lines.
const GiveUpCase kGiveUps[] = {
    {"HasMatch", "RegExp(r'^(a|b)*$').hasMatch(letters)"},
    {"FirstMatch", "RegExp(r'^(a|b)*$').firstMatch(letters)"},
    {"AllMatches", "RegExp(r'(a|b)*$').allMatches(letters)"},
    {"MatchAsPrefix", "RegExp(r'(a*)*b').matchAsPrefix(''.padLeft(40, 'a') + 'cb')"},
    {"LazyAcrossLines", "RegExp(r'<x>(?:.|\\n)*?</x>').firstMatch('<x>' + lines)"},
};

class RegExpLimit : public testing::TestWithParam<GiveUpCase>
{};

TEST_P(RegExpLimit, IsAScriptErrorNotAMiss)
{
    Interpreter interp(QStringLiteral("/t"));
    bindRegExp(interp);
    // Evaluated under the path that main.ht's import names.
    interp.evaluate(QStringLiteral("/t/regexp.ht"), regExpDeclarations());
    interp.evaluate(QStringLiteral("/t/main.ht"),
                    QStringLiteral("import 'regexp.ht';\n"
                                   "fun main() {\n"
                                   "  final letters = ''.padLeft(100000, 'ab');\n"
                                   "  final lines = ''.padLeft(100000, 'ab\\n');\n"
                                   "  return %1;\n"
                                   "}\n")
                        .arg(QLatin1String(GetParam().expression)));
    try {
        Value r = interp.call(QStringLiteral("main"), {});
        ADD_FAILURE() << "gave " << interp.toPlain(r).dump();
    } catch (const Error &e) {
        EXPECT_EQ(e.kind(), Error::Kind::Runtime) << e.text().toStdString();
        EXPECT_EQ(e.line(), 5) << e.text().toStdString();
        EXPECT_TRUE(e.message().startsWith(QLatin1String("the regular expression gave up: ")))
            << e.text().toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Backtracking, RegExpLimit, testing::ValuesIn(kGiveUps),
                         [](const testing::TestParamInfo<GiveUpCase> &info) { return info.param.name; });

// The counterpart to the cases above: the same pattern gives true and false answers when the input
// is short.
TEST(RegExpLimit, ShortInputsStillMatch)
{
    Interpreter interp(QStringLiteral("/t"));
    bindRegExp(interp);
    interp.evaluate(QStringLiteral("/t/regexp.ht"), regExpDeclarations());
    interp.evaluate(QStringLiteral("/t/main.ht"),
                    QStringLiteral("import 'regexp.ht';\n"
                                   "fun main() => [RegExp(r'^(a|b)*$').hasMatch('abab'), "
                                   "RegExp(r'^(a|b)*$').hasMatch('abc'), RegExp('a*').allMatches('baab').length];\n"));
    // 'abc' fails on its c. In 'baab', a* matches four times: empty at 0, "aa" at 1, empty at 3
    // before the last b, and empty at the end, 4.
    EXPECT_EQ(interp.toPlain(interp.call(QStringLiteral("main"), {})).dump(), "[true,false,4]");
}

} // namespace
