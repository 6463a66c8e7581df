/*
 * Fills in the day-by-day history of an export's entries by one of two roads, chosen from the
 * sources that lead in the settings. When a user formula leads, each keyword is read on its own
 * through readRowHistory; otherwise the past points of the searched keywords come in one bulk read
 * and are turned into days in memory. The data is taken by value, changed in place and handed back
 * with its entries in the same order. On either road a stop throws ExportCancelled, so a caller
 * gets no half-filled data.
 */
#include "app/keywords/export/export_history.h"

#include "app/core/db/keyword_stores.h"
#include "app/core/util/failures.h"
#include "app/keywords/numbers/number_results.h"

namespace quorvel {

QCoro::Task<KeywordExportData> withExportHistory(RowHistorySources sources, KeywordExportData data,
                                                 std::map<QString, double> marketScales,
                                                 std::optional<QString> firstDay, std::function<bool()> stopped,
                                                 std::function<void(int done, int total)> progress)
{
    // With no database there is nothing to read, so the entries go back with the history they came
    // with.
    if (!sources.database)
        co_return data;
    const AppSettings settings = sources.settings ? sources.settings() : defaultSettings();
    DayNumbersContext shared;
    shared.volumeSource = volumeSourceFor(settings.leads, data.app.store);
    shared.difficultySource = difficultySourceFor(settings.leads, data.app.store);
    const bool formulaLeads = shared.volumeSource.kind == NumberLead::Kind::formula ||
        shared.difficultySource.kind == NumberLead::Kind::formula;
    const bool builtInLeads =
        shared.volumeSource.kind == NumberLead::Kind::ours && shared.difficultySource.kind == NumberLead::Kind::ours;
    const bool withRank = data.app.kind != EAppKind::idea;

    // Needs a leading formula and at least one saved formula. A formula that leads with none saved
    // falls through to the bulk read, where builtInLeads is false and stored results are looked
    // up.
    if (formulaLeads && !settings.formulas.empty()) {
        // A user formula works each day out again: the one keyword's history, as its panel reads it.
        const int total = int(data.entries.size());
        int done = 0;
        for (KeywordWithHistory &entry : data.entries) {
            if (stopped && stopped())
                throw ExportCancelled();
            // A market missing from the scales is read at 1.0.
            const auto found = marketScales.find(entry.row.keyword.marketCode);
            auto reading = readRowHistory(sources, data.app, entry.row,
                                          found == marketScales.end() ? 1.0 : found->second, firstDay);
            entry.history = co_await reading;
            if (progress)
                progress(++done, total);
        }
        co_return data;
    }

    std::vector<TrackedKeyword> keywords;
    QStringList phrases;
    QStringList markets;
    for (const KeywordWithHistory &entry : data.entries) {
        // Entries without a day take no part. The three lists grow together, so phrase and market
        // at one index belong to the same keyword.
        if (!entry.row.day())
            continue;
        keywords.push_back(trackedKeywordFromRow(entry.row.keyword));
        phrases << entry.row.keyword.phrase;
        markets << entry.row.keyword.marketCode;
    }
    if (keywords.empty())
        co_return data;
    const VerdictRules rules = sources.rules ? sources.rules() : VerdictRules();
    PastPointsControl control;
    control.stopped = stopped;
    control.progress = progress;
    auto reading = pastPointsOf(*sources.database, firstDay, std::move(keywords), std::move(marketScales),
                                data.app.storeId, rules, control);
    const QHash<QString, std::vector<ChosenNumbers>> points = co_await reading;
    // Asked again after the read, so the points of a read stopped midway are not turned into
    // history.
    if (stopped && stopped())
        throw ExportCancelled();

    QHash<QString, std::vector<PhraseNumber>> numbers;
    QHash<QString, std::vector<FormulaResult>> results;
    // With the built-in numbers leading both volume and difficulty, these maps stay empty and are
    // not looked at below.
    if (!builtInLeads && sources.numbers) {
        auto numbering = sources.numbers->phraseNumbersByPhraseMarket(phrases, markets);
        numbers = co_await numbering;
        auto resulting = sources.numbers->formulaResultsByPhraseMarket(data.app.id, phrases, markets);
        results = co_await resulting;
        if (sources.formulaModules)
            shared.moduleVersions = sources.formulaModules(data.app.store);
    }
    for (KeywordWithHistory &entry : data.entries) {
        const auto found = points.constFind(entry.row.keyword.uid);
        // Entries left out of the read keep the history they came with.
        if (found == points.constEnd())
            continue;
        // Copied for each entry, so one phrase's numbers can't reach the next, while sources and
        // module versions stay common.
        DayNumbersContext context = shared;
        if (!builtInLeads) {
            const QString key = phraseMarketKey(entry.row.keyword.phrase, entry.row.keyword.marketCode);
            context.numbers = numbers.value(key);
            context.moduleFormulaResults = results.value(key);
        }
        entry.history = keywordHistoryPoints(*found, context, withRank);
    }
    co_return data;
}

} // namespace quorvel
