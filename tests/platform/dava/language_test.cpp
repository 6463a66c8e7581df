// Table-driven checks of the language: each row is a small program and what main() gives.

#include "tests/platform/dava/dava_test_util.h"

#include <gtest/gtest.h>

using quorvel::dava::test::ProgramCase;
using quorvel::dava::test::runMain;

namespace {

// Runs short programs in the scripting language and compares the text form of what main() gives
// with the text expected by the row. One parameterized test serves all the tables: each
// INSTANTIATE line feeds one table to it, and caseName turns the row's name into the last part of
// the test name. runMain hands failures back as text too, so a row that must fail expects "error:
// " followed by path, line, column and message. A new check needs just one more row in a table.
class Programs : public testing::TestWithParam<ProgramCase>
{};

// The body runs once per row. Results are compared as text, so their spelling carries the type: 6
// / 3 has to read 2.0 and not 2, and a text keeps its quotes, which tells "2" from 2.
TEST_P(Programs, GiveTheirResult)
{
    const ProgramCase &c = GetParam();
    // Streaming the source puts the whole program into the failure message, since the row's name
    // alone does not show what ran.
    EXPECT_EQ(runMain(c.source), c.expected) << c.source;
}

// GoogleTest accepts a parameter name only if it is not empty, is unique within its instantiation
// and consists of ASCII letters, digits and underscores. A row name with a space or a dash, or the
// same name twice in one table, therefore stops the test program instead of failing one test.
std::string caseName(const testing::TestParamInfo<ProgramCase> &info)
{
    return info.param.name;
}

const ProgramCase kExpressions[] = {
    {"IntegerArithmetic", "fun main() => [1 + 2 * 3, 7 ~/ 2, -7 ~/ 2, 7 % 3, -7 % 3, 2 - 5];", "[7,3,-3,1,2,-3]"},
    {"IntegerLiteralOnTheRight",
     "fun main() { var r = 2.5; var big = 9223372036854775807; var t = 'a'; return [r - 1, r * 2, r < 3, r >= 3, "
     "2.0 == 2, r != 2, null == 1, big + 1, 0 - big - 1 - 1, t == 1, '${t}${1 + 1}']; }",
     "[1.5,5.0,true,false,true,true,false,-9223372036854775808,9223372036854775807,false,\"a2\"]"},
    {"OperatorPrecedence",
     "fun main() { var n = null; return [10 - 4 - 3, 2 * 3 + 4 * 5, 20 ~/ 3 % 4, 1 + 2 < 4 == true, "
     "n ?? 1 + 2, false || true && false, 1 < 2 && 3 >= 3 || false, 2 + 3 is int, 7 - 2 * 3 - 1, "
     "n ?? false || true, 5 % 3 * 2, 8 / 2 / 2, 1 + 1 == 2 != false, -2 * -3 - -1]; }",
     "[3,26,2,true,3,false,true,true,0,true,4,2.0,true,7]"},
    {"OperandsKeepTheirOrder",
     "fun main() { var n = 5; var m = 1; return [n - (n = 2), n, (m = 4) + m, m * (m = 3), 1 < 2.5, 3 >= 3.0, "
     "2 * 1.5, 1 / 4, 7 - 0.5 > n]; }",
     "[3,2,8,12,true,true,3.0,0.25,true]"},
    {"ConditionsOfEveryKind",
     "fun main() { var a = 1; var b = 2.0; var s = 'x'; var out = []; if (a < b) out.add('lt'); "
     "while (a <= 2 && b > a) a++; out.add(a); out.add(a == 3 ? 'eq' : 'ne'); out.add(s == 'x' || s < 'a'); "
     "for (var i = 0; i < b; i++) out.add(i); return out; }",
     "[\"lt\",2,\"ne\",true,0,1]"},
    {"AComparisonOfTextAndNumberFails", "fun main() {\n  var s = 'a';\n  return s < 2 ? 1 : 0;\n}",
     "error: /t/main.ht:3:12: Cannot apply '<' to str and int"},
    {"DivisionIsReal", "fun main() => [6 / 3, 7 / 2, typeof (6 / 3)];", "[2.0,3.5,\"float\"]"},
    {"IntsAndRealsKeptApart", "fun main() => [typeof 1, typeof 1.0, typeof (1 + 1.0), 1 == 1.0];",
     "[\"int\",\"float\",\"float\",true]"},
    {"IntegerOverflowWraps", "fun main() => 9223372036854775807 + 1;", "-9223372036854775808"},
    {"Comparison", "fun main() => [1 < 2, 2 <= 2, 3 > 4, 'a' < 'b', 1 != 2, 'x' == 'x'];",
     "[true,true,false,true,true,true]"},
    {"LogicShortCircuits", "fun main() { var n = null; return [n != null && n.x > 1, n == null || n.x, !true]; }",
     "[false,true,false]"},
    {"IfNull", "fun main() { var a = null; var b = 0; return [a ?? 5, b ?? 5, a?.x, a?.x ?? 'none']; }",
     "[5,0,null,\"none\"]"},
    {"IfNullAssign", "fun main() { var a; a ?\?= 3; a ?\?= 4; return a; }", "3"},
    {"CompoundAssign",
     "fun main() { var a = 10; a += 5; a -= 3; a *= 2; a ~/= 5; a %= 3; var b = 1; b /= 4; return [a, b]; }",
     "[1,0.25]"},
    {"IncrementDecrement", "fun main() { var i = 5; var a = i++; var b = ++i; var c = i--; return [a, b, c, i]; }",
     "[5,7,7,6]"},
    {"Conditional", "fun main() { var x = 3; return x > 2 ? 'big' : x > 1 ? 'mid' : 'small'; }", "\"big\""},
    {"IsAndAs",
     "fun main() => [1 is int, 1 is num, 1.5 is int, 'a' is str, [] is List, {} is struct, null is null, 1 is! str, (2 "
     "as num) + 1];",
     "[true,true,false,true,true,true,true,true,3]"},
    {"AsFailsOnOtherType", "fun main() {\n  return 'x' as int;\n}", "error: /t/main.ht:2:14: Cannot use a str as int"},
    {"TypeOf",
     "fun main() => [typeof null, typeof true, typeof 'x', typeof [], typeof {}, typeof main, typeof Future.value(1)];",
     "[\"null\",\"bool\",\"str\",\"List\",\"struct\",\"function\",\"Future\"]"},
    {"Indexing",
     "fun main() { var l = [1, [2, 3]]; var s = {a: {b: 'c'}}; return [l[1][0], s['a']['b'], s.a.b, s['zz'], "
     "'abc'[1]]; }",
     "[2,\"c\",\"c\",null,\"b\"]"},
    {"IndexAssign",
     "fun main() { var l = [1, 2]; l[0] = 5; var s = {}; s['k'] = 1; s.j = 2; s['k'] += 1; return [l, s]; }",
     "[[5,2],{\"k\":2,\"j\":2}]"},
    {"ListConcatenation", "fun main() => [1] + [2, 3];", "[1,2,3]"},
};
// The first argument starts the full test name, as in
// Expressions/Programs.GiveTheirResult/IntegerArithmetic, so a filter can pick one table or one
// row. It has to differ between the instantiations of this suite.
INSTANTIATE_TEST_SUITE_P(Expressions, Programs, testing::ValuesIn(kExpressions), caseName);

// Locals are updated in place when they hold numbers, members and lists of the core library
// are answered without a look-up: each row checks such a short way against what the general
// one gives.
const ProgramCase kShortWays[] = {
    {"LocalUpdatesOfEveryType",
     "fun main() { var i = 1; i += 2; var r = 1.5; r += 1; var m = 2; m += 0.5; var t = 'a'; t += 'b'; var l = [1]; "
     "l += [2]; var d = 5; d -= 1.5; var big = 9223372036854775807; big += 1; var k = 1.5; k++; var j = 0; j--; "
     "var low = -9223372036854775807 - 1; low--; var n; n ?\?= 4; n -= 6; return [i, r, m, t, l, d, big, k, j, low, "
     "n, j++ + ++j]; }",
     "[3,2.5,2.5,\"ab\",[1,2],3.5,-9223372036854775808,2.5,-1,9223372036854775807,-2,0]"},
    {"LocalUpdateReadsTheOldValueFirst",
     "fun main() { var s = 1; fun bump() { s = 100; return 2; } s += bump(); var t = 10; t -= (t = 3); "
     "var u = 1; u += (u = 'x') == 'x' ? 1 : 0; return [s, t, u]; }",
     "[3,7,2]"},
    {"LocalUpdateOfNumberAndTextFails", "fun main() {\n  var n = 1;\n  n += 'a';\n  return n;\n}",
     "error: /t/main.ht:3:5: Cannot apply '+' to int and str"},
    {"StepOfNullFails", "fun main() {\n  var n;\n  n++;\n  return n;\n}",
     "error: /t/main.ht:3:4: Cannot apply '++' to null"},
    {"AddOnEveryReceiver",
     "fun main() { var xs = [0]; for (var x in xs) if (x < 3) xs.add(x + 1); var st = {add: (x) => x * 2}; "
     "var n = null; var r = xs.add(9); return [xs, st.add(4), n?.add(1), r]; }",
     "[[0,1,2,3,9],8,null,null]"},
    {"AddTakesOneItem", "fun main() {\n  var xs = [];\n  xs.add(1, 2);\n  return xs;\n}",
     "error: /t/main.ht:3:5: 'add' expects 1 arguments but got 2"},
    {"MembersOfTextsAndLists",
     "fun main() { var s = ''; var l = [1, 2]; var st = {isEmpty: 'mine', length: 7}; return [s.isEmpty, "
     "'ab'.isNotEmpty, 'abc'.length, l.length, l.isEmpty, [].isNotEmpty, st.isEmpty, st.length, l.first, l.last, "
     "[s, l].map((v) => v.length)]; }",
     "[true,true,3,2,false,false,\"mine\",7,1,2,[0,2]]"},
    {"SplitPiecesKeepTheirOwnText",
     "fun same(a, b) { if (a.length != b.length) return false; for (var i = 0; i < a.length; i++) if (a[i] != b[i]) "
     "return false; return true; }\n"
     "fun main() { var words = ['a', '\\u0161', '\\u0121', '', 'ab', 'ba', '\\u{1F600}', 'b\\u{1F600}']; "
     "var parts = []; for (var i = 0; i < 300; i++) parts.add(words[i % 8] + (i % 50 == 0 ? '$i' : '')); "
     "var many = []; for (var i = 0; i < 10000; i++) many.add(i % 3 == 0 ? 'w' : '$i'); "
     "var x = ''.padRight(70, 'x'); var long = [x, x + 'y', x]; "
     "return [same(parts.join(' ').split(' '), parts), same(parts.join(', ').split(', '), parts), "
     "same(many.join('.').split('.'), many), same(long.join(' ').split(' '), long), ' a  b '.split(' '), "
     "'a--b-'.split('--')]; }",
     "[true,true,true,true,[\"\",\"a\",\"\",\"b\",\"\"],[\"a\",\"b-\"]]"},
    {"IndexReadsOfLocals",
     "fun main() { var l = [1, 2]; var m = [3, 4]; var i = 1; var s = {k: 'v'}; var k = 'k'; var t = 'abc'; "
     "return [l[i], l[(l = m).length - 1], l[0], s[k], t[i], s['none'], [l][0][i]]; }",
     "[2,2,3,\"v\",\"b\",null,4]"},
    {"IndexOfALocalOutOfRangeFails", "fun main() {\n  var l = [1, 2];\n  var i = 2;\n  return l[i];\n}",
     "error: /t/main.ht:4:11: Index 2 is out of range for a list of length 2"},
    {"FirstOfAnEmptyListFails", "fun main() {\n  var l = [];\n  return l.first;\n}",
     "error: /t/main.ht:3:11: The list is empty: it has no first item"},
};
INSTANTIATE_TEST_SUITE_P(ShortWays, Programs, testing::ValuesIn(kShortWays), caseName);

// Two layers of escapes meet here: \\n in the C++ literal reaches the program as a backslash and
// an n, while \n is a real line break in its source. A dollar starts a part only before a name or
// a brace, so $5 and a lone $ stay as written. A line break right after the opening ''' is
// dropped. Searching "Hello World" for 'o' gives 4, and from position 5 it gives 7. A text is not
// joined to a number by +; interpolation does that.
const ProgramCase kTexts[] = {
    {"Interpolation", "fun main() { var n = 'Ann'; var k = {v: 3}; return 'Hi \\$n ${n.length} $n ${k.v * 2}'; }",
     "\"Hi $n 3 Ann 6\""},
    {"NestedInterpolation", "fun main() { var a = ['x', 'y']; return '${a.map((s) => '<$s>').join('')}!'; }",
     "\"<x><y>!\""},
    {"RawText", "fun main() => r'a\\n$b';", "\"a\\\\n$b\""},
    {"DollarsThatAreNoParts", "fun main() { var x = 2; return 'cost: $5, \\$x, $ ${x}$'; }", "\"cost: $5, $x, $ 2$\""},
    {"MultiLineText", "fun main() => '''\nline 1\nline 2''';", "\"line 1\\nline 2\""},
    {"Escapes", "fun main() => 'a\\tb\\u0041\\u{1F600}\\\\';", "\"a\\tbA😀\\\\\""},
    {"AdjacentTextsJoin", "fun main() => 'ab' 'cd';", "\"abcd\""},
    {"TextMembers",
     "fun main() { var s = '  Hello World  '; var t = s.trim(); return [t.length, t.substring(6), t.substring(0, 5), "
     "t.indexOf('o'), t.indexOf('o', 5), t.contains('World'), t.startsWith('He'), t.endsWith('d'), t.toLowerCase(), "
     "t.toUpperCase(), t.split(' '), t.replaceAll('l', 'L'), '7'.padLeft(3, '0'), 'x'.padRight(3, '.'), t.isEmpty, "
     "''.isEmpty]; }",
     "[11,\"World\",\"Hello\",4,7,true,true,true,\"hello world\",\"HELLO WORLD\",[\"Hello\",\"World\"],\"HeLLo "
     "WorLd\",\"007\",\"x..\",false,true]"},
    {"SplitIntoCharacters", "fun main() => 'abc'.split('');", "[\"a\",\"b\",\"c\"]"},
    {"SubstringOutOfRange", "fun main() {\n  return 'abc'.substring(5);\n}",
     "error: /t/main.ht:2:15: The start 5 is out of range for a text of length 3"},
    {"TextsDoNotAddNumbers", "fun main() => 'a' + 1;", "error: /t/main.ht:1:19: Cannot apply '+' to str and int"},
};
// Error columns point at the operator or the dot, not at the start of the expression: in "  return
// 'abc'.substring(5);" the dot is character 15, hence 2:15. Changing the spaces or line breaks of
// such a program shifts the expected position.
INSTANTIATE_TEST_SUITE_P(Texts, Programs, testing::ValuesIn(kTexts), caseName);

// BreakContinue adds 1 + 3 + 5 + 7 = 16: even numbers skip the rest of the round, so 8 never
// reaches the test for i > 7 and the loop ends at 9. A do loop runs its body before the first
// test, which takes j from 10 to 11. Several values may share one arm of when, and else takes what
// is left, as f(9) does. Any value can be thrown and arrives unchanged in catch, while a failure
// of the interpreter arrives as a value with message and line.
const ProgramCase kStatements[] = {
    {"IfElse",
     "fun main() { var r = []; for (var i = 0; i < 3; i++) { if (i == 0) r.add('zero'); else if (i == 1) { "
     "r.add('one'); } else r.add('many'); } return r; }",
     "[\"zero\",\"one\",\"many\"]"},
    {"WhileAndDoWhile",
     "fun main() { var i = 0; while (i < 5) i++; var j = 10; do { j++; } while (j < 5); return [i, j]; }", "[5,11]"},
    {"BreakContinue",
     "fun main() { var s = 0; for (var i = 0; i < 10; i++) { if (i % 2 == 0) continue; if (i > 7) break; s += i; } "
     "return s; }",
     "16"},
    {"ForIn",
     "fun main() { var s = 0; for (var x in [1, 2, 3]) s += x; var keys = []; for (final k in {a: 1, b: 2}.keys) "
     "keys.add(k); return [s, keys]; }",
     "[6,[\"a\",\"b\"]]"},
    {"ForInOverStructIsRefused", "fun main() {\n  for (var x in {a: 1}) {}\n}",
     "error: /t/main.ht:2:17: A struct is not a list: loop over its keys, values or entries"},
    {"WhenWithSubject",
     "fun f(x) {\n  when (x) {\n    1, 2 -> return 'low'\n    'z' -> { return 'zed'; }\n    else -> return 'other'\n  "
     "}\n}\nfun main() => [f(1), f(2), f('z'), f(9)];",
     "[\"low\",\"low\",\"zed\",\"other\"]"},
    {"WhenWithoutSubject",
     "fun f(x) { var r; when { x < 0 -> r = 'neg'; x == 0 -> r = 'zero'; else -> r = 'pos'; } return r; }\nfun main() "
     "=> [f(-1), f(0), f(5)];",
     "[\"neg\",\"zero\",\"pos\"]"},
    {"TryCatchFinally",
     "fun main() { var log = []; try { log.add('try'); throw {code: 7}; } catch (e) { log.add(e.code); } finally { "
     "log.add('finally'); } return log; }",
     "[\"try\",7,\"finally\"]"},
    {"CatchInterpreterError", "fun main() { try { var x = null; x.y; } catch (e) { return [e.message, e.line]; } }",
     "[\"Cannot read 'y' of null\",1]"},
    {"FinallyRunsOnReturn",
     "var log = [];\nfun f() { try { return 1; } finally { log.add('f'); } }\nfun main() => [f(), log];",
     "[1,[\"f\"]]"},
    {"RethrowKeepsValue",
     "fun main() { try { try { throw 'inner'; } catch (e) { throw e + '!'; } } catch (e) { return e; } }",
     "\"inner!\""},
    {"AssertFails", "fun main() {\n  assert(1 > 2, 'math');\n}", "error: /t/main.ht:2:3: Assertion failed: math"},
    {"AssertPasses", "fun main() { assert(1 < 2); return 'ok'; }", "\"ok\""},
    {"ThrowTextIsNotAnInterpreterError", "fun main() {\n  throw 'bad thing';\n}", "error: /t/main.ht:2:3: bad thing"},
    {"SemicolonsOptionalAtLineEnd", "fun main() {\n  var a = 1\n  var b = 2\n  return a + b\n}", "3"},
};
// FinallyRunsOnReturn relies on the finally block running although the try block has already
// returned: f() still gives 1, and the log holds "f". A thrown text that nobody catches is
// reported at the throw itself, with the text as its message.
INSTANTIATE_TEST_SUITE_P(Statements, Programs, testing::ValuesIn(kStatements), caseName);

// Optional parameters without a default are null: f(1) gives [1,null,3] for (a, [b, c = 3]). Each
// call of counter() makes its own n, so three calls of c give 3 while the first call of d gives 1.
// In the row with many arguments, insert(1, 5) turns [9, 8, 7] into [9, 5, 8, 7], so the sixth
// argument of the second call is [4], and g falls back to 0. An unknown name is reported where it
// stands, but a call of null at its opening bracket: columns 10 and 11.
const ProgramCase kFunctions[] = {
    {"ManyArgumentsOnTheGeneralPath",
     "fun f(a, b, c, d, e, h, {g = 0}) => [a, b, c, d, e, h, g];\n"
     "fun main() { final l = [9, 8, 7]; l.insert(1, 5); return [f(1, 2, 3, 4, 5, 6, g: 7), f('a', 'b', 'c', 'd', 'e', "
     "[l.length]), l, Math.max(3, 4), [1, 2, 3].fold(0, (x, y) => x + y)]; }",
     "[[1,2,3,4,5,6,7],[\"a\",\"b\",\"c\",\"d\",\"e\",[4],0],[9,5,8,7],4,6]"},
    {"Recursion", "fun fib(n) => n < 2 ? n : fib(n - 1) + fib(n - 2);\nfun main() => fib(15);", "610"},
    {"OptionalPositional", "fun f(a, [b, c = 3]) => [a, b, c];\nfun main() => [f(1), f(1, 2), f(1, 2, 4)];",
     "[[1,null,3],[1,2,3],[1,2,4]]"},
    {"NamedWithDefaults", "fun f(a, {b = 10, c}) => [a, b, c];\nfun main() => [f(1), f(1, c: 5), f(1, b: 2, c: 3)];",
     "[[1,10,null],[1,10,5],[1,2,3]]"},
    {"UnknownNamedArgument", "fun f({b}) => b;\nfun main() {\n  return f(z: 1);\n}",
     "error: /t/main.ht:3:11: 'f' has no parameter named 'z'"},
    {"TooFewArguments", "fun f(a, b) => a;\nfun main() {\n  return f(1);\n}",
     "error: /t/main.ht:3:11: 'f' expects 2 arguments but got 1"},
    {"Closures",
     "fun counter() { var n = 0; return () => ++n; }\nfun main() { var c = counter(); c(); c(); var d = counter(); "
     "return [c(), d()]; }",
     "[3,1]"},
    {"AnonymousAndArrow",
     "fun main() { var add = fun (a, b) { return a + b; }; var sq = (x) => x * x; var inc = x => x + 1; return [add(2, "
     "3), sq(4), inc(1)]; }",
     "[5,16,2]"},
    {"LocalFunctionRecursion", "fun main() { fun fact(n) => n <= 1 ? 1 : n * fact(n - 1); return fact(10); }",
     "3628800"},
    {"FunctionsVisibleBeforeDeclaration", "fun main() => later();\nfun later() => 'ok';", "\"ok\""},
    {"FinalCannotBeAssigned", "fun main() {\n  final a = 1;\n  a = 2;\n}",
     "error: /t/main.ht:3:5: 'a' is final and cannot be assigned"},
    {"FinalGlobalCannotBeAssigned", "final g = 1;\nfun main() {\n  g = 2;\n}",
     "error: /t/main.ht:3:5: 'g' is final and cannot be assigned"},
    {"GlobalState", "var count = 0;\nfun bump() { count++; }\nfun main() { bump(); bump(); return count; }", "2"},
    {"MissingFunction", "fun main() {\n  return nothing(1);\n}", "error: /t/main.ht:2:10: 'nothing' is not defined"},
    {"CallingNull", "fun main() {\n  var f;\n  return f();\n}", "error: /t/main.ht:3:11: Cannot call null"},
    // The callee is the global's value before the arguments run, whatever they assign.
    {"GlobalCalleeKeptWhileItsArgumentsRun",
     "var f = (x) => 'old ${x}';\nvar g = (x, {tag}) => 'g ${x} ${tag}';\n"
     "fun main() => [f(f = (x) => 'new'), f(1), g(g = null, tag: 't'), g];",
     "[\"old function\",\"new\",\"g null t\",null]"},
    {"UndefinedGlobalCalledInAnArgument", "var later;\nfun main() {\n  return [1, later(2)];\n}",
     "error: /t/main.ht:3:19: Cannot call null"},
};
// The rows about global callees fix the order of a call. In f(f = (x) => 'new') the old function
// runs and receives the new one, whose text form is "function", so the result is "old function".
// Only the next call, f(1), reaches the new function and gives "new".
INSTANTIATE_TEST_SUITE_P(Functions, Programs, testing::ValuesIn(kFunctions), caseName);

// The constructor counts in Box.made: Box(3) and the Box(1) made by unit() give 2. Setting width
// to 4 writes w, so area is 4 * 3 = 12 and double is 24. C has no constructor and uses that of B,
// which adds "!" before passing the name on, hence "B>A:x!". Struct keys keep the order in which
// they were added: after removing a and adding c they are b, c. A missing member read with a dot
// is an error, unlike a missing key read by index.
const ProgramCase kTypes[] = {
    {"ClassFieldsMethodsAccessors",
     "class Box {\n  var w = 1;\n  var h;\n  static var made = 0;\n  construct(this.h) { made++; }\n  fun area() => w "
     "* h;\n  get double => area() * 2;\n  set width(v) { w = v; }\n  static fun unit() => Box(1);\n}\n"
     "fun main() { var b = Box(3); b.width = 4; var u = Box.unit(); return [b.area(), b.double, Box.made, u.area(), b "
     "is Box]; }",
     "[12,24,2,1,true]"},
    {"Inheritance",
     "class A { var name; construct(n) { name = n; } fun hello() => 'A:' + name; fun who() => 'a'; }\n"
     "class B extends A { construct(n) { super(n + '!'); } fun hello() => 'B>' + super.hello(); }\n"
     "class C extends B {}\n"
     "fun main() { var c = C('x'); return [c.hello(), c.who(), c is A, c is B, A('y') is B]; }",
     "[\"B>A:x!\",\"a\",true,true,false]"},
    {"ThisInClosures",
     "class K { var n = 0; fun make() => () => this.n++; }\nfun main() { var k = K(); var f = k.make(); f(); f(); "
     "return k.n; }",
     "2"},
    {"BoundMethodKeepsReceiver",
     "class K { var v = 7; fun get7() => v; }\nfun main() { var f = K().get7; return f(); }", "7"},
    {"UnknownMemberOfInstance", "class K {}\nfun main() {\n  return K().nope;\n}",
     "error: /t/main.ht:3:13: K has no member 'nope'"},
    {"FinalFieldSetOnlyWhileConstructing",
     "class P { final id; construct(x) { id = x * 2; } fun change() { id = 0; } }\nfun main() {\n  var p = P(2);\n  "
     "var before = p.id;\n  p.change();\n}",
     "error: /t/main.ht:1:68: 'id' of P is final and cannot be assigned"},
    {"UnknownFieldAssignment", "class K {}\nfun main() {\n  K().nope = 1;\n}",
     "error: /t/main.ht:3:12: K has no field 'nope'"},
    {"StructLiteralsNested",
     "fun main() { var s = { name: 'x', market: { code: 'us' }, 'odd-key': 1 }; return [s.name, s.market.code, "
     "s['odd-key'], s]; }",
     "[\"x\",\"us\",1,{\"name\":\"x\",\"market\":{\"code\":\"us\"},\"odd-key\":1}]"},
    {"StructMembers",
     "fun main() { var s = {a: 1, b: 2}; s.remove('a'); s.c = 3; return [s.keys, s.values, s.length, "
     "s.containsKey('b'), s.containsKey('a'), s.entries.map((e) => '${e.key}=${e.value}').join('&'), typeof "
     "s.entries[0]]; }",
     "[[\"b\",\"c\"],[2,3],2,true,false,\"b=2&c=3\",\"MapEntry\"]"},
    {"StructMethodsSeeThis", "fun main() { var s = { n: 2, fun twice() => this.n * 2 }; return s.twice(); }", "4"},
    {"DeclaredStruct",
     "struct settings { limit: 10, fun over(x) => x > this.limit }\nfun main() => [settings.limit, settings.over(11)];",
     "[10,true]"},
    {"MissingStructMember", "fun main() {\n  var s = {a: 1};\n  return s.b;\n}",
     "error: /t/main.ht:3:11: The struct has no member 'b'"},
    {"Enums",
     "enum Size { small, large }\nfun main() => [Size.large.name, Size.large.index, Size.values.length, Size.small == "
     "Size.small, Size.small is Size, '${Size.small}'];",
     "[\"large\",1,2,true,true,\"Size.small\"]"},
    {"StructsMadeAfterOthersWereFreedStartEmpty",
     "fun main() { for (var i = 0; i < 3; i++) { var s = {a: i, b: [i]}; s.c = 3; } var t = {}; return [t.length, "
     "t.keys, {x: 1}.keys, t]; }",
     "[0,[],[\"x\"],{}]"},
    {"FunctionsBecomeNullInPlainData", "fun main() => { f: () => 1, n: 1 };", "{\"f\":null,\"n\":1}"},
};
INSTANTIATE_TEST_SUITE_P(Types, Programs, testing::ValuesIn(kTypes), caseName);

const ProgramCase kCoreLibrary[] = {
    {"Numbers",
     "fun main() => [int.parse('42'), float.parse('1.5'), num.parse('7'), num.parse('7.5'), int.tryParse('x'), "
     "2.5.round(), 2.4.floor(), 2.1.ceil(), (-3).abs(), 3.14159.toStringAsFixed(3), 5.clamp(1, 3), 1.5.toInt()];",
     "[42,1.5,7,7.5,null,3,2,3,3,\"3.142\",3,1]"},
    {"NumberParseFails", "fun main() {\n  return int.parse('4x');\n}", "error: /t/main.ht:2:13: Not a number: “4x”"},
    {"MathFunctions",
     "fun main() => [Math.log(Math.e), Math.log10(1000), Math.pow(2, 10), Math.pow(2, 0.5) > 1.41, Math.sqrt(16), "
     "Math.exp(0), Math.abs(-2.5), Math.min(3, 1), Math.max(3, 1.5)];",
     "[1.0,3.0,1024,true,4.0,1.0,2.5,1,3]"},
    {"MathOfOneNumber",
     "fun main() => [Math.log(8), Math.sqrt(2), Math.sin(0), Math.atan(0), Math.floor(2.5), Math.round(2.5), "
     "Math.abs(-3), Math.log(Math.e) + Math.exp(1), Math.ln10, Math?.log(1)];",
     "[2.0794415416798357,1.4142135623730951,0.0,0.0,2,3,3,3.718281828459045,2.302585092994046,0.0]"},
    {"MathOfAText", "fun main() {\n  return Math.log('x');\n}",
     "error: /t/main.ht:2:14: The number must be a number, not str"},
    {"MathWithoutItsArgument", "fun main() => Math.log();",
     "error: /t/main.ht:1:19: 'log' expects 1 arguments but got 0"},
    {"MathWithTooManyArguments", "fun main() => Math.sqrt(1, 2);",
     "error: /t/main.ht:1:19: 'sqrt' expects 1 arguments but got 2"},
    {"MathWithANamedArgument", "fun main() => Math.log(x: 1);",
     "error: /t/main.ht:1:19: 'log' expects 1 arguments but got 0"},
    {"MathHasNoSuchFunction", "fun main() => Math.nope(1);", "error: /t/main.ht:1:19: A type has no method 'nope'"},
    {"MathShadowedByALocal",
     "fun f(Math) => Math.log(1);\nfun main() { var Math = {log: (x) => 'mine'}; return [Math.log(1), f({log: (x) => x "
     "+ 1})]; }",
     "[\"mine\",2]"},
    {"MathRedeclared", "var Math = 3;\nfun main() => Math.log(1);",
     "error: /t/main.ht:2:19: A int has no method 'log'"},
    {"Lists",
     "fun main() { var l = [3, 1, 2]; l.add(5); l.addAll([0]); l.insert(1, 9); var r = l.removeAt(0); l.sort(); return "
     "[r, l, l.indexOf(5), l.contains(9), l.first, l.last, l.isEmpty, l.sublist(1, 3), l.join('-'), l.length]; }",
     "[3,[0,1,2,5,9],3,true,0,9,false,[1,2],\"0-1-2-5-9\",5]"},
    {"ListFunctions",
     "fun main() { var l = [1, 2, 3, 4]; return [l.map((x) => x * x), l.where((x) => x % 2 == 0), l.any((x) => x > 3), "
     "l.every((x) => x > 0), l.fold(0, (a, x) => a + x), l.reduce((a, b) => a * b), l.reversed]; }",
     "[[1,4,9,16],[2,4],true,true,10,24,[4,3,2,1]]"},
    {"SortWithComparer", "fun main() { var l = ['bb', 'a', 'ccc']; l.sort((a, b) => b.length - a.length); return l; }",
     "[\"ccc\",\"bb\",\"a\"]"},
    {"FirstOfEmptyList", "fun main() {\n  return [].first;\n}",
     "error: /t/main.ht:2:12: The list is empty: it has no first item"},
    {"ListIndexOutOfRange", "fun main() {\n  var l = [1];\n  return l[3];\n}",
     "error: /t/main.ht:3:11: Index 3 is out of range for a list of length 1"},
    {"ListGenerateAndFilled", "fun main() => [List.filled(3, 0), List.generate(3, (i) => i * 2)];",
     "[[0,0,0],[0,2,4]]"},
    {"AsyncGoesBeforeFun", "async fun twice(x) => x * 2;\nfun main() async { }",
     "error: /t/main.ht:2:12: Expected the body of the function but found 'async'"},
    {"AsyncFunctions",
     "async fun twice(x) => x * 2;\nasync fun main() { var a = await twice(2); var all = await Future.wait([twice(3), "
     "Future.value(1), 5]); var t = await twice(5).then((v) => v + 1); return [a, all, t]; }",
     "[4,[6,1,5],11]"},
    {"AsyncFailureIsThrownAtAwait",
     "async fun bad() { throw {message: 'no'}; }\nasync fun main() { try { await bad(); } catch (e) { return "
     "e.message; } }",
     "\"no\""},
};
// Async rows expect the value that main() finally gives, not its future. Future.wait keeps the
// order of its list and lets plain values through, so twice(3), Future.value(1) and 5 become
// [6,1,5]. A throw inside an async function surfaces at the await, where an ordinary try can catch
// it.
INSTANTIATE_TEST_SUITE_P(CoreLibrary, Programs, testing::ValuesIn(kCoreLibrary), caseName);

} // namespace
