/*
 * Turns the workspace's tallies into a row of clickable chips. rebuild() is the centre: it clears
 * the layout, reads counts, filters and market afresh, and adds the chips in a fixed order through
 * addChip(), leaving out those with nothing to count. A counts change or new theme colours rebuild
 * at once, while a change of the shown rows does so only if the Reading remembered in m_built no
 * longer matches. Clicks go to the workspace's filters or to the page's callbacks, and the strip
 * sees their effect only through the next rebuild.
 */
#include "app/ui/keywords/keyword_insights_strip.h"

#include "app/keywords/views/top_apps_layout.h"
#include "app/keywords/table/keyword_workspace.h"
#include "app/texts/translation_settings.h"
#include "app/texts/translations.h"
#include "app/ui/controls/count_chip.h"
#include "app/ui/core/text_colour.h"
#include "app/ui/core/theme_scope.h"
#include "app/ui/keywords/keyword_filter_actions.h"
#include "app/ui/keywords/keyword_view_helpers.h"
#include "app/ui/keywords/market_label.h"
#include "app/ui/keywords/wrap_layout.h"

#include <QSet>

namespace quorvel {

namespace {
constexpr int chipGap = 2;
// Counted into the strip's height only when there is at least one line of chips.
constexpr int gapAbove = 8;
constexpr int leadersLooked = 10;

int countOf(const std::map<EStance, int> &counts, EStance verdict)
{
    // A tally without an entry counts as 0, which leaves its chip out.
    const auto found = counts.find(verdict);
    return found == counts.end() ? 0 : found->second;
}

int countOf(const std::map<EChangeFilter, int> &counts, EChangeFilter change)
{
    const auto found = counts.find(change);
    return found == counts.end() ? 0 : found->second;
}
} // namespace

int weakLeaderCount(const std::vector<KeywordRow> &rows)
{
    // The set holds app ids, so an app that leads in several rows counts once: A in three rows and
    // B in one give 2.
    QSet<QString> apps;
    for (const KeywordRow &row : rows) {
        // Rows with fewer leaders are read to their end: 4 leaders give 4 looks, 25 give 10, none
        // give 0.
        const std::size_t looked = std::min<std::size_t>(row.leaders().size(), leadersLooked);
        for (std::size_t i = 0; i < looked; ++i)
            if (isLowRatedLeader(row.leaders()[i], row.keyword.marketCode))
                apps.insert(row.leaders()[i].id);
    }
    return int(apps.size());
}

KeywordInsightsStrip::KeywordInsightsStrip(KeywordWorkspace &workspace, KeywordInsightsActions actions, QWidget *parent)
    : QWidget(parent)
    , m_workspace(workspace)
    , m_actions(std::move(actions))
    , m_layout(new WrapLayout(chipGap, chipGap, this))
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // Shown rows can change without touching what the chips read, so this signal passes through a
    // comparison, while new counts always rebuild.
    connect(&workspace, &KeywordWorkspace::shownRowsChanged, this, &KeywordInsightsStrip::followShownRows);
    connect(&workspace, &KeywordWorkspace::countsChanged, this, &KeywordInsightsStrip::rebuild);
    rebuild();
}

QList<CountChip *> KeywordInsightsStrip::chips() const
{
    // Read from the layout, so the list has the order in which rebuild() added the chips.
    QList<CountChip *> chips;
    for (int i = 0; i < m_layout->count(); ++i)
        if (auto *chip = qobject_cast<CountChip *>(m_layout->itemAt(i)->widget()))
            chips.append(chip);
    return chips;
}

int KeywordInsightsStrip::heightForWidth(int width) const
{
    // With chips 50 high the strip asks for 58; without chips it asks for 0, so the gap does not
    // remain as a blank band.
    const int lines = m_layout->heightForWidth(width);
    return lines > 0 ? lines + gapAbove : 0;
}

QSize KeywordInsightsStrip::sizeHint() const
{
    const QSize lines = m_layout->sizeHint();
    return lines.isEmpty() ? QSize(0, 0) : lines + QSize(0, gapAbove);
}

void KeywordInsightsStrip::addChip(AppIcon icon, const QString &label, const QColor &colour, bool selected,
                                   std::function<void()> action, const QString &hint, const QString &name)
{
    auto *chip = new CountChip(icon, label, colour, selected, std::move(action), hint, this);
    chip->setObjectName(name);
    m_layout->addWidget(chip);
}

KeywordInsightsStrip::Reading KeywordInsightsStrip::readingNow() const
{
    // The members are values, so m_built is a snapshot that later changes in the workspace cannot
    // alter.
    return {m_workspace.filters(), m_workspace.market(), m_workspace.tableGeneration()};
}

void KeywordInsightsStrip::followShownRows()
{
    if (m_built != readingNow())
        rebuild();
}

void KeywordInsightsStrip::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // Each chip is given its colour when it is made, so new colours need new chips.
    if (takesNewColours(event))
        rebuild();
}

void KeywordInsightsStrip::rebuild()
{
    // Noted before the chips are built, so a later shownRowsChanged with the same reading is
    // dropped by followShownRows().
    m_built = readingNow();
    m_layout->clear();
    const auto &texts = texts::currentTranslations().keywords().insights();
    const RowCounts &counts = m_workspace.counts();
    const KeywordFilters &filters = m_workspace.filters();
    // While hidden keywords are shown, no rank or verdict chip is drawn as selected, whatever the
    // filters hold.
    const bool hiddenView = filters.showHidden;
    const bool allMarkets = !m_workspace.market();
    // The chips' actions outlive this call, so they copy this pointer and must not refer to the
    // function's locals.
    KeywordWorkspace *workspace = &m_workspace;

    const auto rankChip = [&](EChangeFilter member, AppIcon icon, const QString &label, const QColor &colour,
                              const QString &hint, const char *name) {
        if (countOf(counts.changes, member) <= 0)
            return;
        addChip(
            icon, label, colour, !hiddenView && filters.change == member,
            [workspace, member] { toggleRankFilter(*workspace, member); }, hint, QString::fromLatin1(name));
    };
    const auto verdictChip = [&](std::vector<EStance> verdicts, int count, AppIcon icon, const QString &label,
                                 const QColor &colour, const QString &hint, const char *name) {
        if (count <= 0)
            return;
        // The chip's whole list is compared, so a chip standing for several verdicts is matched as
        // one filter.
        const bool selected = !hiddenView && verdictFilterEquals(filters.verdicts, verdicts);
        addChip(
            icon, label, colour, selected, [workspace, verdicts] { toggleVerdictFilter(*workspace, verdicts); }, hint,
            QString::fromLatin1(name));
    };

    const auto changeCount = [&](EChangeFilter member) { return qint64(countOf(counts.changes, member)); };
    rankChip(EChangeFilter::leftTop, AppIcon::arrowDownRight, texts.leftTop({changeCount(EChangeFilter::leftTop)}),
             paletteScoreLow(this), texts.leftTopHint(), "leftTop");
    rankChip(EChangeFilter::enteredTop, AppIcon::arrowUpRight,
             texts.enteredTop({changeCount(EChangeFilter::enteredTop)}), paletteScoreHigh(this), texts.enteredTopHint(),
             "enteredTop");
    rankChip(EChangeFilter::down, AppIcon::sortDown, texts.down({changeCount(EChangeFilter::down)}),
             paletteScoreLow(this), texts.downHint(), "down");
    rankChip(EChangeFilter::up, AppIcon::sortUp, texts.up({changeCount(EChangeFilter::up)}), paletteScoreHigh(this),
             texts.upHint(), "up");

    const int push = countOf(counts.verdicts, EStance::push);
    const int hold = countOf(counts.verdicts, EStance::hold);
    const int target = countOf(counts.verdicts, EStance::target);
    const int maybe = countOf(counts.verdicts, EStance::maybe);
    verdictChip({EStance::push}, push, AppIcon::bolt, texts.quickWins({qint64(push)}), paletteScoreHigh(this),
                texts.quickWinsHint(), "push");
    verdictChip({EStance::hold}, hold, AppIcon::shield, texts.hold({qint64(hold)}), paletteScoreHigh(this),
                texts.holdHint(), "hold");
    verdictChip({EStance::target}, target, AppIcon::target, texts.targets({qint64(target)}), paletteTarget(this),
                texts.targetsHint(), "target");
    if (m_actions.isIdea)
        verdictChip({EStance::maybe}, maybe, AppIcon::helpCircle, texts.maybe({qint64(maybe)}),
                    verdictColour(this, EStance::maybe), texts.maybeHint(), "maybe");
    if (m_actions.isIdea && allMarkets) {
        // Offered only while no market is selected, as the click selects one; there may be no
        // leading market, and then there is no chip. It is never drawn as selected, since it jumps
        // instead of filtering.
        if (const std::optional<QString> best = m_workspace.leadingTargetMarket()) {
            const QString market = *best;
            auto select = m_actions.selectMarket;
            addChip(
                AppIcon::trophy, texts.bestCountry({marketFlagAndName(market)}), paletteScoreHigh(this), false,
                [select, market] {
                    if (select)
                        select(market);
                },
                texts.bestCountryHint(), QStringLiteral("bestMarket"));
        }
    }
    if (m_actions.isIdea) {
        // Muted keywords are left out first, so an app that leads only in muted rows adds nothing
        // to the number.
        std::vector<KeywordRow> visible;
        for (const KeywordRow &row : m_workspace.rowsInScope())
            if (!row.keyword.muted)
                visible.push_back(row);
        if (const int weak = weakLeaderCount(visible); weak > 0) {
            auto show = m_actions.showTopApps;
            const bool selected = m_actions.topAppsShown && m_actions.topAppsShown();
            addChip(
                AppIcon::starHalf, texts.lowRated({qint64(weak)}), paletteScoreMid(this), selected,
                [show] {
                    if (show)
                        show();
                },
                texts.lowRatedHint(), QStringLiteral("weakLeaders"));
        }
    }
    // Three verdicts share one chip: 2 swap, 1 dead and 4 review show as 7, and the click filters
    // by all three together.
    const int cleanUp = countOf(counts.verdicts, EStance::swap) + countOf(counts.verdicts, EStance::dead) +
        countOf(counts.verdicts, EStance::review);
    verdictChip({EStance::swap, EStance::dead, EStance::review}, cleanUp, AppIcon::brush,
                texts.cleanUp({qint64(cleanUp)}), paletteScoreMid(this), texts.cleanUpHint(), "cleanUp");
    if (allMarkets) {
        // Follows the order of the app's own markets, and a market missing from the counts is as
        // empty as one with 0. With markets de, fr, it and counts de 5, it 0, the list is fr, it:
        // the chip says 2 and the click selects fr.
        QStringList empty;
        for (const QString &market : m_workspace.table().app.markets) {
            const auto found = counts.markets.find(market);
            if (found == counts.markets.end() || found->second <= 0)
                empty << market;
        }
        if (!empty.isEmpty()) {
            const QString first = empty.front();
            auto select = m_actions.selectMarket;
            addChip(
                AppIcon::worldSearch, texts.emptyCountries({qint64(empty.size())}), paletteViolet(this), false,
                [select, first] {
                    if (select)
                        select(first);
                },
                texts.emptyCountriesHint(), QStringLiteral("emptyMarkets"));
        }
    }
    const int unchecked = countOf(counts.verdicts, EStance::unchecked);
    verdictChip({EStance::unchecked}, unchecked, AppIcon::hourglass, texts.notScanned({qint64(unchecked)}),
                paletteTextSecondary(this), texts.notScannedHint(), "unchecked");
    // The one chip that depends on no number: it is there whenever the page supplies an action.
    if (m_actions.lastAction)
        addChip(AppIcon::sparkle, texts.morePhrases(), paletteViolet(this), false, m_actions.lastAction,
                texts.morePhrasesHint(), QStringLiteral("findMore"));
    // The chips may now need more or fewer lines, so the parent's layout has to ask for the height
    // again.
    updateGeometry();
}

} // namespace quorvel
