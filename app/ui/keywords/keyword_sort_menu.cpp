/*
 * Works out which columns the rows can be sorted by, words each one, and shows the current one on
 * a pill whose menu writes the choice back to the workspace. A choice travels as text, either the
 * enum name of a column or the starred-first value, and choose() tells the two apart. The pill
 * gets its menu lines through a callback that reads the workspace's order, while rebuild() runs on
 * shownRowsChanged to bring the label and the arrow up to date.
 */
#include "app/ui/keywords/keyword_sort_menu.h"

#include "app/keywords/table/keyword_workspace.h"
#include "app/texts/translation_settings.h"
#include "app/texts/translations.h"
#include "app/ui/keywords/history_sparkline.h"

#include <QHBoxLayout>

namespace quorvel {

std::vector<KeywordColumn> keywordSortChoices(bool allMarkets, bool isIdea)
{
    // For an idea over all markets the result is keyword, market, direct, floor, volume,
    // difficulty, verdict; for an app in one market it is keyword, rank, change, period and the
    // same last three.
    std::vector<KeywordColumn> choices{KeywordColumn::keyword};
    if (allMarkets)
        choices.push_back(KeywordColumn::market);
    if (isIdea) {
        choices.push_back(KeywordColumn::direct);
        choices.push_back(KeywordColumn::floor);
    } else {
        choices.push_back(KeywordColumn::rank);
        choices.push_back(KeywordColumn::change);
        choices.push_back(KeywordColumn::period);
    }
    choices.insert(choices.end(), {KeywordColumn::volume, KeywordColumn::difficulty, KeywordColumn::verdict});
    return choices;
}

QString keywordSortLabel(const KeywordWorkspace &workspace, KeywordColumn column, const KeywordPageFacts &facts)
{
    const auto &texts = texts::currentTranslations();
    const auto &columns = texts.keywords().columns();
    const auto &order = texts.keywords().order();
    const KeywordSort &sort = workspace.sort();
    switch (column) {
    case KeywordColumn::keyword:
        return columns.keyword();
    case KeywordColumn::market:
        return columns.country();
    case KeywordColumn::rank:
        return columns.rank();
    case KeywordColumn::change:
        return columns.move();
    case KeywordColumn::direct:
        return columns.direct();
    case KeywordColumn::floor:
        return columns.floor();
    case KeywordColumn::volume:
        return columns.volume();
    case KeywordColumn::difficulty:
        return columns.difficulty();
    case KeywordColumn::verdict:
        return columns.verdict();
    case KeywordColumn::day:
        // A day sort that carries no day falls back to the name of the rank column.
        return sort.sortDay ? order.day({dayAndMonthText(*sort.sortDay)}) : columns.rank();
    case KeywordColumn::period:
        // A period below one day has no number to show and takes the "since" wording; 7 gives the
        // text with 7 in it.
        return workspace.periodDays() < 1 ? order.periodSince() : order.periodDays({qint64(workspace.periodDays())});
    case KeywordColumn::rival: {
        if (!sort.sortRivalId)
            return QString();
        // The name lookup may be unset or give an empty name; in both cases the id itself stands
        // in, so the label still tells which rival is meant.
        const QString name = facts.rivalName ? facts.rivalName(*sort.sortRivalId) : QString();
        return order.rival({name.isEmpty() ? *sort.sortRivalId : name});
    }
    case KeywordColumn::source: {
        if (!sort.sortSource)
            return columns.volume();
        const bool volume = sort.sortSource->kind == NumberKind::volume;
        // The built-in source has texts of its own, so it needs no name lookup. Any kind other
        // than volume is worded as difficulty.
        if (sort.sortSource->sourceId == QLatin1String("ours"))
            return volume ? texts.numbers().builtInVolume() : texts.numbers().builtInDifficulty();
        const QString name = facts.sourceName ? facts.sourceName(sort.sortSource->sourceId) : QString();
        return order.column(
            {volume ? columns.volume() : columns.difficulty(), name.isEmpty() ? sort.sortSource->sourceId : name});
    }
    }
    return QString();
}

QList<MenuEntry> keywordSortEntries(const KeywordWorkspace &workspace, const KeywordPageFacts &facts)
{
    const KeywordSort &sort = workspace.sort();
    // No chosen market means that all markets are shown, which adds the market column.
    const std::vector<KeywordColumn> choices = keywordSortChoices(!workspace.market(), facts.isIdea);
    QList<MenuEntry> entries;
    const auto line = [&](KeywordColumn column) {
        MenuEntry entry;
        entry.text = keywordSortLabel(workspace, column, facts);
        entry.value = enumName(column);
        entry.tick = column == sort.sortKey;
        return entry;
    };
    // The order can rest on a column that is not offered, such as a day, a rival or a source, or
    // the market once a single one is chosen. Its line goes first, so the menu still has a tick
    // for the current column.
    if (std::find(choices.begin(), choices.end(), sort.sortKey) == choices.end())
        entries.append(line(sort.sortKey));
    for (KeywordColumn column : choices)
        entries.append(line(column));
    MenuEntry favorites;
    favorites.text = texts::currentTranslations().keywords().order().favoritesFirst();
    // Shares one value space with the enum names of the columns, so it must differ from all of
    // them.
    favorites.value = favoritesFirstValue;
    favorites.tick = sort.favoritesFirst;
    favorites.dividerBefore = true;
    entries.append(favorites);
    return entries;
}

KeywordSortMenu::KeywordSortMenu(KeywordWorkspace &workspace, KeywordPageFacts facts, QWidget *parent)
    : QWidget(parent)
    , m_workspace(workspace)
    , m_facts(std::move(facts))
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(&workspace, &KeywordWorkspace::shownRowsChanged, this, &KeywordSortMenu::rebuild);
    rebuild();
}

void KeywordSortMenu::rebuild()
{
    const KeywordSort &sort = m_workspace.sort();
    PagePillLook look;
    look.icon = sort.sortAscending ? AppIcon::sortUp : AppIcon::sortDown;
    look.iconSide = 14;
    look.greatestLabelWidth = 200;
    look.hint = texts::currentTranslations().keywords().order().hint();
    const QString label = keywordSortLabel(m_workspace, sort.sortKey, m_facts);
    if (m_pill) {
        // An early return here leaves the pill untouched when neither the column's text nor the
        // direction has changed.
        if (m_pill->label() == label && m_pill->look().icon == look.icon)
            return; // new rows in the same order
        // In place: a menu open over the pill keeps its owner.
        m_pill->setLabelAndLook(label, look);
        updateGeometry();
        return;
    }
    // Made once, on the call from the constructor. Both callbacks capture this object, which is
    // sound because the pill is its child and goes with it.
    m_pill = new PagePill(
        label, look, [this] { return keywordSortEntries(m_workspace, m_facts); },
        [this](const QVariant &value) { choose(value); }, {}, this);
    m_pill->setObjectName(QStringLiteral("sortPill"));
    layout()->addWidget(m_pill);
    updateGeometry();
}

void KeywordSortMenu::choose(const QVariant &value)
{
    const QString text = value.toString();
    if (text == favoritesFirstValue) {
        // Works on a copy and flips one flag, so the column and direction stay as they are.
        KeywordSort sort = m_workspace.sort();
        sort.favoritesFirst = !sort.favoritesFirst;
        m_workspace.setSort(std::move(sort));
        return;
    }
    // Text that names no column leaves the order unchanged.
    if (const std::optional<KeywordColumn> column = tryEnumFromName<KeywordColumn>(text))
        m_workspace.setKeywordSort(*column);
}

} // namespace quorvel
