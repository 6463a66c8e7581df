#include "app/keywords/numbers/extra_number_columns.h"

#include "app/keywords/numbers/number_results.h"

namespace quorvel {

namespace {

const QString builtInId = QStringLiteral("ours");
constexpr NumberKind kindsInOrder[] = {NumberKind::volume, NumberKind::difficulty};

QString mainSourceId(const NumberLeads &leads, EStore store, NumberKind kind)
{
    return numberSourceId(kind == NumberKind::volume ? volumeSourceFor(leads, store)
                                                     : difficultySourceFor(leads, store));
}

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

} // namespace

std::set<NumberKind> sourceKindsWithNumbers(const std::vector<KeywordRow> &rows, const QString &sourceId)
{
    std::set<NumberKind> kinds;
    for (const KeywordRow &row : rows) {
        for (const NumberKind kind : kindsInOrder) {
            if (!kinds.count(kind) && numberFromSource(row, sourceId, kind))
                kinds.insert(kind);
        }
        if (kinds.size() == 2)
            return kinds;
    }
    if (kinds.empty()) {
        for (const KeywordRow &row : rows) {
            if (row.staleModuleFormulas.contains(sourceId))
                return {NumberKind::volume, NumberKind::difficulty};
        }
    }
    return kinds;
}

bool columnShownByDefault(const QString &sourceId)
{
    return sourceId != builtInId && !formulaIdOf(sourceId);
}

std::vector<ExtraNumberColumn> extraNumberColumns(const std::vector<NumberSourceChoice> &entries,
                                                  const std::vector<KeywordRow> &rows, const NumberLeads &leads,
                                                  EStore store, const std::optional<ShownNumbers> &picks)
{
    std::vector<ExtraNumberColumn> columns;
    for (const NumberSourceChoice &entry : entries) {
        const std::set<NumberKind> kinds = sourceKindsWithNumbers(rows, entry.id);
        for (const NumberKind kind : kindsInOrder) {
            if (!kinds.count(kind))
                continue;
            const QString mainId = mainSourceId(leads, store, kind);
            if (entry.id == builtInId && mainId == builtInId)
                continue;
            if (picks && (entry.id == mainId || !pickedShown(*picks, entry.id, kind)))
                continue;
            columns.push_back({entry.id, entry.name, entry.shortLabel, kind});
        }
    }
    return columns;
}

} // namespace quorvel
