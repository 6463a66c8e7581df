// The keyword table's row work on 7,500 rows (one App Store app, 1,500 phrases in us, de,
// fr, ru and jp; 100-id rankings holding the app at varying places or not; ten leaders
// titled in the market's language), each beside a plain reference over the same data:
// (c) sorting by every column both ways beside std::sort over precomputed values,
// (d) the text filter as typed (Latin, Cyrillic, Japanese) beside a plain contains loop,
// (f) building every row with one match cache for the pass beside a cache per row.
// Goals: (c) and (d) within 2x and under 16 ms; (f) at least twice as fast.
#include "app/keywords/numbers/builtin_kit.h"
#include "app/keywords/rows/keyword_rows.h"
#include "app/keywords/table/keyword_filters.h"
#include "app/keywords/table/keyword_row_order.h"

#include "bench/bench_reporter.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <random>

using namespace quorvel;

namespace {

constexpr int phraseCount = 1500;
const QStringList markets{"us", "de", "fr", "ru", "jp"};
const QStringList wordsOf[] = {
    {"chess", "clock", "timer", "blitz", "puzzle", "board", "game", "pro", "free", "master"},
    {"schach", "uhr", "zeit", "blitz", "rätsel", "brett", "spiel", "profi", "gratis", "meister"},
    {"échecs", "horloge", "minuteur", "blitz", "puzzle", "plateau", "jeu", "pro", "gratuit", "maître"},
    {"шахматы", "часы", "таймер", "блиц", "головоломка", "доска", "игра", "про", "бесплатно", "мастер"},
    {"チェス", "時計", "タイマー", "ブリッツ", "パズル", "ボード", "ゲーム", "プロ", "無料", "名人"},
};

struct World
{
    std::vector<DBKeywordItem> keywords;
    std::vector<SnapshotPair> pairs;
    VerdictRules rules;
};

const World &world()
{
    static const World built = [] {
        World w;
        w.rules = verdictRulesOf(VerdictBars(), readShippedBuiltInKit().calibration);
        std::mt19937 random(22);
        auto pick = [&](int below) { return int(std::uniform_int_distribution<int>(0, below - 1)(random)); };
        for (int m = 0; m < markets.size(); ++m) {
            const QStringList &words = wordsOf[m];
            const QString space = m == 4 ? QString() : QStringLiteral(" ");
            for (int p = 0; p < phraseCount; ++p) {
                DBKeywordItem keyword;
                keyword.uid = QStringLiteral("k%1-%2").arg(m).arg(p);
                keyword.appId = "app";
                keyword.marketCode = markets[m];
                keyword.phrase = words[p % 10] + space + words[(p / 10) % 10] + space + QString::number(p / 100);
                keyword.favorite = p % 17 == 0;
                w.keywords.push_back(keyword);
                SearchSnapshot latest;
                latest.phrase = keyword.phrase;
                latest.marketCode = keyword.marketCode;
                latest.day = "2026-12-30";
                const int ownPlace = pick(140); // beyond 100: not listed
                for (int r = 0; r < 100; ++r)
                    latest.ranking << (r == ownPlace ? QStringLiteral("own") : QStringLiteral("id%1").arg(pick(3000)));
                for (int l = 0; l < 10; ++l) {
                    AppCard card;
                    card.id = latest.ranking[l];
                    card.name = words[pick(10)] + space + words[pick(10)] + space + words[pick(10)];
                    card.ratings = pick(200000);
                    latest.leaders.push_back(card);
                }
                DayRanking previous{"2026-12-29", latest.ranking.mid(pick(5))};
                w.pairs.push_back(SnapshotPair{latest, previous});
            }
        }
        return w;
    }();
    return built;
}

std::vector<KeywordRow> buildRows(bool oneCache)
{
    const World &w = world();
    std::vector<KeywordRow> rows;
    rows.reserve(w.keywords.size());
    PhraseMatchCache shared;
    for (size_t i = 0; i < w.keywords.size(); ++i) {
        PhraseMatchCache own;
        rows.push_back(buildKeywordRow(oneCache ? shared : own, w.keywords[i], std::nullopt, 500.0, w.pairs[i],
                                       QString("own"), 1, w.rules));
    }
    return rows;
}

const std::vector<KeywordRow> &rows()
{
    static const std::vector<KeywordRow> built = buildRows(true);
    return built;
}

void BM_F_RowsOneCache_Ours(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(buildRows(true));
}
void BM_F_RowsCachePerRow_Reference(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(buildRows(false));
}

// Every number column both ways (the day, rival and source keys have nothing chosen).
const KeywordColumn numberColumns[] = {KeywordColumn::rank,   KeywordColumn::change,     KeywordColumn::direct,
                                       KeywordColumn::floor,  KeywordColumn::volume,     KeywordColumn::difficulty,
                                       KeywordColumn::verdict, KeywordColumn::keyword};

void BM_C_SortEveryKey_Ours(benchmark::State &state)
{
    KeywordSort sort;
    for (auto _ : state)
        for (KeywordColumn column : numberColumns)
            for (bool ascending : {true, false}) {
                sort.sortKey = column;
                sort.sortAscending = ascending;
                benchmark::DoNotOptimize(sortKeywordRows(sort, rows()));
            }
}

// Values taken beforehand, rows copied out in order: the least a sort can do.
std::vector<KeywordRow> plainSort(KeywordColumn column, bool ascending)
{
    const KeywordSort values;
    struct Entry
    {
        std::optional<double> value;
        const KeywordRow *row;
    };
    std::vector<Entry> entries;
    entries.reserve(rows().size());
    for (const KeywordRow &row : rows())
        entries.push_back({column == KeywordColumn::keyword ? std::nullopt : keywordColumnValue(values, row, column),
                           &row});
    std::sort(entries.begin(), entries.end(), [&](const Entry &a, const Entry &b) {
        if (column == KeywordColumn::keyword) {
            if (a.row->keyword.phrase != b.row->keyword.phrase)
                return ascending ? a.row->keyword.phrase < b.row->keyword.phrase
                                 : b.row->keyword.phrase < a.row->keyword.phrase;
        } else if (a.value != b.value) {
            if (!a.value || !b.value)
                return bool(a.value);
            return ascending ? *a.value < *b.value : *b.value < *a.value;
        }
        if (a.row->keyword.phrase != b.row->keyword.phrase)
            return a.row->keyword.phrase < b.row->keyword.phrase;
        return a.row->keyword.marketCode < b.row->keyword.marketCode;
    });
    std::vector<KeywordRow> sorted;
    sorted.reserve(entries.size());
    for (const Entry &entry : std::as_const(entries))
        if (entry.row->keyword.favorite)
            sorted.push_back(*entry.row);
    for (const Entry &entry : std::as_const(entries))
        if (!entry.row->keyword.favorite)
            sorted.push_back(*entry.row);
    return sorted;
}

void BM_C_SortEveryKey_Reference(benchmark::State &state)
{
    for (auto _ : state)
        for (KeywordColumn column : numberColumns)
            for (bool ascending : {true, false})
                benchmark::DoNotOptimize(plainSort(column, ascending));
}

const QStringList typed[] = {{"c", "ch", "che", "ches", "chess"},
                             {"ш", "ша", "шах", "шахм", "шахматы"},
                             {"チ", "チェ", "チェス"}};

void BM_D_TextFilterTyped_Ours(benchmark::State &state)
{
    KeywordFilters filters;
    const KeywordSort sort;
    for (auto _ : state)
        for (const QStringList &letters : typed)
            for (const QString &text : letters) {
                filters.searchText = text;
                benchmark::DoNotOptimize(computeShownRows(filters, sort, rows()));
            }
}

std::vector<KeywordRow> plainFilter(const QString &text)
{
    std::vector<KeywordRow> kept;
    for (const KeywordRow &row : rows())
        if (row.keyword.phrase.toLower().contains(text))
            kept.push_back(row);
    KeywordSort sort;
    return sortKeywordRows(sort, kept);
}

void BM_D_TextFilterTyped_Reference(benchmark::State &state)
{
    for (auto _ : state)
        for (const QStringList &letters : typed)
            for (const QString &text : letters)
                benchmark::DoNotOptimize(plainFilter(text));
}

QStringList uidsOf(const std::vector<KeywordRow> &list)
{
    QStringList out;
    for (const KeywordRow &row : list)
        out << row.keyword.uid;
    return out;
}

// Ours and the references must give the same rows before their times mean anything.
bool resultsAgree()
{
    const std::vector<KeywordRow> separate = buildRows(false);
    if (separate.size() != rows().size())
        return false;
    for (size_t i = 0; i < rows().size(); ++i)
        if (separate[i].verdict != rows()[i].verdict || separate[i].builtIn != rows()[i].builtIn ||
            separate[i].leaderRelevance != rows()[i].leaderRelevance)
            return false;
    KeywordSort sort;
    for (KeywordColumn column : numberColumns)
        for (bool ascending : {true, false}) {
            sort.sortKey = column;
            sort.sortAscending = ascending;
            if (uidsOf(sortKeywordRows(sort, rows())) != uidsOf(plainSort(column, ascending)))
                return false;
        }
    KeywordFilters filters;
    for (const QStringList &letters : typed)
        for (const QString &text : letters) {
            filters.searchText = text;
            if (uidsOf(computeShownRows(filters, KeywordSort(), rows())) != uidsOf(plainFilter(text)))
                return false;
        }
    return true;
}

} // namespace

BENCHMARK(BM_C_SortEveryKey_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_C_SortEveryKey_Reference)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_D_TextFilterTyped_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_D_TextFilterTyped_Reference)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_F_RowsOneCache_Ours)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_F_RowsCachePerRow_Reference)->Unit(benchmark::kMillisecond)->Iterations(2);

int main(int argc, char **argv)
{
    if (!resultsAgree()) {
        std::fprintf(stderr, "keyword_table_bench: ours and the reference disagree\n");
        return 1;
    }
    return quorvel::bench::runPairs(
        argc, argv,
        {{"(c) sort by 8 columns both ways / std::sort on taken values", "BM_C_SortEveryKey_Ours",
          "BM_C_SortEveryKey_Reference", quorvel::bench::Ratio::Time},
         {"(d) text filter typed, 13 texts / contains loop", "BM_D_TextFilterTyped_Ours",
          "BM_D_TextFilterTyped_Reference", quorvel::bench::Ratio::Time},
         {"(f) 7,500 rows, one match cache / a cache per row", "BM_F_RowsOneCache_Ours",
          "BM_F_RowsCachePerRow_Reference", quorvel::bench::Ratio::Speed}});
}
