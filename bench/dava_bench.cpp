// The Dava interpreter beside Lua 5.4 and Python 3 on the same programs, measured in
// the same run: recursive fib(27), building and summing a list of 1,000,000 numbers,
// splitting 1 MiB of words and counting them in a map, a keyword formula over 20,000
// input maps (for Dava including the step from JSON rows to script structs), and
// compiling a 1 MiB module script. Lua and Python run as child processes that time
// their own work (start-up and loading their input are not counted).

#include "platform/dava/interpreter.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>

#include <cstdio>
#include <map>
#include <string>

using namespace quorvel::dava;

namespace {

QTemporaryDir *g_dir = nullptr;
std::string g_words;
nlohmann::json g_rows;
std::string g_module;

std::string makeWords()
{
    // a fixed vocabulary, words picked by a small LCG, 1 MiB in all
    std::vector<std::string> vocab;
    for (int k = 0; k < 2000; ++k) {
        std::string w;
        unsigned v = unsigned(k) * 2654435761u;
        int len = 3 + int(v % 7);
        for (int c = 0; c < len; ++c) {
            w += char('a' + (v >> (c * 3)) % 26);
        }
        vocab.push_back(w);
    }
    std::string out;
    unsigned seed = 12345;
    while (out.size() < (1u << 20)) {
        seed = seed * 1103515245u + 12345u;
        out += vocab[(seed >> 8) % vocab.size()];
        out += ' ';
    }
    out.resize(1u << 20);
    return out;
}

nlohmann::json makeRows()
{
    nlohmann::json rows = nlohmann::json::array();
    for (int k = 0; k < 20000; ++k) {
        bool searched = k % 10 != 0;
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
const char *kDavaList = "fun main() {\n  var xs = [];\n  for (var i = 0; i < 1000000; i++) xs.add(i);\n"
                        "  var s = 0;\n  for (var x in xs) s += x;\n  return s;\n}\n";
const char *kDavaWords =
    "fun count(text) {\n  var counts = {};\n  for (var w in text.split(' ')) {\n    if (w.isEmpty) continue;\n"
    "    counts[w] = (counts[w] ?? 0) + 1;\n  }\n  return counts.length;\n}\n";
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

const char *kLuaPrograms = R"LUA(
local which, input = arg[1], arg[2]
local t0 = os.clock()
local result
if which == "fib" then
  local function fib(n) if n < 2 then return n end return fib(n - 1) + fib(n - 2) end
  result = fib(27)
elseif which == "list" then
  local xs = {}
  for i = 0, 999999 do xs[#xs + 1] = i end
  local s = 0
  for _, x in ipairs(xs) do s = s + x end
  result = s
elseif which == "words" then
  local f = io.open(input, "rb"); local text = f:read("a"); f:close()
  t0 = os.clock()
  local counts, n = {}, 0
  for w in text:gmatch("[^ ]+") do
    local c = counts[w]
    if c then counts[w] = c + 1 else counts[w] = 1; n = n + 1 end
  end
  result = n
elseif which == "formula" then
  local rows = dofile(input)
  t0 = os.clock()
  local function log10(x) return math.log(x) / math.log(10) end
  local function clamp(x, low, high) if x < low then return low elseif x > high then return high else return x end end
  local function volume(k)
    local own = k.ours.volume
    if own == nil then return nil end
    local astro = k.volumes.astro
    local base = astro == nil and own or (own * 2 + astro) / 3
    return clamp(base + 10 * (k.hints or 0) + 20 * (k.titleShare or 0), 0, 100)
  end
  local function difficulty(k)
    local t = k.ours.difficultyTrace
    if t == nil then return k.ours.difficulty end
    return clamp(100 * (log10(t.median) - log10(t.zeroAt)) / (log10(t.fullAt) - log10(t.zeroAt)), 0, 100)
  end
  local s = 0
  for _, k in ipairs(rows) do
    local v, d = volume(k), difficulty(k)
    if v then s = s + v end
    if d then s = s + d end
  end
  result = s
elseif which == "compile" then
  local f = io.open(input, "rb"); local text = f:read("a"); f:close()
  t0 = os.clock()
  result = load(text) and 1 or 0
end
io.write(string.format("%.9f %s\n", os.clock() - t0, tostring(result)))
)LUA";

const char *kPythonPrograms = R"PY(
import sys, time, json
which = sys.argv[1]
inp = sys.argv[2] if len(sys.argv) > 2 else None
sys.setrecursionlimit(10000)
t0 = time.perf_counter()
if which == "fib":
    def fib(n): return n if n < 2 else fib(n - 1) + fib(n - 2)
    result = fib(27)
elif which == "list":
    xs = []
    for i in range(1000000): xs.append(i)
    s = 0
    for x in xs: s += x
    result = s
elif which == "words":
    text = open(inp).read()
    t0 = time.perf_counter()
    counts = {}
    for w in text.split(' '):
        if not w: continue
        counts[w] = counts.get(w, 0) + 1
    result = len(counts)
elif which == "formula":
    rows = json.load(open(inp))
    t0 = time.perf_counter()
    import math
    def log10(x): return math.log(x) / math.log(10)
    def clamp(x, low, high): return low if x < low else high if x > high else x
    def volume(k):
        own = k['ours']['volume']
        if own is None: return None
        astro = k['volumes']['astro']
        base = own if astro is None else (own * 2 + astro) / 3
        return clamp(base + 10 * (k['hints'] if k['hints'] is not None else 0) + 20 * (k['titleShare'] if k['titleShare'] is not None else 0), 0, 100)
    def difficulty(k):
        t = k['ours']['difficultyTrace']
        if t is None: return k['ours']['difficulty']
        return clamp(100 * (log10(t['median']) - log10(t['zeroAt'])) / (log10(t['fullAt']) - log10(t['zeroAt'])), 0, 100)
    s = 0
    for k in rows:
        v, d = volume(k), difficulty(k)
        if v is not None: s += v
        if d is not None: s += d
    result = s
elif which == "compile":
    text = open(inp).read()
    t0 = time.perf_counter()
    compile(text, "module.py", "exec")
    result = 1
print("%.9f %s" % (time.perf_counter() - t0, result))
)PY";

std::string luaTable(const nlohmann::json &j)
{
    switch (j.type()) {
    case nlohmann::json::value_t::null:
        return "nil";
    case nlohmann::json::value_t::object: {
        std::string out = "{";
        for (auto it = j.begin(); it != j.end(); ++it)
            out += it.key() + "=" + luaTable(it.value()) + ",";
        return out + "}";
    }
    case nlohmann::json::value_t::array: {
        std::string out = "{";
        for (const auto &item : j)
            out += luaTable(item) + ",";
        return out + "}";
    }
    default:
        return j.dump();
    }
}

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

QString writeFile(const QString &name, const std::string &content)
{
    QString path = g_dir->filePath(name);
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(content.data(), qint64(content.size()));
    return path;
}

// Runs a reference program; gives its own measure of its work in seconds, or -1.
double runReference(const QString &program, const QString &script, const QString &which, const QString &input)
{
    QProcess p;
    QStringList args{script, which};
    if (!input.isEmpty())
        args << input;
    p.start(program, args);
    if (!p.waitForFinished(120000) || p.exitCode() != 0)
        return -1;
    return QString::fromUtf8(p.readAllStandardOutput()).split(u' ').value(0).toDouble();
}

struct Reference
{
    QString program;
    QString script;
};
std::map<std::string, Reference> g_refs;
std::map<std::string, QString> g_inputs;

void referenceBench(benchmark::State &state, const std::string &lang, const std::string &which)
{
    auto it = g_refs.find(lang);
    if (it == g_refs.end()) {
        state.SkipWithError((lang + " is not installed").c_str());
        return;
    }
    for (auto _ : state) {
        double seconds = runReference(it->second.program, it->second.script, QString::fromStdString(which),
                                      g_inputs[lang + "/" + which]);
        if (seconds < 0) {
            state.SkipWithError("the reference program failed");
            return;
        }
        state.SetIterationTime(seconds);
    }
}

void davaProgram(benchmark::State &state, const char *source)
{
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
            Value k = interp.fromJson(rows, &row);
            Value v = interp.callValue(volume, {k});
            Value d = interp.callValue(difficulty, {k});
            s += v.isNumber() ? v.asReal() : 0;
            s += d.isNumber() ? d.asReal() : 0;
        }
        benchmark::DoNotOptimize(s);
    }
}

void davaCompile(benchmark::State &state)
{
    QString text = QString::fromStdString(g_module);
    for (auto _ : state) {
        Interpreter interp(QStringLiteral("/module"));
        interp.evaluate(QStringLiteral("/module/main.ht"), text);
    }
}

// Keeps the mean time of each run for the summary.
class SummaryReporter : public benchmark::ConsoleReporter
{
public:
    std::map<std::string, double> seconds;
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &r : runs)
            if (!r.error_occurred && r.iterations > 0)
                seconds[r.benchmark_name()] = r.GetAdjustedRealTime() / 1e3; // reported in ms below
        ConsoleReporter::ReportRuns(runs);
    }
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    g_dir = &dir;
    g_words = makeWords();
    g_rows = makeRows();
    g_module = makeModule();

    QString lua = QStandardPaths::findExecutable(QStringLiteral("lua5.4"));
    QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    if (!lua.isEmpty()) {
        g_refs["lua"] = {lua, writeFile(QStringLiteral("programs.lua"), kLuaPrograms)};
        g_inputs["lua/words"] = writeFile(QStringLiteral("words.txt"), g_words);
        g_inputs["lua/formula"] = writeFile(QStringLiteral("rows.lua"), "return " + luaTable(g_rows));
        g_inputs["lua/compile"] = writeFile(QStringLiteral("module.lua"), luaModule());
    }
    if (!python.isEmpty()) {
        g_refs["python"] = {python, writeFile(QStringLiteral("programs.py"), kPythonPrograms)};
        g_inputs["python/words"] = writeFile(QStringLiteral("words.txt"), g_words);
        g_inputs["python/formula"] = writeFile(QStringLiteral("rows.json"), g_rows.dump());
        g_inputs["python/compile"] = writeFile(QStringLiteral("module.py"), pythonModule());
    }

    const char *programs[] = {"fib", "list", "words", "formula", "compile"};
    void (*dava[])(benchmark::State &) = {davaFib, davaList, davaWords, davaFormula, davaCompile};
    for (int k = 0; k < 5; ++k) {
        std::string which = programs[k];
        benchmark::RegisterBenchmark(("dava/" + which).c_str(), dava[k])->Unit(benchmark::kMillisecond)->MinTime(0.5);
        for (const char *lang : {"lua", "python"})
            benchmark::RegisterBenchmark((std::string(lang) + "/" + which).c_str(),
                                         [lang, which](benchmark::State &s) { referenceBench(s, lang, which); })
                ->UseManualTime()
                ->Iterations(5)
                ->Unit(benchmark::kMillisecond);
    }
    benchmark::Initialize(&argc, argv);
    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    std::printf("\n%-9s %10s %10s %10s %12s %12s\n", "program", "dava ms", "lua ms", "python ms", "dava/lua",
                "dava/python");
    for (const char *which : programs) {
        auto get = [&](const std::string &lang) {
            std::string prefix = lang + "/" + which;
            for (const auto &[name, value] : reporter.seconds)
                if (name == prefix || name.rfind(prefix + "/", 0) == 0)
                    return value;
            return -1.0;
        };
        double d = get("dava"), l = get("lua"), p = get("python");
        auto ratio = [](double a, double b) { return a > 0 && b > 0 ? a / b : 0.0; };
        std::printf("%-9s %10.2f %10.2f %10.2f %12.2f %12.2f\n", which, d * 1e3, l * 1e3, p * 1e3, ratio(d, l),
                    ratio(d, p));
    }
    std::printf("(formula: Dava's time includes turning each JSON row into a script struct)\n");
    return 0;
}
