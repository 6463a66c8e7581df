// The Dava interpreter beside Lua 5.4 and Python 3 on the same programs, all warm in this
// process and timed by the same clock: recursive fib(27), building and summing a list of
// 1,000,000 numbers, splitting 1 MiB of words and counting them in a map, a keyword formula
// over 20,000 input rows (for Dava including the step from JSON rows to script structs;
// Lua's rows are tables and Python's dicts made beforehand; each side's two functions are
// found once and called per row from here), and compiling a 1 MiB module script (Dava and
// Lua in a fresh interpreter). Lua and Python run through their C APIs, the programs
// written plainly as functions. One more pair runs whole processes: dava_run against
// lua5.4 on fib(27), start-up included.

// Python's header first: it uses the name Qt keeps for its slots.
#define PY_SSIZE_T_CLEAN
#pragma push_macro("slots")
#undef slots
#include <Python.h>
#pragma pop_macro("slots")

#include "bench/bench_reporter.h"
#include "platform/dava/interpreter.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <lua.hpp>

#include <nlohmann/json.hpp>

#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>

using namespace quorvel::dava;

namespace {

// Points at a local of main, which sets it before writeFile is first called. The globals below are
// filled once in main before the benchmarks run, so making the inputs is not in the measured
// times.
QTemporaryDir *g_dir = nullptr;
std::string g_words;
nlohmann::json g_rows;
std::string g_module;
std::string g_luaModule;

// Nothing here depends on the clock or a random device, so two runs count the same text and their
// times can be compared.
std::string makeWords()
{
    // a fixed vocabulary, words picked by a small LCG, 1 MiB in all
    std::vector<std::string> vocab;
    for (int k = 0; k < 2000; ++k) {
        std::string w;
        // Unsigned arithmetic wraps at 32 bits, which spreads neighbouring k far apart. For k = 1,
        // v is 2654435761 and v % 7 is 5, so the word has 8 letters; k = 0 gives v = 0 and the
        // word "aaa".
        unsigned v = unsigned(k) * 2654435761u;
        int len = 3 + int(v % 7);
        for (int c = 0; c < len; ++c) {
            // Three fresh bits move in per letter. The longest word has 9 letters, so the largest
            // shift is 24 and stays below the width of v.
            w += char('a' + (v >> (c * 3)) % 26);
        }
        vocab.push_back(w);
    }
    std::string out;
    unsigned seed = 12345;
    while (out.size() < (1u << 20)) {
        seed = seed * 1103515245u + 12345u;
        // The low bits of a generator that wraps at a power of two repeat after short periods, so
        // the lowest 8 are dropped before the word is chosen.
        out += vocab[(seed >> 8) % vocab.size()];
        out += ' ';
    }
    // The loop overshoots by at most one word and its space. Cutting to exactly 1,048,576 bytes
    // may leave a shortened last word, but the three languages count the same text. It is plain
    // ASCII, so bytes and characters agree.
    out.resize(1u << 20);
    return out;
}

// Every tenth row (k % 10 == 0) stands for a phrase without readings: its volume, difficulty and
// traces are null, so both formulas give null for it and the null branches are timed too. The
// other moduli vary the nulls in volumes, hints and rank. The formulas read a handful of these
// members; the rest give the row its size.
nlohmann::json makeRows()
{
    nlohmann::json rows = nlohmann::json::array();
    for (int k = 0; k < 20000; ++k) {
        bool searched = k % 10 != 0;
        // Nulls are stored as members, not left out. Python's programs index with
        // k['ours']['volume'], which would raise KeyError on a missing key.
        nlohmann::json volumeTrace = nullptr;
        if (searched) {
            volumeTrace = nlohmann::json::object();
            for (const char *key : {"looked", "targeting", "wholeApps", "apartApps"})
                volumeTrace[key] = k % 17;
            for (const char *key : {"wholeMass", "leadMass", "wholeSpread", "leadCounted", "apartMass", "apartSpread",
                                    "apartPoints", "fullMass", "curve", "fullSpread", "unit"})
                volumeTrace[key] = 1.5 + k % 13;
            volumeTrace["leadIsBrand"] = k % 3 == 0;
        }
        // A brace list becomes a JSON object when each of its elements is a pair that starts with
        // a string, and an array otherwise. An entry added here without that shape would silently
        // turn the whole object into an array.
        nlohmann::json ours = {{"volume", searched ? nlohmann::json(10.0 + k % 80) : nlohmann::json()},
                               {"difficulty", searched ? nlohmann::json(5.0 + k % 90) : nlohmann::json()},
                               {"volumeWithoutOwn", nullptr},
                               {"targetingApps", k % 40},
                               {"topMedian", searched ? nlohmann::json(100.0 + k) : nlohmann::json()},
                               {"volumeTrace", volumeTrace},
                               {"difficultyTrace",
                                searched ? nlohmann::json{{"apps", 10},
                                                          {"median", 100.0 + k},
                                                          {"marketScale", 1.0},
                                                          {"zeroAt", 10.0},
                                                          {"fullAt", 100000.0}}
                                         : nlohmann::json()}};
        rows.push_back({{"ours", ours},
                        {"volumes", {{"astro", k % 4 == 0 ? nlohmann::json() : nlohmann::json(k % 100)}}},
                        {"difficulties", {{"astro", k % 5 == 0 ? nlohmann::json() : nlohmann::json(k % 100)}}},
                        {"hints", k % 3 == 0 ? nlohmann::json() : nlohmann::json(k % 2)},
                        {"rank", k % 7 == 0 ? nlohmann::json(k % 50 + 1) : nlohmann::json()},
                        {"listing", "whole"},
                        {"spot", "name"},
                        {"titleShare", searched ? nlohmann::json((k % 11) / 10.0) : nlohmann::json()},
                        {"answerSize", k % 200},
                        {"marketScale", 1.0},
                        {"phrase", "photo editor " + std::to_string(k)},
                        {"words", 3},
                        {"market", "us"},
                        {"store", "appStore"},
                        {"day", searched ? nlohmann::json("2026-12-01") : nlohmann::json()}});
    }
    return rows;
}

// The size is tested before a function is added, so the text ends with a whole function, slightly
// above 1 MiB. The number in the name keeps the functions apart: k = 5 writes card5 with "index: 5
// + 1". The Lua and Python modules stop at the same text size, not at the same number of
// functions.
std::string makeModule()
{
    std::string out = "// a generated module of 1 MiB\n";
    for (int k = 0; out.size() < (1u << 20); ++k) {
        std::string n = std::to_string(k);
        out += "fun card" + n +
            "(r) {\n"
            "  final rating = r['averageUserRating'];\n"
            "  if (rating == null && r.trackName == null) return null;\n"
            "  var genres = [];\n"
            "  for (var g in r['genres'] ?? []) { if (g != 'Games') genres.add(g); }\n"
            "  return {id: '${r.trackId}', name: r.trackName.trim(), rating: rating == null ? null : (rating * "
            "10).round() / 10,\n"
            "          genres: genres, index: " +
            n +
            " + 1};\n"
            "}\n\n";
    }
    return out;
}

// ---- the programs ----

const char *kDavaFib = "fun fib(n) => n < 2 ? n : fib(n - 1) + fib(n - 2);\nfun main() => fib(27);\n";
// The sum is 499,999,500,000, which does not fit in 32 bits.
const char *kDavaList = "fun main() {\n  var xs = [];\n  for (var i = 0; i < 1000000; i++) xs.add(i);\n"
                        "  var s = 0;\n  for (var x in xs) s += x;\n  return s;\n}\n";
// Splitting at single spaces can give empty pieces, such as the one after a closing space; they
// are skipped so that the count matches Lua's, whose pattern finds non-empty runs.
const char *kDavaWords =
    "fun count(text) {\n  var counts = {};\n  for (var w in text.split(' ')) {\n    if (w.isEmpty) continue;\n"
    "    counts[w] = (counts[w] ?? 0) + 1;\n  }\n  return counts.length;\n}\n";
// Row k = 1 has volume 11, astro 1, hints 1 and titleShare 0.1: base is (22 + 1) / 3 = 7.67, and
// 10 + 2 on top give 19.67. Row k = 4 has no astro, so base stays 14 and titleShare 0.4 makes it
// 22. For difficulty, k = 1 has median 101 between 10 and 100000, about 100 * (2.004 - 1) / (5 -
// 1) = 25.1. The Lua and Python versions must keep the same arithmetic.
const char *kDavaFormula = R"(fun volume(k) {
  final own = k.ours.volume;
  if (own == null) return null;
  final astro = k.volumes.astro;
  final base = astro == null ? own : (own * 2 + astro) / 3;
  return clamp(base + 10 * (k.hints ?? 0) + 20 * (k.titleShare ?? 0), 0, 100);
}
fun difficulty(k) {
  final t = k.ours.difficultyTrace;
  if (t == null) return k.ours.difficulty;
  return clamp(100 * (log10(t.median) - log10(t.zeroAt)) / (log10(t.fullAt) - log10(t.zeroAt)), 0, 100);
}
fun log10(x) => Math.log(x) / Math.ln10;
fun clamp(x, low, high) => x < low ? low : x > high ? high : x;
)";

// The entry points are globals because LuaState finds them by name; the helpers are locals and
// must stand above their users, or the name would be read as a global and be nil. count keeps n by
// hand, as Lua's # does not count string keys. In volume, "astro == nil and own or ..." works
// because own is a number there, and numbers, 0 included, are true in Lua.
const char *kLuaPrograms = R"LUA(
local function fib(n) if n < 2 then return n end return fib(n - 1) + fib(n - 2) end
function fibMain() return fib(27) end

function listMain()
  local xs = {}
  for i = 0, 999999 do xs[#xs + 1] = i end
  local s = 0
  for _, x in ipairs(xs) do s = s + x end
  return s
end

function count(text)
  local counts, n = {}, 0
  for w in text:gmatch("[^ ]+") do
    local c = counts[w]
    if c then counts[w] = c + 1 else counts[w] = 1; n = n + 1 end
  end
  return n
end

local function log10(x) return math.log(x) / math.log(10) end
local function clamp(x, low, high) if x < low then return low elseif x > high then return high else return x end end
function volume(k)
  local own = k.ours.volume
  if own == nil then return nil end
  local astro = k.volumes.astro
  local base = astro == nil and own or (own * 2 + astro) / 3
  return clamp(base + 10 * (k.hints or 0) + 20 * (k.titleShare or 0), 0, 100)
end
function difficulty(k)
  local t = k.ours.difficultyTrace
  if t == nil then return k.ours.difficulty end
  return clamp(100 * (log10(t.median) - log10(t.zeroAt)) / (log10(t.fullAt) - log10(t.zeroAt)), 0, 100)
end
)LUA";

// Prints the result because processBench compares the process's output with the expected number.
const char *kLuaFibProcess = "local function fib(n) if n < 2 then return n end return fib(n - 1) + fib(n - 2) end\n"
                             "print(fib(27))\n";

// Mirrors makeModule in Lua. The module is loaded but its functions are not called. Where Dava
// rounds with round(), this uses math.floor(x * 10 + 0.5) / 10: 4.26 becomes floor(43.1) / 10 =
// 4.3.
std::string luaModule()
{
    std::string out = "-- a generated module of 1 MiB\n";
    for (int k = 0; out.size() < (1u << 20); ++k) {
        std::string n = std::to_string(k);
        out += "function card" + n +
            "(r)\n"
            "  local rating = r.averageUserRating\n"
            "  if rating == nil and r.trackName == nil then return nil end\n"
            "  local genres = {}\n"
            "  for _, g in ipairs(r.genres or {}) do if g ~= 'Games' then genres[#genres + 1] = g end end\n"
            "  return {id = tostring(r.trackId), name = r.trackName:match('^%s*(.-)%s*$'), rating = rating and "
            "math.floor(rating * 10 + 0.5) / 10,\n"
            "          genres = genres, index = " +
            n +
            " + 1}\n"
            "end\n\n";
    }
    return out;
}

// ---- Lua through its C API ----

struct LuaState
{
    // Opened by the member initializer, so L is set before the constructor body uses it. The
    // struct owns the state and must not be copied: both copies would close the same one.
    lua_State *L = luaL_newstate();
    LuaState()
    {
        luaL_openlibs(L);
        // Loading only compiles the chunk; running it with lua_pcall is what defines the global
        // functions. When the load fails the second call is not made, so in either case the error
        // message is on top of the stack for the line below.
        if (luaL_loadbuffer(L, kLuaPrograms, std::strlen(kLuaPrograms), "programs") != LUA_OK ||
            lua_pcall(L, 0, 0, 0) != LUA_OK)
            std::fprintf(stderr, "the Lua programs do not load: %s\n", lua_tostring(L, -1));
    }
    ~LuaState() { lua_close(L); }
    // The global function kept in the registry, for calls that need not look it up.
    int reference(const char *name)
    {
        lua_getglobal(L, name);
        // luaL_ref pops the function and returns its integer key in the registry. The key is not
        // released one by one; lua_close frees it with the state.
        return luaL_ref(L, LUA_REGISTRYINDEX);
    }
    // Calls a global function with the values pushed by `push`; gives its number result.
    template <class Push>
    double call(const char *name, int nargs, Push push)
    {
        // lua_pcall expects the function below its arguments, so it goes on the stack before push
        // runs. push must leave exactly nargs values.
        lua_getglobal(L, name);
        return callPushed(name, nargs, push);
    }
    // The same with the function of a reference.
    template <class Push>
    double call(int function, int nargs, Push push)
    {
        lua_rawgeti(L, LUA_REGISTRYINDEX, function);
        return callPushed("a kept function", nargs, push);
    }

private:
    // Leaves the stack as high as it was before the function was pushed. lua_pcall removes the
    // function and its arguments and leaves one result or one error message, and both paths pop
    // that. luaFormula makes 40,000 such calls in one iteration with its rows lying below, so a
    // value left behind would pile up.
    template <class Push>
    double callPushed(const char *name, int nargs, Push push)
    {
        push();
        if (lua_pcall(L, nargs, 1, 0) != LUA_OK) {
            std::fprintf(stderr, "%s failed: %s\n", name, lua_tostring(L, -1));
            lua_pop(L, 1);
            return -1;
        }
        // A nil result counts as 0, as None does in pythonNumber and a null in davaFormula, so
        // rows without readings add nothing to the sum on any side.
        double r = lua_isnumber(L, -1) ? lua_tonumber(L, -1) : 0;
        lua_pop(L, 1);
        return r;
    }
};

// The JSON rows as Lua tables (a null member is left out, as Lua has no null).
void pushLua(lua_State *L, const nlohmann::json &j)
{
    // Each path leaves exactly one value on the stack, and the recursion rests on that: after a
    // child is pushed it lies at -1 and its table at -2, where lua_setfield and lua_rawseti expect
    // it before they pop the child.
    switch (j.type()) {
    case nlohmann::json::value_t::object:
        lua_createtable(L, 0, int(j.size()));
        for (auto it = j.begin(); it != j.end(); ++it) {
            if (it.value().is_null())
                continue;
            pushLua(L, it.value());
            lua_setfield(L, -2, it.key().c_str());
        }
        return;
    case nlohmann::json::value_t::array: {
        lua_createtable(L, int(j.size()), 0);
        // Lua's sequences start at 1, so JSON element 0 lands at index 1; luaFormula counts its
        // rows the same way.
        lua_Integer k = 1;
        for (const auto &item : j) {
            pushLua(L, item);
            lua_rawseti(L, -2, k++);
        }
        return;
    }
    case nlohmann::json::value_t::string:
        lua_pushlstring(L, j.get_ref<const std::string &>().data(), j.get_ref<const std::string &>().size());
        return;
    case nlohmann::json::value_t::boolean:
        lua_pushboolean(L, j.get<bool>());
        return;
    case nlohmann::json::value_t::number_integer:
    case nlohmann::json::value_t::number_unsigned:
        lua_pushinteger(L, j.get<lua_Integer>());
        return;
    case nlohmann::json::value_t::number_float:
        lua_pushnumber(L, j.get<double>());
        return;
    default:
        // Null comes here. It still has to push a value, or the caller's -2 would point at the
        // wrong slot.
        lua_pushnil(L);
    }
}

void luaFib(benchmark::State &state)
{
    // The state is built and its programs loaded before the loop, so the time covers the calls
    // alone. The same holds for the list and word benchmarks below.
    LuaState lua;
    for (auto _ : state)
        benchmark::DoNotOptimize(lua.call("fibMain", 0, [] {}));
}

void luaList(benchmark::State &state)
{
    LuaState lua;
    for (auto _ : state)
        benchmark::DoNotOptimize(lua.call("listMain", 0, [] {}));
}

void luaWords(benchmark::State &state)
{
    LuaState lua;
    // The text is copied into Lua once and kept as a global; an iteration then pushes a reference
    // to it, not another 1 MiB.
    lua_pushlstring(lua.L, g_words.data(), g_words.size());
    lua_setglobal(lua.L, "words");
    for (auto _ : state)
        benchmark::DoNotOptimize(lua.call("count", 1, [&] { lua_getglobal(lua.L, "words"); }));
}

void luaFormula(benchmark::State &state)
{
    LuaState lua;
    lua_State *L = lua.L;
    pushLua(L, g_rows);
    // The absolute index of the rows table, which stays on the stack for the whole benchmark. A
    // relative index such as -1 would be wrong inside the push lambdas, because the function
    // already lies above the rows by then.
    int rows = lua_gettop(L);
    const lua_Integer count = lua_Integer(g_rows.size());
    // Found once, as Dava's are.
    const int volume = lua.reference("volume");
    const int difficulty = lua.reference("difficulty");
    for (auto _ : state) {
        double s = 0;
        for (lua_Integer k = 1; k <= count; ++k) {
            double v = lua.call(volume, 1, [&] { lua_rawgeti(L, rows, k); });
            double d = lua.call(difficulty, 1, [&] { lua_rawgeti(L, rows, k); });
            s += v + d;
        }
        benchmark::DoNotOptimize(s);
    }
}

void luaCompile(benchmark::State &state)
{
    for (auto _ : state) {
        // Opening the state, its libraries and closing it are inside the timed loop, as building
        // and destroying the interpreter is in davaCompile. The chunk is compiled and not run.
        lua_State *L = luaL_newstate();
        luaL_openlibs(L);
        if (luaL_loadbuffer(L, g_luaModule.data(), g_luaModule.size(), "module") != LUA_OK) {
            // The message belongs to L, so it must be handed over before the state is closed.
            state.SkipWithError(lua_tostring(L, -1));
            lua_close(L);
            return;
        }
        lua_close(L);
    }
}

// ---- Python through its C API ----

const char *kPythonPrograms = R"PY(
import math

def fib(n):
    return n if n < 2 else fib(n - 1) + fib(n - 2)

def fib_main():
    return fib(27)

def list_main():
    xs = []
    for i in range(1000000):
        xs.append(i)
    s = 0
    for x in xs:
        s += x
    return s

def count(text):
    counts = {}
    for w in text.split(' '):
        if not w:
            continue
        counts[w] = counts.get(w, 0) + 1
    return len(counts)

def log10(x):
    return math.log(x) / math.log(10)

def clamp(x, low, high):
    return low if x < low else high if x > high else x

def volume(k):
    own = k['ours']['volume']
    if own is None:
        return None
    astro = k['volumes']['astro']
    base = own if astro is None else (own * 2 + astro) / 3
    return clamp(base + 10 * (k['hints'] or 0) + 20 * (k['titleShare'] or 0), 0, 100)

def difficulty(k):
    t = k['ours']['difficultyTrace']
    if t is None:
        return k['ours']['difficulty']
    return clamp(100 * (log10(t['median']) - log10(t['zeroAt'])) / (log10(t['fullAt']) - log10(t['zeroAt'])), 0, 100)
)PY";

// Mirrors makeModule in Python. The line breaks and leading spaces inside the literals are syntax
// here and must survive any reformatting.
std::string pythonModule()
{
    std::string out = "# a generated module of 1 MiB\n";
    for (int k = 0; out.size() < (1u << 20); ++k) {
        std::string n = std::to_string(k);
        out += "def card" + n +
            "(r):\n"
            "    rating = r.get('averageUserRating')\n"
            "    if rating is None and r.get('trackName') is None: return None\n"
            "    genres = []\n"
            "    for g in r.get('genres') or []:\n"
            "        if g != 'Games': genres.append(g)\n"
            "    return {'id': str(r['trackId']), 'name': r['trackName'].strip(), 'rating': None if rating is None "
            "else round(rating * 10) / 10,\n"
            "            'genres': genres, 'index': " +
            n + " + 1}\n\n";
    }
    return out;
}

// The programs' module, loaded once into the interpreter this process starts.
PyObject *pythonPrograms()
{
    // The static runs its initializer on the first call, so Py_Initialize must come earlier. The
    // reference is kept and not released. A failure is kept as well: null is remembered, later
    // lookups give null and their benchmarks are skipped.
    static PyObject *programs = [] {
        PyObject *code = Py_CompileString(kPythonPrograms, "programs", Py_file_input);
        PyObject *module = code ? PyImport_ExecCodeModule("programs", code) : nullptr;
        Py_XDECREF(code);
        if (!module)
            PyErr_Print();
        return module;
    }();
    return programs;
}

// Gives a new reference, which the caller must release, or null when the module did not load or
// has no such name.
PyObject *pythonFunction(const char *name)
{
    PyObject *programs = pythonPrograms();
    return programs ? PyObject_GetAttrString(programs, name) : nullptr;
}

// The call's number result; a failed call is told once and skips the benchmark.
bool pythonNumber(benchmark::State &state, PyObject *result, double &number)
{
    // Takes over the reference to result: it is released below on success, so callers must not
    // touch it after the call. On failure number keeps the value the caller gave it.
    if (!result) {
        PyErr_Print();
        state.SkipWithError("the Python program failed");
        return false;
    }
    // PyFloat_AsDouble converts Python ints as well, which fib_main, list_main and count return.
    number = result == Py_None ? 0 : PyFloat_AsDouble(result);
    Py_DECREF(result);
    return true;
}

// A null argument means a call without arguments. The argument stays the caller's, and the
// function is looked up once, before the timing starts.
void pythonCall(benchmark::State &state, const char *name, PyObject *argument)
{
    PyObject *function = pythonFunction(name);
    if (!function) {
        state.SkipWithError("the Python programs do not load");
        return;
    }
    for (auto _ : state) {
        double number = 0;
        // Leaves by break and not by return, so that the function's reference is still released
        // after the loop.
        if (!pythonNumber(state, argument ? PyObject_CallOneArg(function, argument) : PyObject_CallNoArgs(function),
                          number))
            break;
        benchmark::DoNotOptimize(number);
    }
    Py_DECREF(function);
}

void pythonFib(benchmark::State &state)
{
    pythonCall(state, "fib_main", nullptr);
}

void pythonList(benchmark::State &state)
{
    pythonCall(state, "list_main", nullptr);
}

void pythonWords(benchmark::State &state)
{
    PyObject *text = PyUnicode_FromStringAndSize(g_words.data(), Py_ssize_t(g_words.size()));
    pythonCall(state, "count", text);
    Py_XDECREF(text);
}

void pythonFormula(benchmark::State &state)
{
    PyObject *json = PyImport_ImportModule("json");
    const std::string text = g_rows.dump();
    // The length for "s#" must be a Py_ssize_t, which is what PY_SSIZE_T_CLEAN before Python.h
    // selects. json.loads turns JSON null into None and keeps the key, so the programs test for
    // None.
    PyObject *rows = json ? PyObject_CallMethod(json, "loads", "s#", text.data(), Py_ssize_t(text.size())) : nullptr;
    // Found once, as Dava's are.
    PyObject *volume = pythonFunction("volume");
    PyObject *difficulty = pythonFunction("difficulty");
    if (!rows || !volume || !difficulty) {
        PyErr_Print();
        state.SkipWithError("the Python rows or programs do not load");
    } else {
        const Py_ssize_t count = PyList_Size(rows);
        for (auto _ : state) {
            double s = 0;
            bool failed = false;
            for (Py_ssize_t k = 0; k < count && !failed; ++k) {
                // PyList_GetItem lends its reference, so the row is not released here; rows keeps
                // it alive during both calls.
                PyObject *row = PyList_GetItem(rows, k);
                double v = 0, d = 0;
                // When volume fails, the || leaves difficulty uncalled, so no Python code runs
                // after the failure is reported.
                failed = !pythonNumber(state, PyObject_CallOneArg(volume, row), v) ||
                    !pythonNumber(state, PyObject_CallOneArg(difficulty, row), d);
                s += v + d;
            }
            if (failed)
                break;
            benchmark::DoNotOptimize(s);
        }
    }
    // The X forms accept null, so this one cleanup serves the failed start as well as the finished
    // loop.
    Py_XDECREF(volume);
    Py_XDECREF(difficulty);
    Py_XDECREF(rows);
    Py_XDECREF(json);
}

void pythonCompile(benchmark::State &state)
{
    // Built before the loop, so joining the text is not timed.
    const std::string module = pythonModule();
    for (auto _ : state) {
        // Makes a code object without running it, in the interpreter that serves the other Python
        // benchmarks.
        PyObject *code = Py_CompileString(module.c_str(), "module", Py_file_input);
        if (!code) {
            PyErr_Print();
            state.SkipWithError("the Python module does not compile");
            return;
        }
        Py_DECREF(code);
    }
}

// ---- Dava ----

void davaProgram(benchmark::State &state, const char *source)
{
    // Interpreter and script are made ready before the loop. An iteration covers the call of main
    // and turning its result into plain form.
    Interpreter interp(QStringLiteral("/bench"));
    interp.evaluate(QStringLiteral("/bench/main.ht"), QString::fromLatin1(source));
    for (auto _ : state)
        benchmark::DoNotOptimize(interp.toPlain(interp.call(QStringLiteral("main"), {})));
}

void davaFib(benchmark::State &state)
{
    davaProgram(state, kDavaFib);
}
void davaList(benchmark::State &state)
{
    davaProgram(state, kDavaList);
}

void davaWords(benchmark::State &state)
{
    Interpreter interp(QStringLiteral("/bench"));
    interp.evaluate(QStringLiteral("/bench/main.ht"), QString::fromLatin1(kDavaWords));
    // The text becomes a script value once, and the same value is passed in each iteration, as Lua
    // and Python reuse theirs.
    Value text = interp.text(QString::fromStdString(g_words));
    for (auto _ : state)
        benchmark::DoNotOptimize(interp.toPlain(interp.call(QStringLiteral("count"), {text})));
}

void davaFormula(benchmark::State &state)
{
    Interpreter interp(QStringLiteral("/formula"));
    interp.evaluate(QStringLiteral("/formula/script.ht"), QString::fromLatin1(kDavaFormula));
    Value volume = interp.global(QStringLiteral("volume"));
    Value difficulty = interp.global(QStringLiteral("difficulty"));
    // rows arrive in the worker's job message, an ordered_json
    auto rows = std::make_shared<const nlohmann::ordered_json>(nlohmann::ordered_json::parse(g_rows.dump()));
    for (auto _ : state) {
        double s = 0;
        for (const auto &row : *rows) {
            // Made inside the timed loop on purpose, which the note printed at the end of main
            // tells the reader. One struct serves both calls for the row.
            Value k = interp.fromJson(rows, &row);
            Value v = interp.callValue(volume, {k});
            Value d = interp.callValue(difficulty, {k});
            // A null result is not a number and adds 0, the same rule the other two sides follow.
            s += v.isNumber() ? v.asReal() : 0;
            s += d.isNumber() ? d.asReal() : 0;
        }
        benchmark::DoNotOptimize(s);
    }
}

void davaCompile(benchmark::State &state)
{
    // Converted before the loop, so the time holds the interpreter's construction, the evaluation
    // and the destruction, but not the step from UTF-8.
    QString text = QString::fromStdString(g_module);
    for (auto _ : state) {
        Interpreter interp(QStringLiteral("/module"));
        interp.evaluate(QStringLiteral("/module/main.ht"), text);
    }
}

// ---- whole processes ----

QString writeFile(const QString &name, const std::string &content)
{
    // The name is relative to the temporary folder and may hold a subfolder, which must already
    // exist: opening a QFile does not create folders. The path is returned even when the file
    // could not be written.
    QString path = g_dir->filePath(name);
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(content.data(), qint64(content.size()));
    return path;
}

// Runs a program to its end, timed from its start by the same clock as the rest.
void processBench(benchmark::State &state, const QString &program, const QStringList &args)
{
    // findExecutable gives an empty string when it finds nothing, so a machine without lua5.4
    // skips this benchmark and still runs the others.
    if (program.isEmpty()) {
        state.SkipWithError("the program is not installed");
        return;
    }
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        QProcess p;
        p.start(program, args);
        // Waits at most two minutes. waitForFinished is also false when the program could not
        // start. fib(27) is 196418, and trimmed() drops the line end after it, so a process that
        // ends early or prints something else is not counted as a time.
        if (!p.waitForFinished(120000) || p.exitCode() != 0 || p.readAllStandardOutput().trimmed() != "196418") {
            state.SkipWithError("the program failed");
            return;
        }
        // The benchmark is registered with UseManualTime, which takes its time from this call, in
        // seconds; hence the division of nanoseconds by 1e9.
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Must outlive runPairs, as the process benchmarks read their scripts from it. Its destructor
    // removes the folder when main returns.
    QTemporaryDir dir;
    g_dir = &dir;
    g_words = makeWords();
    g_rows = makeRows();
    g_module = makeModule();
    g_luaModule = luaModule();

    const QString fibFolder = dir.filePath(QStringLiteral("fib"));
    // Has to precede writeFile for "fib/main.ht".
    QDir().mkpath(fibFolder);
    writeFile(QStringLiteral("fib/main.ht"), kDavaFib);
    const QString luaFibScript = writeFile(QStringLiteral("fib.lua"), kLuaFibProcess);
    const QString luaProgram = QStandardPaths::findExecutable(QStringLiteral("lua5.4"));

    // Comes before runPairs, since the Python benchmarks use the interpreter at once, and
    // Py_Finalize comes after it. The module pointer kept in pythonPrograms is of no use past that
    // point.
    Py_Initialize();
    const char *programs[] = {"fib", "list", "words", "formula", "compile"};
    // These tables run parallel to programs: index k must mean the same program in all four, and
    // the loop bound of 5 must follow when a program is added.
    void (*dava[])(benchmark::State &) = {davaFib, davaList, davaWords, davaFormula, davaCompile};
    void (*lua[])(benchmark::State &) = {luaFib, luaList, luaWords, luaFormula, luaCompile};
    void (*python[])(benchmark::State &) = {pythonFib, pythonList, pythonWords, pythonFormula, pythonCompile};
    std::vector<quorvel::bench::Pair> pairs;
    for (int k = 0; k < 5; ++k) {
        std::string which = programs[k];
        benchmark::RegisterBenchmark(("dava/" + which).c_str(), dava[k])->Unit(benchmark::kMillisecond)->MinTime(0.5);
        benchmark::RegisterBenchmark(("lua/" + which).c_str(), lua[k])->Unit(benchmark::kMillisecond)->MinTime(0.5);
        benchmark::RegisterBenchmark(("python/" + which).c_str(), python[k])
            ->Unit(benchmark::kMillisecond)
            ->MinTime(0.5);
        // The names must be spelled as in the registrations above. Dava's benchmark serves two
        // pairs, one against each of the other languages.
        pairs.push_back({which + " (Dava / Lua)", "dava/" + which, "lua/" + which, quorvel::bench::Ratio::Time});
        pairs.push_back({which + " (Dava / Python)", "dava/" + which, "python/" + which, quorvel::bench::Ratio::Time});
    }
    // The lambdas capture main's locals by reference, which holds because runPairs runs them
    // before main returns. Ten fixed iterations start ten processes.
    benchmark::RegisterBenchmark(
        "process/dava_run",
        [&](benchmark::State &s) {
            processBench(s, QStringLiteral(DAVA_RUN_PATH), {fibFolder, QStringLiteral("main.ht")});
        })
        ->UseManualTime()
        ->Iterations(10)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("process/lua5.4",
                                 [&](benchmark::State &s) { processBench(s, luaProgram, {luaFibScript}); })
        ->UseManualTime()
        ->Iterations(10)
        ->Unit(benchmark::kMillisecond);
    pairs.push_back({"fib process (dava_run/lua)", "process/dava_run", "process/lua5.4", quorvel::bench::Ratio::Time});
    int code = quorvel::bench::runPairs(argc, argv, pairs);
    std::printf("(formula: Dava's time includes turning each JSON row into a script struct)\n");
    Py_Finalize();
    return code;
}
