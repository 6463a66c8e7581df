/*
 * Builds the per-source lines of a hint by walking the source list and looking up each source's
 * two numbers in the row. The list sets the order, and a source that adds nothing is passed over.
 */
#include "app/keywords/views/market_source_lines.h"

#include "app/keywords/numbers/number_results.h"

namespace quorvel {

namespace {

const QString builtInId = QStringLiteral("ours");

bool builtInGivesBoth(const KeywordRow &row)
{
    if (!row.numberResults)
        return true;
    // Both numbers must be built-in: if another source gives just one of them, the built-in line
    // stays for comparison.
    return numberSourceId(row.numberResults->volume.source) == builtInId &&
        numberSourceId(row.numberResults->difficulty.source) == builtInId;
}

} // namespace

std::vector<MarketSourceLine> marketSourceLines(const KeywordRow &row, const std::vector<NumberSourceChoice> &sources)
{
    std::vector<MarketSourceLine> lines;
    // Built-in numbers alone do not open the list; a stored answer or a formula result is needed.
    if (row.numbersBySource.empty() && row.formulaResults.empty())
        return lines;
    const bool skipBuiltIn = builtInGivesBoth(row);
    for (const NumberSourceChoice &source : sources) {
        if (source.id == builtInId && skipBuiltIn)
            continue;
        MarketSourceLine line;
        line.name = source.name;
        line.volume = numberFromSource(row, source.id, NumberKind::volume);
        line.difficulty = numberFromSource(row, source.id, NumberKind::difficulty);
        if (!line.volume && !line.difficulty)
            continue;
        // The day stays unset when the source has numbers but no stored answer, or an answer with
        // an empty day.
        if (const auto stored = row.numbersBySource.find(source.id);
            stored != row.numbersBySource.end() && !stored->second.day.isEmpty())
            line.day = stored->second.day;
        lines.push_back(std::move(line));
    }
    return lines;
}

} // namespace quorvel
