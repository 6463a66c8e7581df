// Start-up cost of the texts: making the English table and reading its first text,
// beside a reference that makes every text of the table at once (what a table without
// lazy sections would pay), measured in the same run. The goal is well under 2 ms.

#include "app/texts/translations.h"

#include <QHash>
#include <QString>

#include "bench/bench_reporter.h"

#include <benchmark/benchmark.h>

using namespace quorvel::texts;

namespace {

void BM_EnglishTableAndFirstText(benchmark::State &state)
{
    for (auto _ : state) {
        Translations texts(AppLocale::en, englishTableData());
        QString cancel = texts.common().cancel();
        benchmark::DoNotOptimize(cancel);
    }
}
BENCHMARK(BM_EnglishTableAndFirstText)->Unit(benchmark::kMicrosecond);

// Reference: every text of every section made up front, looked up by key.
void BM_ReferenceEagerTable(benchmark::State &state)
{
    const TableData &data = englishTableData();
    for (auto _ : state) {
        QHash<QString, QString> all;
        all.reserve(textKeyCount);
        for (int s = 0; s < textSectionCount; ++s) {
            const SectionSchema &section = sectionSchema[s];
            for (int i = 0; i < section.keyCount; ++i) {
                const EntryData &e = data.sections[s][i];
                const char *text = e.text ? e.text : e.message->forms[5];
                all.insert(QString::fromUtf8(keySchema[section.firstKey + i].key), QString::fromUtf8(text));
            }
        }
        QString cancel = all.value(QStringLiteral("common.cancel"));
        benchmark::DoNotOptimize(cancel);
    }
}
BENCHMARK(BM_ReferenceEagerTable)->Unit(benchmark::kMicrosecond);

void BM_TypedTextWarm(benchmark::State &state)
{
    Translations texts(AppLocale::en, englishTableData());
    for (auto _ : state) {
        QString t = texts.keywords().filters().rankTop();
        benchmark::DoNotOptimize(t);
    }
}
BENCHMARK(BM_TypedTextWarm);

void BM_PluralMessage(benchmark::State &state)
{
    Translations texts(AppLocale::en, englishTableData());
    int n = 0;
    for (auto _ : state) {
        QString t = texts.common().keywordsCount({.count = n++ % 3});
        benchmark::DoNotOptimize(t);
    }
}
BENCHMARK(BM_PluralMessage);

void BM_TranslationByKey(benchmark::State &state)
{
    Translations texts(AppLocale::en, englishTableData());
    const QString key = QStringLiteral("settings.numbers.helpScript");
    for (auto _ : state) {
        TranslationEntry e = texts.translationByKey(key);
        benchmark::DoNotOptimize(e);
    }
}
BENCHMARK(BM_TranslationByKey);

} // namespace

int main(int argc, char **argv)
{
    return quorvel::bench::runPairs(argc, argv,
                                    {{"English table and first text", "BM_EnglishTableAndFirstText",
                                      "BM_ReferenceEagerTable", quorvel::bench::Ratio::Time}});
}
