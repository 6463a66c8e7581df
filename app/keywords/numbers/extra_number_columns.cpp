/*
 * Decides which number columns a keyword table has besides its main volume and difficulty. The
 * rows tell which kinds each source has numbers for, the leads tell which source already fills the
 * main columns, and the user's picks override the default visibility. allExtraNumberColumns builds
 * the full list, numberColumnPicks turns it into choices with a shown flag, and extraNumberColumns
 * returns the columns to display.
 */
#include "app/keywords/numbers/extra_number_columns.h"

#include "app/keywords/numbers/number_results.h"

namespace quorvel {

namespace {

// Compared with entry ids and with the main source's id to recognise the built-in source.
const QString builtInId = QStringLiteral("ours");
// Fixes the column order: a source's volume comes before its difficulty.
constexpr NumberKind kindsInOrder[] = {NumberKind::volume, NumberKind::difficulty};

QString mainSourceId(const NumberLeads &leads, EStore store, NumberKind kind)
{
    return numberSourceId(kind == NumberKind::volume ? volumeSourceFor(leads, store)
                                                     : difficultySourceFor(leads, store));
}

// An explicit pick wins, and a source or kind without one follows the default. A pick for the
// volume says nothing about the difficulty.
bool pickedShown(const ShownNumbers &picks, const QString &sourceId, NumberKind kind)
{
    const auto source = picks.find(sourceId);
    if (source != picks.end()) {
        const auto pick = source->second.find(kind);
        if (pick != source->second.end())
            return pick->second;
    }
    return columnShownByDefault(sourceId);
}

// The pointers refer into rows, so they hold only while that vector lives and is not resized.
std::vector<const KeywordRow *> pointersTo(const std::vector<KeywordRow> &rows)
{
    std::vector<const KeywordRow *> pointers;
    pointers.reserve(rows.size());
    for (const KeywordRow &row : rows)
        pointers.push_back(&row);
    return pointers;
}

std::set<NumberKind> sourceKindsOnRows(const std::vector<const KeywordRow *> &rows, const QString &sourceId)
{
    std::set<NumberKind> kinds;
    for (const KeywordRow *row : rows) {
        for (const NumberKind kind : kindsInOrder) {
            if (!kinds.count(kind) && numberFromSource(*row, sourceId, kind))
                kinds.insert(kind);
        }
        // Both kinds are found, so the remaining rows cannot add anything.
        if (kinds.size() == 2)
            return kinds;
    }
    // A source without a single number still gets both kinds when a row lists it among its stale
    // module formulas. One number of either kind on the rows rules this out, and then only the
    // kinds found count.
    if (kinds.empty()) {
        for (const KeywordRow *row : rows) {
            if (row->staleModuleFormulas.contains(sourceId))
                return {NumberKind::volume, NumberKind::difficulty};
        }
    }
    return kinds;
}

} // namespace

std::set<NumberKind> sourceKindsWithNumbers(const std::vector<KeywordRow> &rows, const QString &sourceId)
{
    return sourceKindsOnRows(pointersTo(rows), sourceId);
}

// The built-in source and formulas start hidden, and the other sources start shown.
// withNumberColumnShown relies on the same answer, so changing it also changes what stored picks
// leave unsaid.
bool columnShownByDefault(const QString &sourceId)
{
    return sourceId != builtInId && !formulaIdOf(sourceId);
}

namespace {

// Every column of a source with numbers on the rows; the built-in one only for a kind
// another source leads.
std::vector<ExtraNumberColumn> allExtraNumberColumns(const std::vector<NumberSourceChoice> &entries,
                                                     const std::vector<const KeywordRow *> &rows,
                                                     const NumberLeads &leads, EStore store)
{
    std::vector<ExtraNumberColumn> columns;
    for (const NumberSourceChoice &entry : entries) {
        const std::set<NumberKind> kinds = sourceKindsOnRows(rows, entry.id);
        for (const NumberKind kind : kindsInOrder) {
            if (!kinds.count(kind))
                continue;
            // The built-in numbers already fill the main column of this kind. Another source that
            // leads is kept here, and numberColumnPicks drops it.
            if (entry.id == builtInId && mainSourceId(leads, store, kind) == builtInId)
                continue;
            columns.push_back({entry.id, entry.name, entry.shortLabel, kind});
        }
    }
    return columns;
}

} // namespace

std::vector<NumberColumnPick> numberColumnPicks(const std::vector<NumberSourceChoice> &entries,
                                                const std::vector<KeywordRow> &rows, const NumberLeads &leads,
                                                EStore store, const ShownNumbers &picks)
{
    return numberColumnPicks(entries, pointersTo(rows), leads, store, picks);
}

std::vector<NumberColumnPick> numberColumnPicks(const std::vector<NumberSourceChoice> &entries,
                                                const std::vector<const KeywordRow *> &rows, const NumberLeads &leads,
                                                EStore store, const ShownNumbers &picks)
{
    std::vector<NumberColumnPick> out;
    for (ExtraNumberColumn &column : allExtraNumberColumns(entries, rows, leads, store)) {
        // The leading source is no choice for its own kind, but it can still be offered for the
        // other kind when a different source leads there.
        if (column.sourceId == mainSourceId(leads, store, column.kind))
            continue;
        // Has to be read before the column is moved from in the next statement.
        const bool shown = pickedShown(picks, column.sourceId, column.kind);
        out.push_back({std::move(column), shown});
    }
    return out;
}

std::vector<ExtraNumberColumn> extraNumberColumns(const std::vector<NumberSourceChoice> &entries,
                                                  const std::vector<KeywordRow> &rows, const NumberLeads &leads,
                                                  EStore store, const std::optional<ShownNumbers> &picks)
{
    // Absent picks and empty picks differ: without picks each column found is returned, including
    // hidden-by-default ones and a leading source's own, while an empty set applies the defaults
    // and leaves out the leading source.
    if (!picks)
        return allExtraNumberColumns(entries, pointersTo(rows), leads, store);
    std::vector<ExtraNumberColumn> shown;
    for (NumberColumnPick &pick : numberColumnPicks(entries, rows, leads, store, *picks)) {
        if (pick.shown)
            shown.push_back(std::move(pick.column));
    }
    return shown;
}

ShownNumbers withNumberColumnShown(const ShownNumbers &picks, const QString &sourceId, NumberKind kind, bool shown)
{
    ShownNumbers next = picks;
    // Works on a copy of the source's flags. The lookup adds an empty entry for a source not seen
    // before, which the erase below takes out again.
    std::map<NumberKind, bool> flags = next[sourceId];
    // Only departures from the default are stored. Showing a formula's volume stores true; hiding
    // it again erases the flag and, if it was the last one, the source's entry too.
    if (shown == columnShownByDefault(sourceId))
        flags.erase(kind);
    else
        flags[kind] = shown;
    if (flags.empty())
        next.erase(sourceId);
    else
        next[sourceId] = std::move(flags);
    return next;
}

} // namespace quorvel
