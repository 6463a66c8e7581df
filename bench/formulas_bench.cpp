// Formulas and the built-in numbers, each beside a bare reference in the same run:
//  - the built-in formula and 40 * hints + 30 * titleShare over 20,000 rows through the
//    formula worker (inputs made, sent, run, answered), beside the same formula called
//    directly in an interpreter of this thread over the same inputs;
//  - computeBuiltInNumbers over 20,000 searches that share their apps, with one match
//    cache for the pass beside a fresh cache per row.
// Goals: 20,000 rows under 1 s end to end and within 2.5x; the shared cache at least 2x.

#include "app/keywords/matching/phrase_matching.h"
#include "app/keywords/numbers/builtin_kit.h"
#include "app/keywords/numbers/builtin_numbers.h"
#include "app/keywords/numbers/formula_inputs.h"
#include "app/keywords/numbers/formula_runner.h"
#include "app/keywords/numbers/formula_script.h"
#include "app/keywords/numbers/formula_worker.h"
#include "bench/bench_reporter.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>
#include <qcoro/qcorotask.h>

#include <random>

using namespace quorvel;
using nlohmann::ordered_json;

namespace {

// Times formula evaluation and the built-in numbers on one generated table of rowCount searches,
// so both sides of a pair get the same input. searches() draws the data, rows() turns it into
// keyword rows, and inputsOfRows() makes the JSON that throughWorker() and directly() evaluate.
// builtInNumbersOfAll() skips the rows and works from the searches themselves. The tables are
// function statics built on first use, so the timing functions touch them before their loops to
// keep that work out of the measured time. main() then pairs the runs by name.
constexpr int rowCount = 20'000;

// Searches over a pool of 300 apps, ten leaders each, as a keyword table of one
// market holds them.
struct Search
{
    // Holds leaders and ranking in step: ranking[i] is the id of leaders[i]. An app can appear
    // twice in one search, because leaders are drawn with replacement.
    QString phrase;
    std::vector<AppCard> leaders;
    QStringList ranking;
};

const std::vector<Search> &searches()
{
    static const std::vector<Search> all = [] {
        // The fixed seed gives the same number sequence on each run, so timings of one build
        // compare like with like.
        std::mt19937 random(5);
        const QStringList words{"chess", "clock", "puzzle", "timer", "board", "game", "blitz", "master", "free", "pro"};
        std::vector<AppCard> pool;
        for (int i = 0; i < 300; ++i) {
            AppCard card;
            card.id = QString::number(1000 + i);
            card.name = words[random() % 10] + " " + words[random() % 10] + " " + words[random() % 10];
            card.subtitle = words[random() % 10] + " for " + words[random() % 10];
            card.ratings = qint64(random() % 500'000);
            pool.push_back(card);
        }
        std::vector<Search> out;
        for (int n = 0; n < rowCount; ++n) {
            Search s;
            // Two draws from ten words give at most 100 different phrases. With 300 apps that is
            // at most 30,000 phrase and app pairs spread over 200,000 leader slots, and this
            // repetition is what a shared match cache can use.
            s.phrase = words[random() % 10] + " " + words[random() % 10];
            for (int i = 0; i < 10; ++i) {
                s.leaders.push_back(pool[random() % pool.size()]);
                s.ranking << s.leaders.back().id;
            }
            out.push_back(std::move(s));
        }
        return out;
    }();
    return all;
}

// Reads the shipped calibration on the first call and hands out the same rules afterwards, so the
// rows and the built-in numbers runs are worked out under equal rules.
const VerdictRules &rules()
{
    static const VerdictRules shipped = verdictRulesOf(VerdictBars(), readShippedBuiltInKit().calibration);
    return shipped;
}

const std::vector<KeywordRow> &rows()
{
    static const std::vector<KeywordRow> all = [] {
        std::vector<KeywordRow> out;
        // One cache serves the whole table, for the built-in numbers and for the relevance of each
        // leader below.
        PhraseMatchCache cache;
        for (const Search &s : searches()) {
            KeywordRow row;
            row.keyword.phrase = s.phrase;
            row.keyword.marketCode = "us";
            row.keyword.proof = "confirmed";
            row.editSearch().day = "2026-12-30";
            row.builtIn = computeBuiltInNumbers(cache, s.leaders, std::nullopt, s.phrase, s.ranking, EStore::appStore,
                                                1, rules());
            // Adds one relevance per leader, in leader order, so the list stays aligned with the
            // search's ranking.
            for (const AppCard &card : s.leaders)
                row.editSearch().leaderRelevance.push_back(
                    titleRelevance(cache, card.name, s.phrase, EStore::appStore, card.subtitle));
            out.push_back(std::move(row));
        }
        return out;
    }();
    return all;
}

Formula builtInFormula()
{
    Formula formula;
    formula.id = "builtin";
    formula.name = "Built-in";
    // directly() reads this flag to choose how it calls the compiled formula.
    formula.script = true;
    formula.code = builtInScriptTemplate(readShippedBuiltInKit().formula);
    return formula;
}

Formula hintsFormula()
{
    Formula formula;
    formula.id = "hints";
    formula.name = "Hints";
    formula.volume = "40 * hints + 30 * titleShare";
    return formula;
}

// Builds a fresh set of inputs on each call. Both timing functions call it inside their loops, so
// making the inputs counts equally on both sides.
std::vector<ordered_json> inputsOfRows()
{
    std::vector<ordered_json> inputs;
    inputs.reserve(rows().size());
    for (const KeywordRow &row : rows())
        inputs.push_back(formulaInputsOf(row, {}, 1));
    return inputs;
}

void throughWorker(benchmark::State &state, const Formula &formula)
{
    FormulaRunner runner;
    rows();
    // The worker starts and compiles once; the table runs over it again and again.
    QCoro::waitFor(runner.runFormulaJob(formula, {}, {inputsOfRows().front()}));
    for (auto _ : state) {
        const auto outcomes = QCoro::waitFor(runner.runFormulaJob(formula, {}, inputsOfRows()));
        // The size is compared first, so front() is reached only when there are rows to look at.
        if (outcomes.size() != rows().size() || outcomes.front().first.timedOut)
            state.SkipWithError("the worker did not answer every row");
        benchmark::DoNotOptimize(outcomes);
    }
}

void directly(benchmark::State &state, const Formula &formula)
{
    rows();
    // Compiled once, ahead of the loop, to match the worker side, which has also had its first job
    // before timing starts.
    CompiledFormula compiled = compileFormula(formula, {});
    if (!compiled.interpreter) {
        state.SkipWithError("the formula does not compile");
        return;
    }
    // A reference into compiled, which must therefore outlive the loop.
    dava::Interpreter &in = *compiled.interpreter;
    for (auto _ : state) {
        std::vector<ordered_json> values;
        values.reserve(rows().size());
        for (const ordered_json &row : inputsOfRows()) {
            // A script takes the whole input object as its one argument and is called twice per
            // row, for volume and for difficulty. Otherwise __volume is called once, with each
            // variable as a separate argument.
            if (formula.script) {
                values.push_back(in.toPlain(in.call(QStringLiteral("volume"), {in.fromJson(row)})));
                values.push_back(in.toPlain(in.call(QStringLiteral("difficulty"), {in.fromJson(row)})));
            } else {
                std::vector<dava::Value> arguments;
                // Arguments go by position, so they are gathered in the order of
                // formulaVariableNames(). The row is const, and a const JSON object cannot add a
                // missing key on lookup, so each of these names must be present in the inputs.
                for (const QString &name : formulaVariableNames())
                    arguments.push_back(in.fromJson(row[name.toStdString()]));
                values.push_back(in.toPlain(in.call(QStringLiteral("__volume"), std::move(arguments))));
            }
        }
        benchmark::DoNotOptimize(values);
    }
}

void BM_BuiltInFormulaWorker(benchmark::State &state)
{
    throughWorker(state, builtInFormula());
}
// A fixed count keeps the library from choosing its own: three passes are 60,000 rows a run.
BENCHMARK(BM_BuiltInFormulaWorker)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_BuiltInFormulaDirect(benchmark::State &state)
{
    directly(state, builtInFormula());
}
BENCHMARK(BM_BuiltInFormulaDirect)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_HintsFormulaWorker(benchmark::State &state)
{
    throughWorker(state, hintsFormula());
}
BENCHMARK(BM_HintsFormulaWorker)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_HintsFormulaDirect(benchmark::State &state)
{
    directly(state, hintsFormula());
}
BENCHMARK(BM_HintsFormulaDirect)->Unit(benchmark::kMillisecond)->Iterations(3);

void builtInNumbersOfAll(benchmark::State &state, bool shared)
{
    searches();
    for (auto _ : state) {
        // Created anew in each iteration, so a pass starts with an empty cache and gains only from
        // repeats within its own 20,000 searches.
        PhraseMatchCache pass;
        int sum = 0;
        for (const Search &s : searches()) {
            // Constructed for each row even when the shared cache is used, so the two variants
            // differ only in which cache is passed.
            PhraseMatchCache own;
            const BuiltInNumbers numbers = computeBuiltInNumbers(shared ? pass : own, s.leaders, std::nullopt, s.phrase,
                                                                 s.ranking, EStore::appStore, 1, rules());
            // A search without a volume adds 0. The sum gives the results a use, so the calls
            // cannot be optimized away.
            sum += numbers.volume.value_or(0);
        }
        benchmark::DoNotOptimize(sum);
    }
}

void BM_BuiltInNumbersSharedCache(benchmark::State &state)
{
    builtInNumbersOfAll(state, true);
}
BENCHMARK(BM_BuiltInNumbersSharedCache)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_BuiltInNumbersCachePerRow(benchmark::State &state)
{
    builtInNumbersOfAll(state, false);
}
BENCHMARK(BM_BuiltInNumbersCachePerRow)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    // Must exist before the benchmarks run, since QCoro::waitFor spins a Qt event loop.
    QCoreApplication app(argc, argv);
    using quorvel::bench::Ratio;
    // The strings repeat the function names registered with BENCHMARK, measured side first and its
    // reference second, so renaming a function means changing its string here too.
    return quorvel::bench::runPairs(
        argc, argv,
        {
            {"built-in formula, 20,000 rows", "BM_BuiltInFormulaWorker", "BM_BuiltInFormulaDirect", Ratio::Time},
            {"40 * hints + 30 * titleShare, 20,000 rows", "BM_HintsFormulaWorker", "BM_HintsFormulaDirect",
             Ratio::Time},
            {"built-in numbers, 20,000 searches", "BM_BuiltInNumbersSharedCache", "BM_BuiltInNumbersCachePerRow",
             Ratio::Time},
        });
}
