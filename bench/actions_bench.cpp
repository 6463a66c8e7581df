// Resolving an agent's app argument among 1,000 tracked apps, by id, by whole name and by a
// part of a name, beside a bare loop over the same names lower-cased once beforehand. Ours
// takes the names from the index the apps repository keeps (checked against the list at
// each call), as toolAppArg does.

#include "app/ai/actions/tool_arguments.h"
#include "app/core/db/app_name_index.h"

#include "bench/bench_reporter.h"

#include <benchmark/benchmark.h>

#include <vector>

using namespace quorvel;

namespace {

const std::vector<TrackedApp> &thousandApps()
{
    static const std::vector<TrackedApp> apps = [] {
        std::vector<TrackedApp> made;
        for (int i = 0; i < 1000; ++i) {
            TrackedApp app;
            app.id = QStringLiteral("id-%1").arg(i, 4, 10, QLatin1Char('0'));
            app.storeId = QStringLiteral("%1").arg(100000 + i);
            app.name = QStringLiteral("Budget Planner %1").arg(i, 4, 10, QLatin1Char('0'));
            app.markets = {QStringLiteral("us")};
            made.push_back(app);
        }
        return made;
    }();
    return apps;
}

// The three ways an agent names the last app.
const char *textOf(int way)
{
    static const char *const texts[] = {"id-0999", "budget planner 0999", "NER 0999"};
    return texts[way];
}

void BM_ToolAppArg(benchmark::State &state)
{
    const auto &apps = thousandApps();
    const ToolArgs args{{"app", textOf(int(state.range(0)))}};
    const AppNameIndex names;
    names.loweredNames(apps);
    for (auto _ : state) {
        TrackedApp found = resolveAppArg(apps, names.loweredNames(apps), args);
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(BM_ToolAppArg)->Arg(0)->Arg(1)->Arg(2);

// Reference: the same three lists over names lower-cased once, with no argument reading.
void BM_BareLoop(benchmark::State &state)
{
    const auto &apps = thousandApps();
    std::vector<QString> lowered;
    for (const auto &app : apps)
        lowered.push_back(app.name.toLower());
    const QString text = QString::fromLatin1(textOf(int(state.range(0))));
    for (auto _ : state) {
        const QString low = text.trimmed().toLower();
        const TrackedApp *byId = nullptr, *byName = nullptr, *byPart = nullptr;
        for (std::size_t i = 0; i < apps.size(); ++i) {
            if (!byId && (apps[i].id == text || apps[i].storeId == text))
                byId = &apps[i];
            if (!byName && lowered[i] == low)
                byName = &apps[i];
            if (!byPart && lowered[i].contains(low))
                byPart = &apps[i];
        }
        const TrackedApp *found = byId ? byId : byName ? byName : byPart;
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(BM_BareLoop)->Arg(0)->Arg(1)->Arg(2);

} // namespace

int main(int argc, char **argv)
{
    return quorvel::bench::runPairs(
        argc, argv,
        {{"app by id", "BM_ToolAppArg/0", "BM_BareLoop/0", quorvel::bench::Ratio::Time},
         {"app by whole name", "BM_ToolAppArg/1", "BM_BareLoop/1", quorvel::bench::Ratio::Time},
         {"app by a part of its name", "BM_ToolAppArg/2", "BM_BareLoop/2", quorvel::bench::Ratio::Time}});
}
