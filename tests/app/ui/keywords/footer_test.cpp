// The count line under the keyword table with its grouping toggle, numbers menu and sort
// button, over a real settings store in a fresh folder: real clicks on the menu's lines,
// the choice read back from a store opened afresh, a failed save an error notice.
#include "app/core/prefs/preferences_access.h"
#include "app/core/settings/notice_service.h"
#include "app/core/settings/settings_store.h"
#include "app/keywords/table/keyword_workspace.h"
#include "app/ui/controls/square_icon_button.h"
#include "app/ui/keywords/keyword_sort_menu.h"
#include "app/ui/keywords/keywords_footer.h"
#include "app/ui/keywords/page_pill.h"
#include "app/ui/marks/hover_hint.h"
#include "tests/app/ui/controls/control_probes.h"
#include "tests/app/ui/keywords/keyword_page_fixture.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::test;

namespace {

// Builds keyword footers over a small made-up table and checks what they show and what their
// buttons do. The table holds twenty phrases in two markets plus one muted row, so 40 keywords
// count as visible and 1 as hidden. Changes go in through the workspace or through clicks, and
// settle() usually runs before the texts are read. Settings joins one preferences file to a store
// and collects the notices raised, which lets the tests watch a choice being saved, read back or
// refused. The menu tests open the menu from the numbers button, wait for its layer, pick a line
// and wait for the effect.
std::vector<RowFields> fortyRows()
{
    std::vector<RowFields> rows;
    for (int i = 0; i < 20; ++i) {
        rows.push_back({.phrase = QStringLiteral("phrase %1").arg(i), .market = "us"});
        rows.push_back({.phrase = QStringLiteral("phrase %1").arg(i), .market = "de"});
    }
    // The only muted row. It must stay out of the 40 and is the one row the hidden view counts.
    rows.push_back({.phrase = "muted one", .muted = true});
    return rows;
}

// Gives both volume and difficulty and has no coverage limit. On its own it leaves the footer
// without a numbers menu.
NumberSourceChoice builtIn()
{
    return {.kinds = {NumberKind::volume, NumberKind::difficulty},
            .id = "ours",
            .file = false,
            .shortLabel = "B",
            .name = "Built-in",
            .coverage = std::nullopt};
}

// Gives volume only, and only for the App Store, in any market. The missing difficulty is what
// keeps a "Difficulty" heading out of the menu, and the one store is why the choice must not
// spread to Google Play.
NumberSourceChoice module()
{
    return {.kinds = {NumberKind::volume},
            .id = "mint",
            .file = false,
            .shortLabel = "M",
            .name = "Mint Numbers",
            .coverage = StoreScope{.stores = {EStore::appStore}, .markets = std::nullopt}};
}

// One settings store over the file at the given path, with every notice recorded in shown.
// Building a second one on the same path reads what the first one wrote. The notice handler keeps
// a pointer to this object, so it has to stay where it was built; the tests hold it as a local or
// behind a unique_ptr.
struct Settings
{
    explicit Settings(const QString &path)
    {
        preferences =
            std::make_shared<PreferencesAccess>(std::make_shared<PreferenceStore>(PreferenceStore::load(path)));
        store = std::make_unique<SettingsStore>(preferences, &notices);
        QObject::connect(&notices, &NoticeService::noticeRequested, &notices,
                         [this](const Notice &n) { shown.push_back(n); });
    }
    // Declared before the store, which is given its address, so it is built first and destroyed
    // after the store.
    NoticeService notices;
    std::shared_ptr<PreferencesAccess> preferences;
    std::unique_ptr<SettingsStore> store;
    std::vector<Notice> shown;
};

} // namespace

TEST(KeywordsFooter, CountsTheShownRowsAndTheirPhrases)
{
    ThemedWindow window(true, false);
    ASSERT_TRUE(window.show(QSize(1000, 80)));
    KeywordWorkspace workspace;
    workspace.setTable(fixtureTable(fortyRows(), {"us", "de"}));
    // The footer reads this variable through the callback. Assigning to it signals nothing, so a
    // new value shows only once the footer is rebuilt.
    FooterView view = FooterView::list;
    auto *footer = new KeywordsFooter(workspace, {.view = [&] { return view; }}, window.widget());
    footer->setGeometry(0, 0, 1000, KeywordsFooter::lineHeight);
    footer->show();
    settle(workspace);
    EXPECT_EQ(footer->countText(), "40 keywords in 20 phrases");
    // 3 shown of 40 visible, in 2 groups.
    workspace.setSearchText("phrase 1");
    settle(workspace);
    ASSERT_EQ(workspace.shownRows().size(), 22u); // "phrase 1" and "phrase 10" … "phrase 19"
    KeywordFilters three = workspace.filters();
    three.searchText = "phrase 1";
    // The numbers stop at 19, so "phrase 2" matches a single phrase, in its us and de rows: 2 of
    // 40 keywords in 1 phrase.
    workspace.setSearchText("phrase 2");
    settle(workspace);
    EXPECT_EQ(footer->countText(), "2 of 40 keywords in 1 phrase");
    ASSERT_NE(footer->groupingToggle(), nullptr);
    EXPECT_TRUE(footer->groupingToggle()->isSelected());
    // Switching the grouping off clears the workspace's merge flag, and the count then drops its
    // "in 1 phrase" part while the 2 of 40 stays.
    clickWidget(footer->groupingToggle());
    settle(workspace);
    EXPECT_FALSE(workspace.mapMergeMarkets());
    EXPECT_EQ(footer->countText(), "2 of 40 keywords");
    EXPECT_FALSE(footer->groupingToggle()->isSelected());

    // One market selected, or the top-apps view: no grouping toggle.
    workspace.setMarket("us");
    settle(workspace);
    EXPECT_EQ(footer->groupingToggle(), nullptr);
    // Back to all markets first, so that the toggle missing below is due to the top-apps view and
    // not to a selected market.
    workspace.setMarket(std::nullopt);
    view = FooterView::topApps;
    footer->rebuild();
    EXPECT_EQ(footer->groupingToggle(), nullptr);
    EXPECT_NE(footer->sortMenu(), nullptr);
    // The map view has no sort button; the hidden view counts the hidden rows.
    view = FooterView::map;
    footer->rebuild();
    EXPECT_EQ(footer->sortMenu(), nullptr);
    view = FooterView::list;
    // Starts from default filters and not from the current ones: the search text "phrase 2" still
    // set there would not match "muted one". The view is the list again, so the missing sort
    // button comes from showHidden.
    KeywordFilters hidden;
    hidden.showHidden = true;
    workspace.setFilters(hidden);
    settle(workspace);
    EXPECT_EQ(footer->countText(), "1 hidden");
    EXPECT_EQ(footer->sortMenu(), nullptr);
}

TEST(KeywordsFooter, NumbersMenuChoosesTheLeadAndSavesIt)
{
    ThemedWindow window(false, false);
    ASSERT_TRUE(window.show(QSize(1000, 600)));
    QTemporaryDir home;
    const QString path = home.filePath("preferences.json");
    // Held by pointer so that the test can later put a second instance over the same file in its
    // place.
    auto settings = std::make_unique<Settings>(path);
    KeywordWorkspace workspace;
    workspace.setTable(fixtureTable(fortyRows(), {"us", "de"}));

    // Only the built-in numbers: no numbers menu.
    auto *plain = new KeywordsFooter(workspace, {.settings = settings->store.get(), .sourceChoices = {builtIn()}},
                                     window.widget());
    settle(workspace);
    EXPECT_EQ(plain->numbersButton(), nullptr);
    delete plain;

    // Shared by both footers below. The first one's settings line is never clicked, so the final
    // value of 1 belongs to the second.
    int settingsOpened = 0;
    auto *footer = new KeywordsFooter(workspace,
                                      {.facts = {.notices = &settings->notices},
                                       .settings = settings->store.get(),
                                       .sourceChoices = {builtIn(), module()},
                                       .numberModules = {{.id = "mint", .name = "Mint Numbers", .version = "1.2"}},
                                       .openNumberSettings = [&] { ++settingsOpened; }},
                                      window.widget());
    footer->setGeometry(0, 500, 1000, KeywordsFooter::lineHeight);
    footer->show();
    settle(workspace);
    ASSERT_NE(footer->numbersButton(), nullptr);
    EXPECT_EQ(footer->numbersButton()->label(), "Numbers");
    clickWidget(footer->numbersButton());
    ASSERT_TRUE(spinUntil([&] { return MenuLayer::openIn(window.widget()) != nullptr; }));
    const QStringList lines = openMenuLines(window.widget());
    EXPECT_EQ(lines.first(), "For every app of App Store");
    EXPECT_TRUE(lines.contains("Mint Numbers")) << lines.join(" / ").toStdString();
    EXPECT_FALSE(lines.contains("Difficulty")); // the module gives no difficulty
    // The module's item is off and says what is missing.
    MenuEntryRow *ask = openMenuLine(window.widget(), "Mint Numbers: ask for the numbers of the phrases");
    ASSERT_NE(ask, nullptr);
    // This footer was given no askModule callback, which is why the item is listed but cannot be
    // used. The next test passes one and finds the same item enabled with no hint.
    EXPECT_FALSE(ask->entry().enabled);
    EXPECT_EQ(ask->entry().hint, "Asking modules for numbers is not available in this version yet");
    clickWidget(openMenuLine(window.widget(), "Mint Numbers"));
    ASSERT_TRUE(spinUntil([&] { return MenuLayer::openIn(window.widget()) == nullptr; }));
    // Waits for the store's current settings and not just for the menu to close, as the two need
    // not happen in the same turn of the event loop. Only the volume lead can change, since the
    // module gives nothing else.
    ASSERT_TRUE(spinUntil(
        [&] { return settings->store->current().leads.of(EStore::appStore).volume == NumberLead::source("mint"); }));
    EXPECT_TRUE(settings->shown.empty());
    // Read back by a store opened afresh; the other stores keep the built-in numbers.
    QTest::qWait(20);
    // The footer holds plain pointers to this store and its notices, so it has to go before they
    // are replaced.
    delete footer;
    // The new instance is built, and the file read, before the old one is destroyed. The choice
    // must therefore already be on disk; a write made only on destruction would come too late.
    settings = std::make_unique<Settings>(path);
    EXPECT_EQ(settings->store->current().leads.of(EStore::appStore).volume, NumberLead::source("mint"));
    // A default pair means no lead was chosen for that store.
    EXPECT_EQ(settings->store->current().leads.of(EStore::googlePlay), NumberLeadPair{});

    // The settings line opens the numbers section.
    footer = new KeywordsFooter(workspace,
                                {.settings = settings->store.get(),
                                 .sourceChoices = {builtIn(), module()},
                                 .openNumberSettings = [&] { ++settingsOpened; }},
                                window.widget());
    footer->setGeometry(0, 10, 1000, KeywordsFooter::lineHeight);
    footer->show();
    settle(workspace);
    clickWidget(footer->numbersButton());
    ASSERT_TRUE(spinUntil([&] { return MenuLayer::openIn(window.widget()) != nullptr; }));
    // The lead chosen before is the ticked one.
    EXPECT_EQ(openMenuLine(window.widget(), "Mint Numbers")->entry().tick, std::optional<bool>(true));
    PagePill *opened = footer->numbersButton();
    clickWidget(openMenuLine(window.widget(), "Settings of the numbers"));
    // Compares the button objects: choosing the settings line changes no number source, and the
    // same pill is still in place right after the click.
    EXPECT_EQ(opened, footer->numbersButton());
    ASSERT_TRUE(spinUntil([&] { return MenuLayer::openIn(window.widget()) == nullptr; }));
    EXPECT_TRUE(spinUntil([&] { return settingsOpened == 1; }));
}

TEST(KeywordsFooter, TheModuleItemsAskTheModuleForTheOpenApp)
{
    ThemedWindow window(false, false);
    ASSERT_TRUE(window.show(QSize(1000, 600)));
    QTemporaryDir home;
    Settings settings(home.filePath("preferences.json"));
    KeywordWorkspace workspace;
    workspace.setTable(fixtureTable(fortyRows(), {"us", "de"}));
    std::vector<std::pair<QString, bool>> asked;
    // The ask items follow numberModules and not sourceChoices: "sage" is no source here and still
    // gets its lines. A module marked as a formula has two, one for new results and one for
    // recounting everything; the other kind has one.
    auto *footer =
        new KeywordsFooter(workspace,
                           {.settings = settings.store.get(),
                            .sourceChoices = {builtIn(), module()},
                            .numberModules = {{.id = "mint", .name = "Mint Numbers", .version = "1.2"},
                                              {.id = "sage", .name = "Sage", .version = "3", .formula = true}},
                            .askModule = [&](const QString &id, bool again) { asked.emplace_back(id, again); }},
                           window.widget());
    footer->setGeometry(0, 500, 1000, KeywordsFooter::lineHeight);
    footer->show();
    settle(workspace);
    // Each item: its text, and the module and "anew" flag it asks with.
    const std::vector<std::tuple<QString, QString, bool>> items{
        {"Mint Numbers: ask for the numbers of the phrases", "mint", false},
        {"Sage: work out the new search results", "sage", false},
        {"Sage: recount every search result kept", "sage", true},
    };
    for (const auto &[text, id, again] : items) {
        SCOPED_TRACE(text.toStdString());
        // Picking a line closes the menu, so every pass opens it anew.
        clickWidget(footer->numbersButton());
        ASSERT_TRUE(spinUntil([&] { return MenuLayer::openIn(window.widget()) != nullptr; }));
        MenuEntryRow *row = openMenuLine(window.widget(), text);
        ASSERT_NE(row, nullptr);
        EXPECT_TRUE(row->entry().enabled);
        EXPECT_TRUE(row->entry().hint.isEmpty());
        // Compared with the length before the click, each pass proves exactly one more call
        // whatever the earlier ones left.
        const size_t before = asked.size();
        clickWidget(row);
        ASSERT_TRUE(spinUntil([&] { return asked.size() == before + 1; }));
        EXPECT_EQ(asked.back(), std::make_pair(id, again));
        // The next pass waits for an open menu and would be satisfied by this one if it were still
        // closing.
        ASSERT_TRUE(spinUntil([&] { return MenuLayer::openIn(window.widget()) == nullptr; }));
    }
    // Asking saves no settings.
    EXPECT_EQ(settings.store->current().leads.of(EStore::appStore), NumberLeadPair{});
    // The window owns the footer and, being declared first, is destroyed last. Deleting the footer
    // here ends it while the settings, the workspace and the asked list that it refers to still
    // exist.
    delete footer;
}

TEST(KeywordsFooter, AFailedSaveIsAnErrorNoticeAndKeepsTheChoice)
{
    ThemedWindow window(true, true);
    ASSERT_TRUE(window.show(QSize(1000, 600)));
    QTemporaryDir home;
    // An ordinary file takes the name that the preferences path needs as a folder, so
    // "blocker/preferences.json" cannot be created and the save has to fail. Loading from that
    // path still gives usable default settings.
    QFile blocker(home.filePath("blocker"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    Settings settings(home.filePath("blocker/preferences.json"));
    KeywordWorkspace workspace;
    workspace.setTable(fixtureTable(fortyRows(), {"us", "de"}));
    auto *footer = new KeywordsFooter(workspace,
                                      {.facts = {.notices = &settings.notices},
                                       .settings = settings.store.get(),
                                       .sourceChoices = {builtIn(), module()}},
                                      window.widget());
    footer->setGeometry(0, 500, 1000, KeywordsFooter::lineHeight);
    footer->show();
    settle(workspace);
    clickWidget(footer->numbersButton());
    ASSERT_TRUE(spinUntil([&] { return MenuLayer::openIn(window.widget()) != nullptr; }));
    clickWidget(openMenuLine(window.widget(), "Mint Numbers"));
    ASSERT_TRUE(spinUntil([&] { return !settings.shown.empty(); }));
    EXPECT_EQ(settings.shown.back().kind, NoticeKind::error);
    // The choice that is kept is the one from before the click: the store still holds the default
    // pair and not "mint".
    EXPECT_EQ(settings.store->current().leads.of(EStore::appStore), NumberLeadPair{});
}

TEST(KeywordsFooter, PickedRowsPutThePickedBarInItsPlace)
{
    ThemedWindow window(true, false);
    ASSERT_TRUE(window.show(QSize(1000, 80)));
    KeywordWorkspace workspace;
    workspace.setTable(fixtureTable(fortyRows(), {"us", "de"}));
    // With no settings, sources or callbacks given, the footer still has its count line and picked
    // bar.
    auto *footer = new KeywordsFooter(workspace, {}, window.widget());
    footer->setGeometry(0, 0, 1000, KeywordsFooter::lineHeight);
    footer->show();
    settle(workspace);
    EXPECT_FALSE(footer->pickedBar()->isVisible());
    // Rows are named as phrase@market. No settle() follows, so the bar has to replace the count
    // line within this call.
    workspace.setPickedRows({"phrase 3@us", "phrase 3@de"});
    EXPECT_TRUE(footer->pickedBar()->isVisible());
    EXPECT_FALSE(footer->findChild<QWidget *>("countLine")->isVisible());
    EXPECT_EQ(footer->pickedBar()->countText(), "2 keywords picked");
    // Closing the bar brings the count line back, again without waiting.
    clickWidget(footer->pickedBar()->closeButton());
    EXPECT_FALSE(footer->pickedBar()->isVisible());
    EXPECT_TRUE(footer->findChild<QWidget *>("countLine")->isVisible());
}
