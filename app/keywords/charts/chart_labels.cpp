/*
 * Turns chart kinds and category ids into display text by picking the right table from the
 * translations passed in.
 */
#include "app/keywords/charts/chart_labels.h"

#include "app/texts/translations.h"

namespace quorvel {

namespace {

// The table is asked first whether it holds the id, so that a missing one shows as the id itself
// rather than as a blank label.
QString labelIn(const texts::OrderedTextMap &table, const QString &id)
{
    return table.contains(id) ? table.value(id) : id;
}

} // namespace

QString chartKindLabel(EChartKind kind, const texts::Translations &texts)
{
    const auto &kinds = texts.charts().kinds();
    switch (kind) {
    case EChartKind::free:
        return kinds.free();
    case EChartKind::paid:
        return kinds.paid();
    case EChartKind::grossing:
        return kinds.grossing();
    case EChartKind::trending:
        return kinds.trending();
    case EChartKind::newFree:
        return kinds.newFree();
    }
    return {};
}

QString chartCategoryLabel(EStore store, const QString &categoryId, const texts::Translations &texts)
{
    static const QString gamesPrefix = QStringLiteral("games/");
    const auto &categories = texts.charts().categories();
    switch (store) {
    case EStore::appStore:
        return labelIn(categories.appStore(), categoryId);
    case EStore::googlePlay:
        return labelIn(categories.googlePlay(), categoryId);
    case EStore::ruStore:
        // An id such as "games/puzzle" is looked up as "puzzle" in the games table. This test has
        // to come before the general table, which is asked with the whole id.
        if (categoryId.startsWith(gamesPrefix))
            return labelIn(categories.ruStoreGames(), categoryId.mid(gamesPrefix.size()));
        return labelIn(categories.ruStore(), categoryId);
    }
    return categoryId;
}

} // namespace quorvel
