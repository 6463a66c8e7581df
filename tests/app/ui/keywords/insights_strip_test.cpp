// The quick filters over the keyword table: which chips show, in which order, with which
// counts, and what a real click on each leaves in the workspace's filters.
#include "app/keywords/views/top_apps_layout.h"
#include "app/keywords/table/keyword_workspace.h"
#include "app/ui/controls/count_chip.h"
#include "app/ui/keywords/keyword_filter_actions.h"
#include "app/ui/keywords/keyword_insights_strip.h"
#include "tests/app/ui/controls/control_probes.h"
#include "tests/app/ui/keywords/keyword_page_fixture.h"

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::test;

namespace {

// Puts a quick-filter strip over a table of known verdicts and rank changes, then reads its chips
// and clicks them. The workspace holds the filters: a click changes them there, and after settle()
// the chips show the new state. Chips are looked up by object name each time and not kept, as the
// strip's set of chips changes with the table and the market. The two market chips and the extra
// action work through callbacks instead of filters. The last test leaves the strip aside and
// checks the rule for weak leaders on plain app cards.
QStringList chipNames(const KeywordInsightsStrip &strip)
{
    QStringList names;
    for (CountChip *chip : strip.chips())
        names << chip->objectName();
    return names;
}

// Gives null when the strip has no such chip. Callers use the result directly, so they ask only
// for chips the case is known to show.
CountChip *chipNamed(const KeywordInsightsStrip &strip, const QString &name)
{
    for (CountChip *chip : strip.chips())
        if (chip->objectName() == name)
            return chip;
    return nullptr;
}

// At least one row for every verdict and rank-change chip. The top is ten places: 8 to 12 leaves
// it and 14 to 2 enters it, while 7 to 5 stays inside and counts as up. The muted push row is
// there to be left out of the counts.
std::vector<RowFields> mixedRows()
{
    return {
        {.phrase = "a", .verdict = EStance::push, .rank = 12, .rankBefore = 8}, // left the top
        {.phrase = "b", .verdict = EStance::hold, .rank = 2, .rankBefore = 14}, // entered it
        {.phrase = "c", .verdict = EStance::target, .rank = 30, .rankBefore = 20}, // down
        {.phrase = "d", .verdict = EStance::push, .rank = 5, .rankBefore = 7}, // up
        {.phrase = "e", .verdict = EStance::dead},
        {.phrase = "f", .verdict = EStance::maybe},
        {.phrase = "g"}, // never scanned
        {.phrase = "h", .verdict = EStance::push, .muted = true},
    };
}

} // namespace

TEST(KeywordInsightsStrip, ShowsTheChipsOfAnAppAndOfAnIdeaInOrderWithTheirCounts)
{
    // The same rows in each case, so the differences come from the kind of app, its markets and
    // the action. A second market, "de", has no rows and brings the empty-markets chip; an idea
    // adds "maybe" and "bestMarket".
    const struct
    {
        const char *name;
        EAppKind kind;
        QStringList markets;
        bool withAction;
        QStringList chips;
    } cases[] = {
        {"an app in one market",
         EAppKind::mine,
         {"us"},
         false,
         {"leftTop", "enteredTop", "down", "up", "push", "hold", "target", "cleanUp", "unchecked"}},
        {"an app over two markets, one empty",
         EAppKind::mine,
         {"us", "de"},
         false,
         {"leftTop", "enteredTop", "down", "up", "push", "hold", "target", "cleanUp", "emptyMarkets", "unchecked"}},
        {"an idea over two markets with its action",
         EAppKind::idea,
         {"us", "de"},
         true,
         {"leftTop", "enteredTop", "down", "up", "push", "hold", "target", "maybe", "bestMarket", "cleanUp",
          "emptyMarkets", "unchecked", "findMore"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ThemedWindow window(true, false);
        KeywordWorkspace workspace;
        workspace.setTable(fixtureTable(mixedRows(), c.markets, c.kind));
        int found = 0;
        KeywordInsightsActions actions{.isIdea = c.kind == EAppKind::idea};
        // The findMore chip exists only when this callback is set, and it comes last.
        if (c.withAction)
            actions.lastAction = [&] { ++found; };
        auto *strip = new KeywordInsightsStrip(workspace, actions, window.widget());
        settle(workspace);
        EXPECT_EQ(chipNames(*strip), c.chips);
        // Hidden rows are left out of every count: two push rows, not three.
        EXPECT_EQ(chipNamed(*strip, "push")->label(), "2 quick wins");
        EXPECT_EQ(chipNamed(*strip, "leftTop")->label(), "1 left the top 10");
        if (c.withAction) {
            // No layout sizes the strip here, and its height depends on the width, so it is sized
            // by hand before a click can land on a chip.
            strip->resize(900, strip->heightForWidth(900));
            ASSERT_TRUE(window.show(QSize(900, 200)));
            clickWidget(chipNamed(*strip, "findMore"));
            EXPECT_EQ(found, 1);
        }
    }
}

TEST(KeywordInsightsStrip, AClickStartsFromClearedFiltersAndASecondClickUndoesIt)
{
    ThemedWindow window(false, false);
    KeywordWorkspace workspace;
    workspace.setTable(fixtureTable(mixedRows()));
    auto *strip = new KeywordInsightsStrip(workspace, {}, window.widget());
    settle(workspace);
    strip->resize(900, strip->heightForWidth(900));
    ASSERT_TRUE(window.show(QSize(900, 200)));

    // {push, hold} set elsewhere, with a volume bound: the push chip leaves {push} alone.
    KeywordFilters set = workspace.filters();
    // Two verdicts at once match no single chip: push is selected only when it is the one verdict
    // set.
    set.verdicts = {EStance::push, EStance::hold};
    set.minVolume = 40;
    set.upToRank = 12;
    set.searchText = "re";
    workspace.setFilters(set);
    settle(workspace);
    EXPECT_FALSE(chipNamed(*strip, "push")->isSelected());
    clickWidget(chipNamed(*strip, "push"));
    settle(workspace);
    EXPECT_EQ(workspace.filters().verdicts, std::vector<EStance>{EStance::push});
    // The volume bound goes with the click, unlike the rank bound and the search text below.
    EXPECT_EQ(workspace.filters().minVolume, std::nullopt);
    EXPECT_EQ(workspace.filters().upToRank, 12); // the rank bound and the search stay
    EXPECT_EQ(workspace.filters().searchText, "re");
    EXPECT_TRUE(chipNamed(*strip, "push")->isSelected());

    // A rank chip clears the verdict chip's filter, and the reverse.
    clickWidget(chipNamed(*strip, "leftTop"));
    settle(workspace);
    EXPECT_TRUE(workspace.filters().verdicts.empty());
    // Verdict and rank-change filters exclude each other when set by chips: leftTop emptied the
    // verdicts, and a verdict chip later resets the change to any.
    EXPECT_EQ(workspace.filters().change, EChangeFilter::leftTop);
    EXPECT_TRUE(chipNamed(*strip, "leftTop")->isSelected());
    EXPECT_FALSE(chipNamed(*strip, "push")->isSelected());
    // A second click on the selected chip takes its filter off again and does not bring back the
    // push filter from before it.
    clickWidget(chipNamed(*strip, "leftTop"));
    settle(workspace);
    EXPECT_EQ(workspace.filters().change, EChangeFilter::any);
    clickWidget(chipNamed(*strip, "cleanUp"));
    settle(workspace);
    // One chip may stand for several verdicts; cleanUp sets three together, and the next chip
    // clears them all.
    EXPECT_EQ(workspace.filters().verdicts.size(), 3u);
    clickWidget(chipNamed(*strip, "up"));
    settle(workspace);
    EXPECT_TRUE(workspace.filters().verdicts.empty());
    EXPECT_EQ(workspace.filters().change, EChangeFilter::up);
    clickWidget(chipNamed(*strip, "push"));
    settle(workspace);
    EXPECT_EQ(workspace.filters().verdicts, std::vector<EStance>{EStance::push});
    clickWidget(chipNamed(*strip, "push"));
    settle(workspace);
    EXPECT_TRUE(workspace.filters().verdicts.empty());
    EXPECT_EQ(workspace.filters().change, EChangeFilter::any);
    EXPECT_FALSE(chipNamed(*strip, "push")->isSelected());
}

TEST(KeywordInsightsStrip, TheHiddenViewSelectsNoChipAndAClickLeavesIt)
{
    ThemedWindow window(true, true);
    KeywordWorkspace workspace;
    workspace.setTable(fixtureTable(mixedRows()));
    auto *strip = new KeywordInsightsStrip(workspace, {}, window.widget());
    KeywordFilters hidden;
    hidden.showHidden = true;
    // This filter alone would select the push chip; in the hidden view it must not.
    hidden.verdicts = {EStance::push};
    workspace.setFilters(hidden);
    settle(workspace);
    strip->resize(900, strip->heightForWidth(900));
    ASSERT_TRUE(window.show(QSize(900, 200)));
    for (CountChip *chip : strip->chips())
        EXPECT_FALSE(chip->isSelected()) << chip->objectName().toStdString();
    // The click both leaves the hidden view and replaces the push verdict with hold.
    clickWidget(chipNamed(*strip, "hold"));
    settle(workspace);
    EXPECT_FALSE(workspace.filters().showHidden);
    EXPECT_EQ(workspace.filters().verdicts, std::vector<EStance>{EStance::hold});
}

TEST(KeywordInsightsStrip, MarketChipsJumpAndOneMarketOrNoKeywordsShowsNothing)
{
    ThemedWindow window(true, false);
    KeywordWorkspace workspace;
    // The idea's best market is the one with the most target rows; "fr" and "jp" are empty.
    workspace.setTable(fixtureTable({{.phrase = "a", .market = "de", .verdict = EStance::target},
                                     {.phrase = "b", .market = "us", .verdict = EStance::target},
                                     {.phrase = "c", .market = "us", .verdict = EStance::target}},
                                    {"de", "fr", "us", "jp"}, EAppKind::idea));
    QStringList selected;
    // The callback only notes the market and does not change the workspace, so both market chips
    // are still there for the second click.
    auto *strip = new KeywordInsightsStrip(
        workspace, {.isIdea = true, .selectMarket = [&](const QString &code) { selected << code; }}, window.widget());
    settle(workspace);
    strip->resize(900, strip->heightForWidth(900));
    ASSERT_TRUE(window.show(QSize(900, 200)));
    EXPECT_EQ(chipNames(*strip), QStringList({"target", "bestMarket", "emptyMarkets"}));
    EXPECT_EQ(chipNamed(*strip, "emptyMarkets")->label(), "2 countries without keywords");
    EXPECT_TRUE(chipNamed(*strip, "bestMarket")->label().contains("United States"));
    clickWidget(chipNamed(*strip, "bestMarket"));
    clickWidget(chipNamed(*strip, "emptyMarkets"));
    // Best is us, with 2 target rows against 1 in de. The empty-markets chip counts two but jumps
    // to the first of them, "fr".
    EXPECT_EQ(selected, QStringList({"us", "fr"}));

    // One market selected: neither market chip.
    workspace.setMarket("us");
    settle(workspace);
    EXPECT_EQ(chipNames(*strip), QStringList({"target"}));

    // No keywords in the app's one market (opened with that market selected): no chip,
    // and the strip takes no space.
    workspace.setTable(fixtureTable({}, {"us"}));
    settle(workspace);
    EXPECT_TRUE(strip->chips().isEmpty());
    // Height and size hint are both checked because a layout may ask for either.
    EXPECT_EQ(strip->heightForWidth(900), 0);
    EXPECT_EQ(strip->sizeHint(), QSize(0, 0));
}

TEST(KeywordInsightsStrip, WeakLeadersAreRatedBelowFourAndBigForTheirStore)
{
    // Makes a card with only the fields the rule looks at; installs are left out unless given.
    const auto card = [](const char *id, std::optional<double> stars, qint64 ratings,
                         std::optional<qint64> installs = std::nullopt) {
        AppCard c;
        c.id = id;
        c.stars = stars;
        c.ratings = ratings;
        c.installs = installs;
        return c;
    };
    // Pairs of cards sit on either side of each limit. Stars must be below 4.0, and a rating of
    // 0.0 or none at all does not count as weak. In "us" 5'000 ratings are enough and 4'999 are
    // not; in "rs-ru" the limit lies at 1'000. In the "gp-" markets either many installs or 5'000
    // ratings will do: 150'000 installs pass with 10 ratings, while 99'999 with 4'999 fail. The
    // market " GP-de" shows that case and outer blanks do not matter.
    const struct
    {
        AppCard card;
        const char *market;
        bool weak;
    } cases[] = {
        {card("a", 4.0, 90'000), "us", false},
        {card("b", 0.0, 90'000), "us", false},
        {card("c", std::nullopt, 90'000), "us", false},
        {card("d", 3.9, 5'000), "us", true},
        {card("e", 3.9, 4'999), "us", false},
        {card("f", 3.0, 10, 150'000), "gp-us", true},
        {card("g", 3.0, 4'999, 99'999), "gp-us", false},
        {card("h", 3.0, 5'000), " GP-de", true},
        {card("i", 3.0, 1'000), "rs-ru", true},
        {card("j", 3.0, 999), "rs-ru", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(isLowRatedLeader(c.card, c.market), c.weak) << c.card.id.toStdString() << " " << c.market;

    // The same app over two phrases counts once; the eleventh result is not looked at.
    KeywordRow first = fixtureRow({.phrase = "x"});
    KeywordRow second = fixtureRow({.phrase = "y"});
    // Eleven leaders in each phrase, with a weak one in fourth place and another in eleventh.
    // Counting the eleventh or counting per phrase would each give 2 instead of 1, and both
    // together 4.
    std::vector<AppCard> leaders(11, card("strong", 4.5, 100'000));
    leaders[3] = card("weak", 3.5, 9'000);
    leaders[10] = card("late", 3.5, 9'000);
    first.editSearch().leaders = SharedVector<AppCard>(leaders);
    second.editSearch().leaders = SharedVector<AppCard>(leaders);
    EXPECT_EQ(weakLeaderCount({first, second}), 1);
}
