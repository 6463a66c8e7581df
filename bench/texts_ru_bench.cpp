// Cost of the first switch to Russian: making the Russian table and reading its first
// text, beside a reference that makes every Russian text at once, measured in the same
// run. The goal is well under 5 ms.

#include "app/texts/translations.h"

#include <QHash>
#include <QString>

#include "bench/bench_reporter.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

using namespace quorvel::texts;

namespace {

const TableData &russianData()
{
    const TableData *data = generatedTableData(AppLocale::ru);
    if (!data)
        std::abort(); // the build holds no Russian table: nothing to measure
    return *data;
}

void BM_RussianTableAndFirstText(benchmark::State &state)
{
    const TableData &data = russianData();
    for (auto _ : state) {
        Translations texts(AppLocale::ru, data);
        QString cancel = texts.common().cancel();
        benchmark::DoNotOptimize(cancel);
    }
}
BENCHMARK(BM_RussianTableAndFirstText)->Unit(benchmark::kMicrosecond);

// Reference: every Russian text made up front, looked up by key.
void BM_ReferenceEagerRussianTable(benchmark::State &state)
{
    const TableData &data = russianData();
    for (auto _ : state) {
        QHash<QString, QString> all;
        all.reserve(textKeyCount);
        for (int s = 0; s < textSectionCount; ++s) {
            const SectionSchema &section = sectionSchema[s];
            for (int i = 0; i < section.keyCount; ++i) {
                const EntryData &e = data.sections[s][i];
                const char *text = e.text ? e.text : e.message->forms[5];
                all.insert(QString::fromUtf8(keySchema[section.firstKey + i].key), QString::fromUtf8(text ? text : ""));
            }
        }
        QString cancel = all.value(QStringLiteral("common.cancel"));
        benchmark::DoNotOptimize(cancel);
    }
}
BENCHMARK(BM_ReferenceEagerRussianTable)->Unit(benchmark::kMicrosecond);

void BM_RussianPluralMessage(benchmark::State &state)
{
    Translations texts(AppLocale::ru, russianData());
    int n = 0;
    for (auto _ : state) {
        QString t = texts.common().keywordsCount({.count = n++ % 25});
        benchmark::DoNotOptimize(t);
    }
}
BENCHMARK(BM_RussianPluralMessage);

} // namespace

int main(int argc, char **argv)
{
    return quorvel::bench::runPairs(argc, argv,
                                    {{"Russian table and first text", "BM_RussianTableAndFirstText",
                                      "BM_ReferenceEagerRussianTable", quorvel::bench::Ratio::Time}});
}
