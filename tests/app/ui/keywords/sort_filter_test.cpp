// The sort menu, the filters button and the filter strip, each alone in a themed window:
// real clicks on the pills, the menus' lines and the whole-number dialog typed into; the
// workspace's order and filters read afterwards, and the preference file read back.
#include "app/core/prefs/preferences_access.h"
#include "app/core/settings/notice_service.h"
#include "app/keywords/table/keyword_workspace.h"
#include "app/ui/controls/app_dialog.h"
#include "app/ui/glass/text_field.h"
#include "app/ui/keywords/filter_chips_row.h"
#include "app/ui/keywords/filters_button.h"
#include "app/ui/keywords/keyword_sort_menu.h"
#include "app/ui/keywords/page_pill.h"
#include "tests/app/ui/controls/control_probes.h"
#include "tests/app/ui/keywords/keyword_page_fixture.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::test;

namespace {

// The menu texts below count these rows: one push, two target, one starred and one hidden, and
// none is marked as a brand. Adding or changing a row changes expectations such as "Target · 2"
// and "Hidden · 1".
std::vector<RowFields> filterRows()
{
    return {
        {.phrase = "recipe book",
         .verdict = EStance::push,
         .rank = 4,
         .rankBefore = 6,
         .volume = 50,
         .difficulty = 40,
         .favorite = true},
        {.phrase = "grocery list", .verdict = EStance::target, .rank = 30, .volume = 70, .difficulty = 20},
        {.phrase = "meal plan", .verdict = EStance::target, .volume = 33, .difficulty = 90},
        {.phrase = "old phrase", .verdict = EStance::dead, .muted = true},
    };
}

// Opens the pill's menu and clicks the line with the text.
bool pickFromMenu(QWidget *window, QWidget *pill, const QString &text)
{
    clickWidget(pill);
    if (!spinUntil([&] { return MenuLayer::openIn(window) != nullptr; }))
        return false;
    // The line is looked up by its exact text, counts included, and a missing line fails the pick
    // instead of being clicked through a null pointer.
    MenuEntryRow *row = openMenuLine(window, text);
    if (!row)
        return false;
    clickWidget(row);
    // Success means that the menu closed again. The verdict menu stays open after a choice, so it
    // cannot be driven through this helper and its test clicks the lines itself.
    return spinUntil([&] { return MenuLayer::openIn(window) == nullptr; });
}

// Types the number into the open whole-number dialog and presses Enter (or Escape).
bool answerNumberDialog(QWidget *window, const QString &digits, bool confirm = true)
{
    // The dialog follows the menu choice that asks for it, so it is waited for and not expected to
    // be there at once.
    if (!spinUntil([&] { return DialogLayer::openIn(window) != nullptr; }))
        return false;
    auto *field = DialogLayer::openIn(window)->findChild<TextField *>("numberField");
    if (!field)
        return false;
    // The dialog may open with the current value filled in. Selecting it lets the digits replace
    // it; otherwise they would be added to the old ones.
    field->selectAll();
    QTest::keyClicks(field, digits);
    QTest::keyClick(field, confirm ? Qt::Key_Return : Qt::Key_Escape);
    // True says that the dialog closed, by Enter or by Escape, not that a number was taken. A
    // number outside the bounds keeps it open, and the wait then fails.
    return spinUntil([&] { return DialogLayer::openIn(window) == nullptr; });
}

PagePill *pillOf(const FilterChipsRow &row, const QString &name)
{
    // Null when the strip has no such piece and also when the piece is something other than a
    // pill, such as a removable chip.
    return qobject_cast<PagePill *>(row.piece(name));
}

// The names come in the strip's own order, so comparing the list checks which pieces exist and
// also how they are arranged.
QStringList pieceNames(const FilterChipsRow &row)
{
    QStringList names;
    for (QWidget *piece : row.pieces())
        names << piece->objectName();
    return names;
}

} // namespace

TEST(KeywordSortMenu, OffersTheColumnsOfTheItemAndSetsTheOrder)
{
    ThemedWindow window(true, false);
    ASSERT_TRUE(window.show(QSize(700, 500)));
    // The country column is offered while no single market is chosen. An idea has no ranks, so the
    // rank and move lines give way to "In titles" and "Entry bar".
    const struct
    {
        const char *name;
        bool isIdea;
        std::optional<QString> market;
        QStringList lines;
    } cases[] = {
        {"an app over every market",
         false,
         std::nullopt,
         {"Keyword", "Country", "Rank", "Move", "Move over 7 days", "Volume", "Difficulty", "Verdict",
          "Starred first"}},
        {"an idea in one market",
         true,
         "us",
         {"Keyword", "In titles", "Entry bar", "Volume", "Difficulty", "Verdict", "Starred first"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        KeywordWorkspace workspace;
        workspace.setTable(fixtureTable(filterRows(), {"us", "de"}));
        workspace.setMarket(c.market);
        auto *menu = new KeywordSortMenu(workspace, {.isIdea = c.isIdea}, window.widget());
        menu->move(10, 10);
        menu->show();
        settle(workspace);
        // A new workspace is ordered by volume, largest first, before anything is picked.
        EXPECT_EQ(menu->pill()->label(), "Volume");
        EXPECT_EQ(menu->pill()->look().icon, std::optional<AppIcon>(AppIcon::sortDown));
        clickWidget(menu->pill());
        ASSERT_TRUE(spinUntil([&] { return MenuLayer::openIn(window.widget()) != nullptr; }));
        EXPECT_EQ(openMenuLines(window.widget()), c.lines);
        QTest::keyClick(MenuLayer::openIn(window.widget()), Qt::Key_Escape);
        ASSERT_TRUE(spinUntil([&] { return MenuLayer::openIn(window.widget()) == nullptr; }));
        // The menu is a child of the window, which outlives this round's workspace. It is deleted
        // while that workspace still exists, and the next round's menu takes its spot.
        delete menu;
    }

    KeywordWorkspace workspace;
    workspace.setTable(fixtureTable(filterRows(), {"us", "de"}));
    auto *menu = new KeywordSortMenu(workspace, {}, window.widget());
    menu->move(10, 10);
    menu->show();
    settle(workspace);
    // Another column: its own direction; the same column again: the other one.
    ASSERT_TRUE(pickFromMenu(window.widget(), menu->pill(), "Rank"));
    settle(workspace);
    // Rank starts ascending, so place 1 comes first, whereas the volume order above started
    // descending. The pill follows with its label and arrow.
    EXPECT_EQ(workspace.sort().sortKey, KeywordColumn::rank);
    EXPECT_TRUE(workspace.sort().sortAscending);
    EXPECT_EQ(menu->pill()->label(), "Rank");
    EXPECT_EQ(menu->pill()->look().icon, std::optional<AppIcon>(AppIcon::sortUp));
    ASSERT_TRUE(pickFromMenu(window.widget(), menu->pill(), "Rank"));
    settle(workspace);
    EXPECT_FALSE(workspace.sort().sortAscending);
    // This line is a switch beside the order. It was on from the start, so one pick turns it off
    // and leaves the rank column in place.
    ASSERT_TRUE(pickFromMenu(window.widget(), menu->pill(), "Starred first"));
    settle(workspace);
    EXPECT_FALSE(workspace.sort().favoritesFirst);
    EXPECT_EQ(workspace.sort().sortKey, KeywordColumn::rank);

    // Ordered by a day from the history view: that column heads the menu, ticked.
    KeywordSort byDay = workspace.sort();
    // The order is a copy of the current one, so "Starred first" stays off, which the tick of the
    // last menu line shows below.
    byDay.sortKey = KeywordColumn::day;
    byDay.sortDay = "2026-12-03";
    workspace.setSort(byDay);
    settle(workspace);
    EXPECT_EQ(menu->pill()->label(), "Rank on 3 Dec");
    clickWidget(menu->pill());
    ASSERT_TRUE(spinUntil([&] { return MenuLayer::openIn(window.widget()) != nullptr; }));
    const QList<MenuEntryRow *> rows = MenuLayer::openIn(window.widget())->body()->rows();
    // At least two lines, so that the first and the last checked below are different rows.
    ASSERT_GE(rows.size(), 2);
    EXPECT_EQ(rows.front()->entry().text, "Rank on 3 Dec");
    EXPECT_EQ(rows.front()->entry().tick, std::optional<bool>(true));
    EXPECT_EQ(rows.back()->entry().tick, std::optional<bool>(false)); // starred first is off
    QTest::keyClick(MenuLayer::openIn(window.widget()), Qt::Key_Escape);
}

TEST(FiltersButton, CountsTheFiltersOnAndWritesTheOpenPreference)
{
    ThemedWindow window(false, false);
    ASSERT_TRUE(window.show(QSize(600, 200)));
    QTemporaryDir home;
    const QString path = home.filePath("preferences.json");
    auto access = std::make_shared<PreferencesAccess>(std::make_shared<PreferenceStore>(path));
    NoticeService notices;
    QList<Notice> shown;
    QObject::connect(&notices, &NoticeService::noticeRequested, [&](const Notice &n) { shown << n; });
    // The open state is held here and shared with the button; the preference file receives it
    // through the save function.
    ReactiveValue<bool> filtersOpen(false);
    KeywordWorkspace workspace;
    workspace.setTable(fixtureTable(filterRows()));
    // The lambda holds its own share of the access object, so the button can save for as long as
    // it keeps the function.
    auto save = [access](bool open) { access->setBool("filtersOpen", open); };
    auto *button = new FiltersButton(workspace, filtersOpen, save, {.notices = &notices}, false, window.widget());
    button->move(10, 10);
    button->show();
    settle(workspace);
    EXPECT_EQ(button->pill()->label(), "Filters");
    EXPECT_FALSE(button->pill()->isSelected());

    // Three filters count: the verdicts as one, the least volume and the rank. The hidden view
    // adds nothing, which gives "Filters · 3".
    KeywordFilters on;
    on.verdicts = {EStance::push, EStance::target}; // one filter, however many verdicts
    on.minVolume = 10;
    on.rank = ERankFilter::top;
    on.showHidden = true; // not counted
    workspace.setFilters(on);
    settle(workspace);
    EXPECT_EQ(button->pill()->label(), "Filters · 3");

    clickWidget(button->pill());
    EXPECT_TRUE(filtersOpen.value());
    EXPECT_TRUE(button->pill()->isSelected());
    // The file is loaded afresh from its path and not asked through the access object, so this
    // proves that the click has already written it to disk.
    EXPECT_EQ(PreferenceStore::load(path).boolValue("filtersOpen"), std::optional<bool>(true));
    clickWidget(button->pill());
    EXPECT_FALSE(filtersOpen.value());
    EXPECT_EQ(PreferenceStore::load(path).boolValue("filtersOpen"), std::optional<bool>(false));
    // Two successful writes raise no notice; a notice is kept for a failed one.
    EXPECT_EQ(shown.count(), 0);

    // Compact: no label, the text as its hint, selected while a filter is on.
    button->setCompact(true);
    EXPECT_TRUE(button->pill()->label().isEmpty());
    EXPECT_EQ(button->pill()->look().hint, "Filters · 3");
    // The strip was closed by the second click, so here the selection comes from the filters and
    // not from the open state.
    EXPECT_TRUE(button->pill()->isSelected());
    // The hidden view is left out of the count, so the text has no number, yet the compact pill is
    // selected because the table shows something other than its usual rows.
    KeywordFilters hiddenOnly;
    hiddenOnly.showHidden = true;
    workspace.setFilters(hiddenOnly);
    settle(workspace);
    EXPECT_EQ(button->text(), "Filters");
    EXPECT_TRUE(button->pill()->isSelected()); // the hidden view alone
    workspace.setFilters({});
    settle(workspace);
    // With the strip closed, no filter on and the hidden view off, nothing is left to select the
    // pill.
    EXPECT_FALSE(button->pill()->isSelected());

    // An idea's rank filter is not counted.
    auto *idea = new FiltersButton(workspace, filtersOpen, save, {.isIdea = true}, false, window.widget());
    // Both buttons read the same workspace, so one rank filter gives "Filters" on the idea's
    // button and "Filters · 1" on the app's.
    KeywordFilters rankOnly;
    rankOnly.rank = ERankFilter::outside;
    workspace.setFilters(rankOnly);
    settle(workspace);
    EXPECT_EQ(idea->text(), "Filters");
    EXPECT_EQ(button->text(), "Filters · 1");
}

TEST(FiltersButton, AFailedWriteIsAnErrorNoticeAndTheStripKeepsItsState)
{
    ThemedWindow window(true, false);
    ASSERT_TRUE(window.show(QSize(600, 200)));
    QTemporaryDir home;
    // The preferences would go under a plain file: no write can succeed, as root neither.
    QFile blocker(home.filePath("blocker"));
    // Opening for writing creates the file on disk. The preference path needs a directory of that
    // name, which therefore cannot be made.
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    auto access = std::make_shared<PreferencesAccess>(
        std::make_shared<PreferenceStore>(home.filePath("blocker/preferences.json")));
    NoticeService notices;
    QList<Notice> shown;
    QObject::connect(&notices, &NoticeService::noticeRequested, [&](const Notice &n) { shown << n; });
    ReactiveValue<bool> filtersOpen(false);
    KeywordWorkspace workspace;
    workspace.setTable(fixtureTable(filterRows()));
    auto *button = new FiltersButton(
        workspace, filtersOpen, [access](bool open) { access->setBool("filtersOpen", open); }, {.notices = &notices},
        false, window.widget());
    // Strip and button share just the open value and the workspace; neither knows the other. The
    // click below opens the strip through that value alone.
    auto *strip = new FilterChipsRow(workspace, filtersOpen, {}, window.widget());
    button->move(10, 10);
    strip->setGeometry(10, 60, 580, 100);
    button->show();
    strip->show();
    settle(workspace);
    clickWidget(button->pill());
    // The value changes although the save fails, so the user still gets the strip and loses just
    // the remembered state.
    EXPECT_TRUE(filtersOpen.value());
    EXPECT_TRUE(strip->isOpen());
    EXPECT_NE(strip->piece("verdict"), nullptr);
    // Exactly one notice for one click. The assert also guards the access to the first element
    // below.
    ASSERT_EQ(shown.count(), 1);
    const Notice notice = shown.at(0);
    EXPECT_EQ(notice.kind, NoticeKind::error);
    EXPECT_FALSE(notice.text.isEmpty());
    EXPECT_FALSE(QFile::exists(home.filePath("blocker/preferences.json")));
}

TEST(FilterChipsRow, TheOpenRowSetsEveryFilterByRealClicksAndTypedBounds)
{
    ThemedWindow window(true, false);
    ASSERT_TRUE(window.show(QSize(900, 600)));
    // The strip starts open, so it shows one drop-down per filter; closed, later in this test, it
    // shows a chip for each filter that is on.
    ReactiveValue<bool> filtersOpen(true);
    KeywordWorkspace workspace;
    workspace.setTable(fixtureTable(filterRows()));
    auto *strip = new FilterChipsRow(workspace, filtersOpen, {}, window.widget());
    strip->setGeometry(10, 10, 880, 200);
    strip->show();
    settle(workspace);
    // No brand rows and the brand filter off: no brand drop-down; one starred row, one hidden.
    EXPECT_EQ(pieceNames(*strip),
              QStringList({"rank", "volume", "difficulty", "verdict", "favorite", "proof", "hidden"}));

    // The bound item of the rank drop-down, 12 typed in.
    ASSERT_TRUE(pickFromMenu(window.widget(), pillOf(*strip, "rank"), "Up to #…"));
    ASSERT_TRUE(answerNumberDialog(window.widget(), "12"));
    settle(workspace);
    // The bound and the kind of rank filter are separate fields, and the dialog sets both: 12 as
    // the bound and upTo as the kind.
    EXPECT_EQ(workspace.filters().upToRank, 12);
    EXPECT_EQ(workspace.filters().rank, ERankFilter::upTo);
    EXPECT_EQ(pillOf(*strip, "rank")->label(), "Up to #12");
    EXPECT_TRUE(pillOf(*strip, "rank")->isSelected());
    EXPECT_NE(strip->piece("reset"), nullptr);
    // Cancelled, the dialog leaves the rank filter as it was, "any" too.
    ASSERT_TRUE(pickFromMenu(window.widget(), pillOf(*strip, "rank"), "Any place"));
    settle(workspace);
    EXPECT_EQ(workspace.filters().rank, ERankFilter::any);
    ASSERT_TRUE(pickFromMenu(window.widget(), pillOf(*strip, "rank"), "Up to #…"));
    // 40 is typed and then dropped with Escape. Neither the kind, still any, nor the remembered
    // bound of 12 may change, so the filter cannot be switched over before the dialog is answered.
    ASSERT_TRUE(answerNumberDialog(window.widget(), "40", false));
    settle(workspace);
    EXPECT_EQ(workspace.filters().rank, ERankFilter::any);
    EXPECT_EQ(workspace.filters().upToRank, 12);

    // A least volume of 33 typed in shows as an extra ticked line after the presets; 0 clears it.
    ASSERT_TRUE(pickFromMenu(window.widget(), pillOf(*strip, "volume"), "Own…"));
    ASSERT_TRUE(answerNumberDialog(window.widget(), "33"));
    settle(workspace);
    EXPECT_EQ(workspace.filters().minVolume, std::optional<int>(33));
    EXPECT_EQ(pillOf(*strip, "volume")->label(), "Volume 33+");
    clickWidget(pillOf(*strip, "volume"));
    ASSERT_TRUE(spinUntil([&] { return MenuLayer::openIn(window.widget()) != nullptr; }));
    // 33 is none of the presets 10, 25, 40 and 60, so it gets a line of its own between them and
    // "Own…", not sorted in by size.
    EXPECT_EQ(
        openMenuLines(window.widget()),
        QStringList({"Any volume", "10 and more", "25 and more", "40 and more", "60 and more", "33 and more", "Own…"}));
    EXPECT_EQ(openMenuLine(window.widget(), "33 and more")->entry().tick, std::optional<bool>(true));
    clickWidget(openMenuLine(window.widget(), "33 and more")); // only closes the menu
    ASSERT_TRUE(spinUntil([&] { return MenuLayer::openIn(window.widget()) == nullptr; }));
    settle(workspace);
    // Picking the line that is already ticked keeps the value; it does not work as a switch that
    // clears it.
    EXPECT_EQ(workspace.filters().minVolume, std::optional<int>(33));
    ASSERT_TRUE(pickFromMenu(window.widget(), pillOf(*strip, "volume"), "Own…"));
    ASSERT_TRUE(answerNumberDialog(window.widget(), "0"));
    settle(workspace);
    // A least volume of 0 would leave nothing out, so it is stored as no filter, and the pill and
    // the count do not treat it as one.
    EXPECT_EQ(workspace.filters().minVolume, std::nullopt);
    ASSERT_TRUE(pickFromMenu(window.widget(), pillOf(*strip, "volume"), "40 and more"));
    settle(workspace);
    EXPECT_EQ(workspace.filters().minVolume, std::optional<int>(40));

    // The most difficulty: 60 from the presets, then 100 typed in clears it.
    ASSERT_TRUE(pickFromMenu(window.widget(), pillOf(*strip, "difficulty"), "Up to 60"));
    settle(workspace);
    EXPECT_EQ(workspace.filters().maxDifficulty, std::optional<int>(60));
    ASSERT_TRUE(pickFromMenu(window.widget(), pillOf(*strip, "difficulty"), "Own…"));
    ASSERT_TRUE(answerNumberDialog(window.widget(), "100"));
    settle(workspace);
    // The same rule at the other end: difficulty goes up to 100, so a limit of 100 excludes
    // nothing and is stored as no filter.
    EXPECT_EQ(workspace.filters().maxDifficulty, std::nullopt);

    // Verdicts: the menu stays open over a choice; push then target.
    clickWidget(pillOf(*strip, "verdict"));
    ASSERT_TRUE(spinUntil([&] { return MenuLayer::openIn(window.widget()) != nullptr; }));
    EXPECT_EQ(openMenuLines(window.widget()), QStringList({"Target · 2", "Push · 1"})); // dead is hidden, so 0
    clickWidget(openMenuLine(window.widget(), "Push · 1"));
    // The line is looked up again on each turn and tested for null first, so the wait does not
    // depend on a row pointer kept from before the choice.
    ASSERT_TRUE(spinUntil([&] {
        return openMenuLine(window.widget(), "Push · 1") != nullptr &&
            openMenuLine(window.widget(), "Push · 1")->entry().tick == true;
    }));
    clickWidget(openMenuLine(window.widget(), "Target · 2"));
    ASSERT_TRUE(spinUntil([&] {
        return openMenuLine(window.widget(), "Target · 2") != nullptr &&
            openMenuLine(window.widget(), "Target · 2")->entry().tick == true;
    }));
    // A choice does not close this menu, so Escape does; otherwise it would still lie over the
    // pills clicked next.
    QTest::keyClick(MenuLayer::openIn(window.widget()), Qt::Key_Escape);
    ASSERT_TRUE(spinUntil([&] { return MenuLayer::openIn(window.widget()) == nullptr; }));
    settle(workspace);
    // The workspace keeps the verdicts in the order they were clicked, push first, while the
    // pill's label names them in the menu's order, target first.
    EXPECT_EQ(workspace.filters().verdicts, (std::vector<EStance>{EStance::push, EStance::target}));
    EXPECT_EQ(pillOf(*strip, "verdict")->label(), "Target, Push");

    // The favourite and proof drop-downs.
    ASSERT_TRUE(pickFromMenu(window.widget(), pillOf(*strip, "favorite"), "Starred only · 1"));
    ASSERT_TRUE(pickFromMenu(window.widget(), pillOf(*strip, "proof"), "Not checked"));
    settle(workspace);
    EXPECT_EQ(workspace.filters().favorite, EFavoriteFilter::only);
    EXPECT_EQ(workspace.filters().proof, EProofFilter::unchecked);

    // Closed, one chip per filter in their order, the verdicts as chosen, then reset.
    filtersOpen.set(false);
    // Read straight after the value is set, without settling, so the strip has to swap its pieces
    // at once. Rank is back to any and gets no chip although its bound is still 12.
    EXPECT_EQ(pieceNames(*strip),
              QStringList({"volume", "verdict:push", "verdict:target", "favorite", "proof", "reset"}));
    // A verdict chip takes away its own verdict and leaves the other one on.
    clickWidget(strip->piece("verdict:push"));
    settle(workspace);
    EXPECT_EQ(workspace.filters().verdicts, std::vector<EStance>{EStance::target});
    clickWidget(strip->piece("reset"));
    settle(workspace);
    EXPECT_EQ(workspace.filters().minVolume, std::nullopt);
    EXPECT_TRUE(workspace.filters().verdicts.empty());
    EXPECT_EQ(workspace.filters().favorite, EFavoriteFilter::any);
    EXPECT_EQ(workspace.filters().upToRank, 12); // the bound stays
    // Closed with nothing on: no piece and no space.
    EXPECT_TRUE(strip->pieces().isEmpty());
    // The layout asks for this height, so an empty closed strip leaves no gap above the table.
    EXPECT_EQ(strip->heightForWidth(880), 0);
}

TEST(FilterChipsRow, BrandHiddenViewFocusAndAnIdeasRank)
{
    ThemedWindow window(false, true);
    ASSERT_TRUE(window.show(QSize(900, 400)));
    ReactiveValue<bool> filtersOpen(true);
    KeywordWorkspace workspace;
    workspace.setTable(fixtureTable(filterRows()));
    auto *strip = new FilterChipsRow(workspace, filtersOpen, {}, window.widget());
    strip->setGeometry(10, 10, 880, 200);
    strip->show();

    // With the brand filter on and no brand rows, the drop-down shows, "only" with 0.
    KeywordFilters brand;
    brand.brand = EBrandFilter::only;
    workspace.setFilters(brand);
    settle(workspace);
    // The drop-down has to stay while its filter is on, even without brand rows, or an open strip
    // would give no way to change that filter.
    ASSERT_NE(pillOf(*strip, "brand"), nullptr);
    clickWidget(pillOf(*strip, "brand"));
    ASSERT_TRUE(spinUntil([&] { return MenuLayer::openIn(window.widget()) != nullptr; }));
    const QStringList brandLines = openMenuLines(window.widget());
    // The caption is listed as a line too: one caption and three choices, with "only" last at
    // index 3.
    ASSERT_EQ(brandLines.size(), 4);
    EXPECT_EQ(brandLines.at(0), "Keywords that hold the name of an app, a company or a product"); // the caption
    EXPECT_EQ(brandLines.at(3), "Brands only · 0");
    QTest::keyClick(MenuLayer::openIn(window.widget()), Qt::Key_Escape);
    ASSERT_TRUE(spinUntil([&] { return MenuLayer::openIn(window.widget()) == nullptr; }));

    // The hidden view: open, only the selected hidden pill; closed, the focus and hidden
    // chips without reset.
    KeywordFilters hidden;
    hidden.showHidden = true;
    // A focus narrows the table to given keywords, each key being phrase and market joined by a
    // bar. Its kind decides how the chip is named.
    hidden.focus = KeywordFocus{
        .appId = "app-1", .keys = {"meal plan|us"}, .label = "Rank changes", .kind = EKeywordFocus::notice};
    workspace.setFilters(hidden);
    settle(workspace);
    // In the hidden view the other drop-downs go, and so does the focus; the strip offers just the
    // way back.
    EXPECT_EQ(pieceNames(*strip), QStringList({"hidden"}));
    EXPECT_TRUE(pillOf(*strip, "hidden")->isSelected());
    EXPECT_EQ(pillOf(*strip, "hidden")->label(), "Hidden · 1");
    filtersOpen.set(false);
    EXPECT_EQ(pieceNames(*strip), QStringList({"focus", "hidden"}));
    EXPECT_EQ(qobject_cast<RemovableFilterChip *>(strip->piece("focus"))->label(), "Rank changes");
    clickWidget(strip->piece("hidden"));
    settle(workspace);
    EXPECT_FALSE(workspace.filters().showHidden);
    EXPECT_TRUE(workspace.filters().focus.has_value());
    // With the hidden view left, the focus is still on, and the reset button returns beside it.
    EXPECT_EQ(pieceNames(*strip), QStringList({"focus", "reset"}));
    // A direction's focus is named as a direction.
    KeywordFilters direction;
    // The key list is empty, yet the focus is set and has its chip. A notice's label is shown as
    // it is; a direction's label gets "Direction: " in front.
    direction.focus = KeywordFocus{.appId = "app-1", .keys = {}, .label = "Kids", .kind = EKeywordFocus::direction};
    workspace.setFilters(direction);
    settle(workspace);
    EXPECT_EQ(qobject_cast<RemovableFilterChip *>(strip->piece("focus"))->label(), "Direction: Kids");
    clickWidget(strip->piece("focus"));
    settle(workspace);
    EXPECT_FALSE(workspace.filters().focus.has_value());

    // An idea: no rank drop-down, yet its rank filter offers the reset button.
    ReactiveValue<bool> open(true);
    // A second strip on the same workspace with its own open value, since the first strip's value
    // was set to closed above.
    auto *idea = new FilterChipsRow(workspace, open, {.isIdea = true}, window.widget());
    KeywordFilters rank;
    rank.rank = ERankFilter::top;
    workspace.setFilters(rank);
    settle(workspace);
    EXPECT_EQ(idea->piece("rank"), nullptr);
    // The filter can be set without a drop-down here to undo it, so the reset button is the way to
    // drop it.
    EXPECT_NE(idea->piece("reset"), nullptr);
}
