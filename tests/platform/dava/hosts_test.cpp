// What the module and formula hosts rely on: sources under a root, calls by name, script
// structs made from maps and plain data back, futures, errors with file and line, and
// the outline and tokens of a text.

#include "platform/dava/interpreter.h"
#include "platform/dava/runtime.h"
#include "tests/platform/dava/dava_test_util.h"

#include <gtest/gtest.h>

#include <deque>

using namespace quorvel::dava;
using nlohmann::json;

namespace {

// The order is the positional contract between the two loops over this array: `wrapper` declares
// the parameters in it and the expression test pushes the arguments in it. A name added here also
// needs a key in `sampleInputs`, since `inputs[v]` on a mutable json object inserts null for a
// missing key and the expression would quietly see null.
const char *const kFormulaVariables[] = {"ours",    "volumes", "difficulties", "hints",      "rank",
                                         "listing", "spot",    "titleShare",   "answerSize", "marketScale",
                                         "phrase",  "words",   "market",       "store",      "day"};

json sampleInputs()
{
    return json::parse(R"({
      "ours": {"volume": 42.5, "difficulty": 30, "volumeWithoutOwn": null, "targetingApps": 3, "topMedian": 1200,
               "volumeTrace": null, "difficultyTrace": {"apps": 10, "median": 900.0, "marketScale": 1.0, "zeroAt": 10.0, "fullAt": 100000.0}},
      "volumes": {"astro": 55, "other": null}, "difficulties": {"astro": 61.5, "other": null},
      "hints": 1, "rank": null, "listing": "whole", "spot": "name", "titleShare": 0.5, "answerSize": 120,
      "marketScale": 1.0, "phrase": "photo editor", "words": 2, "market": "us", "store": "appStore", "day": "2026-12-01"})");
}

// The wrapper a formula host builds around one expression.
QString wrapper(const QString &kind, const QString &expression, const QStringList &identifiers)
{
    // The extra identifiers come last, so a caller has to pass their values after those of the
    // fixed variables and in the same order.
    QStringList params;
    for (const char *v : kFormulaVariables)
        params << QString::fromLatin1(v);
    params << identifiers;
    // With kind "volume" the function is named `__volume`, the name the test calls. The expression
    // sits on lines of its own, so a `//` comment at its end stops at the line break and does not
    // swallow the closing parenthesis.
    return QStringLiteral("fun __") + kind + u'(' + params.join(QStringLiteral(", ")) +
        QStringLiteral(") {\nreturn (\n") + expression.trimmed() + QStringLiteral("\n)\n}\n");
}

// One row of the table below. The result is compared as dumped text rather than as a number, so 55
// and 55.0 count as different answers.
struct ExpressionCase
{
    const char *expression;
    const char *expected; // JSON of the result, or "error: " + text
};

// Adds nothing to the gtest base; it exists to give the parameterised suite its name and parameter
// type.
class ExpressionWrapper : public testing::TestWithParam<ExpressionCase>
{};

// Each case gets its own interpreter and goes through the wrapper, the conversion of the inputs
// and a call by name. Evaluating and calling share one try block, so an error from either step
// ends up in `got` and is compared like a result.
TEST_P(ExpressionWrapper, EvaluatesOverFormulaInputs)
{
    const ExpressionCase &c = GetParam();
    Interpreter interp(QStringLiteral("/formula"));
    json inputs = sampleInputs();
    std::string got;
    try {
        interp.evaluate(QStringLiteral("/formula/expressions.ht"),
                        wrapper(QStringLiteral("volume"), QString::fromUtf8(c.expression),
                                {QStringLiteral("astro"), QStringLiteral("other")}));
        std::vector<Value> args;
        for (const char *v : kFormulaVariables)
            args.push_back(interp.fromJson(inputs[v]));
        // `astro` and `other` again, this time as plain parameters: an expression may write either
        // `volumes.astro` or `astro`. These two pushes match the identifier list given to
        // `wrapper`.
        args.push_back(interp.fromJson(inputs["volumes"]["astro"]));
        args.push_back(interp.fromJson(inputs["volumes"]["other"]));
        got = interp.toPlain(interp.call(QStringLiteral("__volume"), std::move(args))).dump();
    } catch (const Error &e) {
        // `message()` leaves out the file and line that `text()` puts in front, so the table needs
        // no positions inside the wrapper.
        got = "error: " + e.message().toStdString();
    }
    EXPECT_EQ(got, c.expected) << c.expression;
}

const ExpressionCase kExpressions[] = {
    {"40 * hints + 30 * titleShare", "55.0"},
    {"k.ours.volume", "error: 'k' is not defined"},
    {"ours.volume", "42.5"},
    {"ours.volumeWithoutOwn ?? ours.volume", "42.5"},
    {"other ?? astro", "55"},
    {"rank != null && rank < 10 ? 100 : 0", "0"},
    {"hints == 1 && listing == 'whole' ? ours.volume * 2 : null", "85.0"},
    {"volumes.astro != null ? (volumes.astro + difficulties.astro) / 2 : ours.volume", "58.25"},
    {"Math.log10(ours.topMedian) * 10", "30.791812460476248"},
    {"ours.difficultyTrace.fullAt > 1000 && store == 'appStore'", "true"},
    {"words > 1 ? phrase.split(' ').length : 0", "2"},
    {"day.substring(0, 4)", "\"2026\""},
    {"rank + 1", "error: Cannot apply '+' to null"},
};
INSTANTIATE_TEST_SUITE_P(Formulas, ExpressionWrapper, testing::ValuesIn(kExpressions));

// The script form of a formula: two entry functions that take all inputs as one struct and call
// helpers declared further down, so declaration order must not matter to a call.
TEST(ScriptFormula, ReadsNestedInputsThroughK)
{
    const char *script = R"(// Demand from the built-in number and the astro source.
fun volume(k) {
  final own = k.ours.volume;
  if (own == null) return null;
  return clamp(own + (k.volumes.astro ?? 0) / 10, 0, 100);
}

fun difficulty(k) => k.ours.difficultyTrace == null ? null : scale(k.ours.difficultyTrace.median, k.ours.difficultyTrace);

// What the functions above use
fun scale(x, t) => clamp(100 * (log10(x) - log10(t.zeroAt)) / (log10(t.fullAt) - log10(t.zeroAt)), 0, 100);
fun log10(x) => Math.log(x) / Math.ln10;
fun clamp(x, low, high) => x < low ? low : x > high ? high : x;
)";
    Interpreter interp(QStringLiteral("/formula"));
    interp.evaluate(QStringLiteral("/formula/script.ht"), QString::fromUtf8(script));
    json inputs = sampleInputs();
    Value k = interp.fromJson(inputs);
    // 42.5 + 55 / 10 = 48.0, which lies inside the clamp range of 0 to 100.
    EXPECT_DOUBLE_EQ(interp.toPlain(interp.call(QStringLiteral("volume"), {k})).get<double>(), 48.0);
    double difficulty = interp.toPlain(interp.call(QStringLiteral("difficulty"), {k})).get<double>();
    // The trace has zeroAt 10 and fullAt 100000, whose logarithms are 1 and 5, hence the division
    // by 4; a median of 900 gives about 48.86. A tolerance is used because the script divides
    // natural logarithms while the test calls `std::log10`, and the last digits may differ.
    EXPECT_NEAR(difficulty, 100 * (std::log10(900.0) - 1) / 4, 1e-9);

    // The same two functions with their inputs missing: `volume` leaves by its early return and
    // `difficulty` by its conditional, and null has to reach the host as JSON null. The changed
    // inputs are converted again into a new value for this.
    inputs["ours"]["volume"] = nullptr;
    inputs["ours"]["difficultyTrace"] = nullptr;
    Value empty = interp.fromJson(inputs);
    EXPECT_TRUE(interp.toPlain(interp.call(QStringLiteral("volume"), {empty})).is_null());
    EXPECT_TRUE(interp.toPlain(interp.call(QStringLiteral("difficulty"), {empty})).is_null());
}

// A fetch double whose answers come later, the way the worker's messages do.
struct FakeFetches
{
    // Unanswered requests, oldest first: the future handed to the script, paired with the response
    // that will settle it.
    std::deque<std::pair<Value, json>> pending;
    int started = 0;
    int maxInFlight = 0;
};

// Follows a module call from end to end. The script starts two fetches, each `await` reaches the
// hook, the hook settles queued futures, and `waitFor` turns the async call's future into its
// final value.
TEST(ModuleScript, ImportsAScriptAwaitsTwoFetchesAndReturnsAStruct)
{
    Interpreter interp(QStringLiteral("/module"));
    FakeFetches fetches;
    // Bound before the script is evaluated, because evaluating an `external fun` that the host has
    // not bound is an error, as `MissingImportsAndFunctions` shows.
    interp.bindFunction(QStringLiteral("quorvelFetch"), [&](Interpreter &in, CallArgs &a) -> Value {
        json request = in.toPlain(a.at(0));
        // Returned unsettled. The queue holds the same future, so completing the queued value is
        // what lets the script's `await` go on.
        Value future = in.newFuture();
        ++fetches.started;
        fetches.pending.push_back(
            {future, {{"status", 200}, {"body", "answer of " + request["url"].get<std::string>()}}});
        // Measured right after the push: two requests started back to back give 2, whereas a
        // script that awaited the first before starting the second would not get past 1.
        fetches.maxInFlight = std::max<int>(fetches.maxInFlight, int(fetches.pending.size()));
        return future;
    });
    // Plays the part of the host's event loop while the script waits. It stops as soon as the
    // awaited future is settled, and also when the queue is empty, since nothing would then be
    // left to settle it and the loop would spin forever.
    interp.setAwaitHook([&](const std::function<bool()> &settled) {
        while (!settled() && !fetches.pending.empty()) {
            // The binding copies the pair, so both parts stay valid after the pop on the next
            // line.
            auto [future, response] = fetches.pending.front();
            fetches.pending.pop_front();
            interp.complete(future, interp.fromJson(response));
        }
    });
    // Sources are registered under full paths; `import 'lib/urls.ht'` in /module/main.ht resolves
    // to this one. The `${...}` and `$id` in the text are the script's own interpolation, not
    // something C++ fills in.
    interp.addSource(QStringLiteral("/module/lib/urls.ht"),
                     QStringLiteral("fun pageUrl(market, id) => 'https://example.test/${market.code}/$id';\n"));
    interp.addSource(QStringLiteral("/module/main.ht"), QStringLiteral(R"(import 'lib/urls.ht';
external fun quorvelFetch(request);

async fun cards(request) {
  var first = quorvelFetch({url: pageUrl(request.market, request.ids[0])});
  var second = quorvelFetch({url: pageUrl(request.market, request.ids[1])});
  var answers = [await first, await second];
  return {cards: answers.map((a) => {status: a.status, text: a.body})};
}
)"));
    // With a path and no text, the source added above under that path is evaluated.
    interp.evaluate(QStringLiteral("/module/main.ht"));
    Value request = interp.fromJson(json::parse(R"({"market": {"code": "us"}, "ids": ["a1", "b2"]})"));
    // Calling an async function hands back a future; `waitFor` drives the await hook until that
    // future has its value.
    Value answer = interp.waitFor(interp.call(QStringLiteral("cards"), {request}));
    EXPECT_EQ(
        interp.toPlain(answer).dump(),
        R"({"cards":[{"status":200,"text":"answer of https://example.test/us/a1"},{"status":200,"text":"answer of https://example.test/us/b2"}]})");
    EXPECT_EQ(fetches.started, 2);
    EXPECT_EQ(fetches.maxInFlight, 2); // both were asked before the first was awaited
}

// The failing read is in the imported file while the host calls a function of the main script, so
// the error has to name the place of the read and not that of the call.
TEST(Errors, CarryTheFileAndLineOfTheModuleScript)
{
    Interpreter interp(QStringLiteral("/module"));
    QString shop;
    for (int line = 1; line <= 11; ++line)
        shop += QStringLiteral("// line %1\n").arg(line);
    shop += QStringLiteral("fun price(item) => item.price.amount;\n");
    interp.addSource(QStringLiteral("/module/src/shop.ht"), shop);
    interp.addSource(QStringLiteral("/module/main.ht"),
                     QStringLiteral("import 'src/shop.ht';\nfun cards(r) => price({price: null});\n"));
    interp.evaluate(QStringLiteral("/module/main.ht"));
    try {
        interp.call(QStringLiteral("cards"), {Value()});
        // `FAIL()` returns from the test rather than throwing an `Error`, so the catch below
        // cannot hide it.
        FAIL() << "no error";
    } catch (const Error &e) {
        EXPECT_TRUE(e.isInterpreterError());
        EXPECT_EQ(e.file(), QStringLiteral("/module/src/shop.ht"));
        EXPECT_EQ(e.line(), 12);
        EXPECT_EQ(e.message(), QStringLiteral("Cannot read 'amount' of null"));
    }
}

// Covers both shapes of a thrown value: a struct is kept whole and read back through
// `thrownValue()`, while a thrown string is also the error's message.
TEST(Errors, AThrownValueIsNotAnInterpreterError)
{
    Interpreter interp(QStringLiteral("/module"));
    interp.evaluate(
        QStringLiteral("/module/main.ht"),
        QStringLiteral("fun a() { throw {message: 'offline', offline: true}; }\nfun b() { throw 'plain'; }\n"));
    for (const char *name : {"a", "b"}) {
        try {
            interp.call(QString::fromLatin1(name), {});
            FAIL() << "no error";
        } catch (const Error &e) {
            EXPECT_FALSE(e.isInterpreterError());
            EXPECT_EQ(e.kind(), Error::Kind::Thrown);
            if (std::string(name) == "a")
                EXPECT_EQ(interp.toPlain(e.thrownValue()).dump(), R"({"message":"offline","offline":true})");
            else
                EXPECT_EQ(e.message(), QStringLiteral("plain"));
        }
    }
}

// One interpreter serves all three failures, so it also has to stay usable after an evaluation or
// a call has failed.
TEST(Errors, MissingImportsAndFunctions)
{
    Interpreter interp(QStringLiteral("/module"));
    try {
        interp.evaluate(QStringLiteral("/module/main.ht"), QStringLiteral("\nimport 'nowhere.ht';\n"));
        FAIL();
    } catch (const Error &e) {
        EXPECT_EQ(e.text(),
                  QStringLiteral("/module/main.ht:2:1: Cannot import /module/nowhere.ht: there is no such script"));
    }
    try {
        interp.call(QStringLiteral("findApps"), {});
        FAIL();
    } catch (const Error &e) {
        EXPECT_EQ(e.message(), QStringLiteral("There is no function 'findApps'"));
    }
    // The unbound external function is reported while the script is evaluated, at its declaration,
    // without waiting for a call.
    try {
        interp.evaluate(QStringLiteral("/module/other.ht"), QStringLiteral("external fun quorvelNow();\n"));
        FAIL();
    } catch (const Error &e) {
        EXPECT_EQ(e.text(), QStringLiteral("/module/other.ht:1:1: The host binds nothing called 'quorvelNow'"));
    }
}

TEST(PlainData, MapsBecomeStructsAndComeBack)
{
    Interpreter interp;
    // `big` is the largest unsigned 64-bit number, beyond the signed range. The script checks that
    // it is greater than 1, which would fail if it wrapped round to -1.
    json data = json::parse(
        R"({"a": 1, "b": 2.5, "c": "x", "d": [1, {"e": null}], "f": {"g": true}, "big": 18446744073709551615})");
    interp.evaluate(
        QStringLiteral("/t.ht"),
        QStringLiteral(
            "fun read(m) => [m.a, m['b'], m.d[1].e, m.f.g, typeof m.a, typeof m.b, m.d.length, m.big > 1];\n"
            "fun echo(m) => m;\nfun odd() => {f: () => 1, l: [main], e: {'k': 1}.entries[0]};\nfun main() => 0;"));
    Value m = interp.fromJson(data);
    EXPECT_EQ(interp.toPlain(interp.call(QStringLiteral("read"), {m})).dump(),
              R"([1,2.5,null,true,"int","float",2,true])");
    json back = interp.toPlain(interp.call(QStringLiteral("echo"), {m}));
    // The dumped texts are compared here because json's `==` treats 1 and 1.0 as equal, and a
    // number that changed its type on the way would go unnoticed.
    EXPECT_EQ(back["d"].dump(), data["d"].dump());
    EXPECT_EQ(back["f"], data["f"]);
    // Functions and map entries have no JSON form. They turn into null where they stand, so the
    // struct keeps its keys and the lists keep their length.
    EXPECT_EQ(interp.toPlain(interp.call(QStringLiteral("odd"), {})).dump(), R"({"f":null,"l":[null],"e":null})");
}

// Checks the depth limit in both directions: the conversion has to end in an `Error` the host can
// catch, not run out of stack.
TEST(PlainData, RefusesDataNestedTooDeeply)
{
    Interpreter interp;
    json deep = json::array();
    json *at = &deep;
    // Each round puts an array inside the innermost one and steps into it. Outer arrays are not
    // touched again, so the pointer stays valid.
    for (int k = 0; k < 1000; ++k) {
        at->push_back(json::array());
        at = &(*at)[0];
    }
    EXPECT_THROW(interp.fromJson(deep), Error);
    interp.evaluate(QStringLiteral("/t.ht"),
                    QStringLiteral("fun deep() { var l = []; for (var i = 0; i < 5000; i++) l = [l]; return l; }"));
    // The script nests its lists in a loop, without deep calls, so building them succeeds and the
    // refusal comes from `toPlain` alone.
    Value v = interp.call(QStringLiteral("deep"), {});
    EXPECT_THROW(interp.toPlain(v), Error);
}

TEST(Outline, ListsDeclarationsWithTheirTextAndTokens)
{
    QString text = QStringLiteral(
        "// head\nfun volume(k) => k.ours.volume;\n\nvar x = 1, y = 2;\nclass A {}\nenum E { a }\nstruct S { a: 1 }\n"
        "external fun f();\nimport 'x.ht';\nx = 3;\n");
    SourceOutline outline = parseSource(text, QStringLiteral("/formula/script.ht"));
    ASSERT_TRUE(outline.errors.empty());
    // Nameless declarations are recorded as "-", which keeps both lists aligned with the
    // declarations.
    std::vector<std::string> names, kinds;
    for (const Declaration &d : outline.declarations) {
        names.push_back(d.name ? d.name->toStdString() : "-");
        kinds.push_back(d.kind.toStdString());
    }
    // `var x = 1, y = 2;` is a single declaration that goes by its first name. The import and the
    // bare assignment have no name.
    EXPECT_EQ(names, (std::vector<std::string>{"volume", "x", "A", "E", "S", "f", "-", "-"}));
    EXPECT_EQ(kinds,
              (std::vector<std::string>{"fun", "var", "class", "enum", "struct", "external", "import", "statement"}));
    EXPECT_EQ(outline.declarations[0].text, QStringLiteral("fun volume(k) => k.ours.volume;"));
    EXPECT_EQ(outline.declarations[0].line, 2);
    EXPECT_EQ(outline.declarations[1].text, QStringLiteral("var x = 1, y = 2;"));
    // `fun volume ( k ) => k . ours . volume ;` makes 12 tokens, so the semicolon counts while the
    // comment before it and an end marker do not.
    EXPECT_EQ(outline.declarations[0].tokens.size(), 12u);
}

// A syntax error is returned in the outline and not thrown, so a caller must look at `errors`
// before relying on the declarations.
TEST(Outline, ReportsTheFirstSyntaxErrorWithItsLine)
{
    SourceOutline outline =
        parseSource(QStringLiteral("fun a() => 1;\n\nfun b( => 2;\n"), QStringLiteral("/formula/script.ht"));
    ASSERT_EQ(outline.errors.size(), 1u);
    EXPECT_EQ(outline.errors[0].line, 3);
    EXPECT_EQ(outline.errors[0].message.toStdString(), "Expected a parameter name but found '=>'");
}

// Layout leaves no tokens of its own, and a string with `${y}` inside stays one token with its
// quotes.
TEST(Tokens, CommentsAreTokensAndTheListEndsWithEndOfFile)
{
    LexResult lex = tokenize(QStringLiteral("a /* b */ + 1.5 // c\n'x${y}'"));
    ASSERT_FALSE(lex.error);
    std::vector<std::pair<TokenKind, std::string>> got;
    for (const Token &t : lex.tokens)
        got.push_back({t.kind, t.text.toStdString()});
    std::vector<std::pair<TokenKind, std::string>> want = {
        {TokenKind::Identifier, "a"}, {TokenKind::Comment, "/* b */"}, {TokenKind::Punct, "+"},
        {TokenKind::Real, "1.5"},     {TokenKind::Comment, "// c"},    {TokenKind::Text, "'x${y}'"},
        {TokenKind::EndOfFile, ""}};
    EXPECT_EQ(got, want);
    // Index 5 is the string, the first token after the line break.
    EXPECT_EQ(lex.tokens[5].line, 2);
}

TEST(Tokens, ListsWithoutCommentsCompareEqualAcrossLayout)
{
    auto code = [](const QString &text) {
        std::vector<Token> out;
        // The loop binds to a member of the temporary result, which keeps the whole result alive
        // until the loop ends.
        for (const Token &t : tokenize(text).tokens)
            if (t.kind != TokenKind::Comment)
                out.push_back(t);
        return out;
    };
    EXPECT_EQ(code(QStringLiteral("fun scale(x) => x * 2; // twice")),
              code(QStringLiteral("// doc\nfun scale( x )\n  => x*2;")));
    EXPECT_NE(code(QStringLiteral("fun scale(x) => x * 2;")), code(QStringLiteral("fun scale(x) => x * 3;")));
}

} // namespace

namespace {

TEST(Outline, NamesFunctionsWithBodiesOfStatements)
{
    SourceOutline outline =
        parseSource(QStringLiteral("fun volume(k) {\n  if (k == null) { var z = 1; return z; }\n  return 2;\n}\n"
                                   "// helpers\nfun clamp(x) { for (var i = 0; i < 1; i++) {} return x; }\n"),
                    QStringLiteral("/formula/script.ht"));
    ASSERT_TRUE(outline.errors.empty());
    ASSERT_EQ(outline.declarations.size(), 2u);
    EXPECT_EQ(outline.declarations[0].name.value_or(QString()), QStringLiteral("volume"));
    EXPECT_EQ(outline.declarations[1].name.value_or(QString()), QStringLiteral("clamp"));
    EXPECT_EQ(outline.declarations[1].line, 6);
}

// A document handed over by shared pointer has to act like an ordinary struct for reading, listing
// and changing. Its keys are deliberately not in alphabetical order, so the expected z, a, m shows
// that document order is kept.
TEST(PlainData, SharedDocumentsReadLikeConvertedOnes)
{
    auto doc = std::make_shared<const nlohmann::ordered_json>(
        nlohmann::ordered_json::parse(R"({"z": 1, "a": {"b": [1, {"c": "deep"}], "n": null}, "m": 2.5})"));
    Interpreter interp;
    interp.evaluate(
        QStringLiteral("/t.ht"),
        QStringLiteral("fun read(k) => [k.a.b[1].c, k['m'], k.a.n, k['nope'], k.containsKey('z')];\n"
                       "fun all(k) => [k.keys, k.length, k.a.keys];\n"
                       "fun change(k) { var first = k.z; k.extra = first + 1; k.remove('m'); return k; }\n"));
    // An absent key read with brackets gives null; read with a dot it is an error, as the member
    // cases further down show.
    EXPECT_EQ(interp.toPlain(interp.call(QStringLiteral("read"), {interp.fromJson(doc)})).dump(),
              R"(["deep",2.5,null,null,true])");
    EXPECT_EQ(interp.toPlain(interp.call(QStringLiteral("all"), {interp.fromJson(doc)})).dump(),
              R"([["z","a","m"],3,["b","n"]])");
    // The change belongs to the script's value: `extra` becomes 1 + 1 = 2 and goes to the end, and
    // `m` disappears from the result.
    Value changed = interp.call(QStringLiteral("change"), {interp.fromJson(doc)});
    EXPECT_EQ(interp.toPlain(changed).dump(), R"({"z":1,"a":{"b":[1,{"c":"deep"}],"n":null},"extra":2})");
    // the document itself is untouched, and a row of it reads on its own
    EXPECT_EQ((*doc)["m"], 2.5);
    // The second argument selects a node inside the document that the first one owns, so it has to
    // point into that same document.
    Value a = interp.fromJson(doc, &(*doc)["a"]);
    EXPECT_EQ(interp.toPlain(a).dump(), R"({"b":[1,{"c":"deep"}],"n":null})");
}

// A host's call binds its values as a call in a script does: optional parameters, a
// closure's own frame, named parameters and a wrong count alike.
TEST(HostCalls, BindTheirArgumentsAsScriptCallsDo)
{
    Interpreter interp(QStringLiteral("/t"));
    // In `f`, the optional `b` has no default and becomes null when left out, while `c` falls back
    // to 3. In `keep`, the closure is made before `a` is raised and must still see the new value,
    // so 1 comes back as 2.
    interp.evaluate(QStringLiteral("/t/main.ht"),
                    QStringLiteral("fun f(a, [b, c = 3]) => [a, b, c];\nfun g(a, {b = 10}) => [a, b];\n"
                                   "fun keep(a) { var read = () => a; a = a + 1; return read(); }\n"
                                   "fun twice(a, b) => a;\n"));
    auto plain = [&](const char *name, std::vector<Value> args) {
        try {
            return interp.toPlain(interp.call(QString::fromLatin1(name), std::move(args))).dump();
        } catch (const Error &e) {
            return "error: " + e.text().toStdString();
        }
    };
    const Value one = Value::integer(1), two = Value::integer(2);
    EXPECT_EQ(plain("f", {one}), "[1,null,3]");
    EXPECT_EQ(plain("f", {one, two, Value::integer(4)}), "[1,2,4]");
    EXPECT_EQ(plain("g", {one}), "[1,10]");
    EXPECT_EQ(plain("keep", {one}), "2");
    EXPECT_EQ(plain("twice", {one}), "error: /t/main.ht:4:1: 'twice' expects 2 arguments but got 1");
    EXPECT_EQ(plain("f", {one, one, one, one}), "error: /t/main.ht:1:1: 'f' expects at most 3 arguments but got 4");
}

// Rows of an array are read in turn, up to the last; a node from elsewhere reads as well.
TEST(PlainData, RowsOfASharedArrayReadToTheLast)
{
    // The rows differ on purpose: a plain number stands among the objects and the last row has an
    // extra member, so reading cannot count on neighbours having the same shape.
    auto doc = std::make_shared<const nlohmann::ordered_json>(nlohmann::ordered_json::parse(
        R"([{"a": {"n": 1}, "l": [{"a": {"n": 10}}]}, {"a": {"n": 2}}, 5, {"a": {"n": 3}}, {"a": {"n": 4}, "b": {}}])"));
    Interpreter interp;
    interp.evaluate(QStringLiteral("/t.ht"), QStringLiteral("fun read(k) => k is int ? k : k.a.n;\n"));
    std::string got;
    // The row must be taken by reference, because its address is passed on as a node of `doc`; a
    // copy would lie outside the document.
    for (const auto &row : *doc)
        got += interp.toPlain(interp.call(QStringLiteral("read"), {interp.fromJson(doc, &row)})).dump() + ' ';
    // This node sits in a list inside the first row and not among the rows just walked. It is read
    // after the last row and must give 10.
    const nlohmann::ordered_json &inner = (*doc)[0]["l"][0];
    got += interp.toPlain(interp.call(QStringLiteral("read"), {interp.fromJson(doc, &inner)})).dump();
    EXPECT_EQ(got, "1 2 5 3 4 10");
}

// Freed structs are reused: one made after a row of data was dropped starts empty.
TEST(PlainData, AStructMadeAfterARowWasFreedStartsEmpty)
{
    auto doc =
        std::make_shared<const nlohmann::ordered_json>(nlohmann::ordered_json::parse(R"({"a": {"b": 1}, "c": 2})"));
    Interpreter interp;
    interp.evaluate(QStringLiteral("/t.ht"),
                    QStringLiteral("fun read(k) => k.a.b + k.c;\nfun fresh() { var s = {}; s.d = 4; return s; }\n"));
    // Each round converts the document into a temporary value, reads 1 + 2 = 3 and drops it,
    // leaving freed structs behind for the calls that follow.
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(interp.toPlain(interp.call(QStringLiteral("read"), {interp.fromJson(doc)})).dump(), "3");
    // A struct made by the script and one made by the host are both checked; a leftover `a` or `c`
    // would show in the dumped text. The last line then reads a document node once more after that
    // reuse.
    EXPECT_EQ(interp.toPlain(interp.call(QStringLiteral("fresh"), {})).dump(), R"({"d":4})");
    EXPECT_EQ(interp.toPlain(interp.newStruct()).dump(), "{}");
    EXPECT_EQ(interp.toPlain(interp.fromJson(doc, &(*doc)["a"])).dump(), R"({"b":1})");
}

// Reads of a member of a member (`k.a.x`) take the number straight from a shared document
// while `k.a` was never read; whatever a script does, the result is the converted data's.
TEST(PlainData, MembersOfMembersReadLikeConvertedOnes)
{
    const char *const doc = R"({"a": {"n": null, "x": 1.5, "s": "text", "b": [1, 2], "in": {"deep": 7}}, "m": 2.5,
                                "e": {}})";
    struct Case
    {
        const char *body;
        const char *expected;
    };
    // In the error cases the column is that of the dot before the failing member. `fun main(k) `
    // takes 12 columns, so in `=> k.a.nope;` the `k` is at 16 and the second dot at 19. The
    // writing cases read a member before or after changing it, since a change must win over the
    // document's value from then on.
    const Case cases[] = {
        {"=> [k.a.x, k.a.s, k.a.n, k.a.in.deep, k.m, k.a.n?.x];", R"([1.5,"text",null,7,2.5,null])"},
        {"{ var first = k.a.x; k.a.x = 9; return [first, k.a.x]; }", "[1.5,9]"},
        {"{ var a = k.a; a.x = 3; return [k.a.x, a.x]; }", "[3,3]"},
        {"{ var x = k.a.x; k.a = {x: 'mine'}; return [x, k.a.x]; }", R"([1.5,"mine"])"},
        {"{ var x = k.a.x; return [x, k.a.length, k.a.keys]; }", R"([1.5,5,["n","x","s","b","in"]])"},
        {"{ k.a.b.add(3); k.a.in.deep = 8; return [k.a.b, k.a.in.deep]; }", "[[1,2,3],8]"},
        {"{ var b = k.a.b; b.add(3); var i = k.a.in; i.deep = 9; return [k.a.b, k.a.in.deep, k.a.keys]; }",
         R"([[1,2,3],9,["n","x","s","b","in"]])"},
        {"=> [k.a.length, k.a.isEmpty, k.e.isEmpty, k.m.isNaN];", "[5,false,true,false]"},
        {"=> k.a.nope;", "error: /t/main.ht:1:19: The struct has no member 'nope'"},
        {"=> k.nope.x;", "error: /t/main.ht:1:17: The struct has no member 'nope'"},
        {"=> k.a.n.x;", "error: /t/main.ht:1:21: Cannot read 'x' of null"},
        {"=> k.e.x;", "error: /t/main.ht:1:19: The struct has no member 'x'"},
    };
    auto shared = std::make_shared<const nlohmann::ordered_json>(nlohmann::ordered_json::parse(doc));
    for (const Case &c : cases) {
        // Each body runs once on the shared document and once on converted data with the same
        // expected text, so a difference between the two ways of reading fails one of the runs.
        for (bool lazy : {true, false}) {
            // A new interpreter for each run, so no `main` or changed struct carries over from the
            // run before.
            Interpreter interp(QStringLiteral("/t"));
            std::string got;
            try {
                interp.evaluate(QStringLiteral("/t/main.ht"),
                                QStringLiteral("fun main(k) ") + QString::fromLatin1(c.body) + u'\n');
                Value k = lazy ? interp.fromJson(shared) : interp.fromJson(nlohmann::ordered_json::parse(doc));
                got = interp.toPlain(interp.call(QStringLiteral("main"), {k})).dump();
            } catch (const Error &e) {
                got = "error: " + e.text().toStdString();
            }
            EXPECT_EQ(got, c.expected) << c.body << (lazy ? " (shared document)" : " (converted)");
        }
    }
}

} // namespace

namespace {

// The host's rule has to answer for `typeof` and for `is` alike. `{a: 1, b: 2}` has two members
// and becomes `Pair`; `{a: 1}` has one and keeps the built-in name.
TEST(TypeNames, TheHostsRuleNamesValuesFirst)
{
    Interpreter interp;
    interp.setTypeNameRule([](const Value &v) -> std::optional<QString> {
        // The kind is tested before the cast, so the members are read from a struct and from
        // nothing else.
        if (v.is(OKind::Struct) && v.as<StructObj>()->members.size() == 2)
            return QStringLiteral("Pair");
        // An empty answer leaves the naming to the interpreter, which gives "struct" and "int"
        // below.
        return std::nullopt;
    });
    interp.evaluate(
        QStringLiteral("/t.ht"),
        QStringLiteral("fun main() => [typeof {a: 1, b: 2}, typeof {a: 1}, {a: 1, b: 2} is Pair, typeof 1];"));
    EXPECT_EQ(interp.toPlain(interp.call(QStringLiteral("main"), {})).dump(), R"(["Pair","struct",true,"int"])");
}

} // namespace
