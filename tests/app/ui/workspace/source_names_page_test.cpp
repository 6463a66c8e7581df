// A number source named in the settings, over a real database file: the page calls it by its
// name wherever it names it (the sort's pill, the detail panel's numbers), never by its id.
#include "app/core/controllers/settings_controller.h"
#include "app/core/db/keyword_stores.h"
#include "app/core/settings/settings_store.h"
#include "app/ui/keywords/keyword_detail_panel.h"
#include "app/ui/keywords/keyword_sort_menu.h"
#include "app/ui/keywords/keyword_table_view.h"
#include "app/ui/keywords/keywords_footer.h"
#include "app/ui/keywords/page_pill.h"
#include "app/ui/keywords/source_numbers_panel.h"
#include "app/ui/keywords/stat_tile.h"
#include "tests/app/ui/workspace/page_world.h"
#include "tests/support/await_task.h"

using namespace quorvel;
using namespace quorvel::test;

TEST(SourceNamesOnPage, TheSortAndTheDetailPanelNameASourceByItsName)
{
    PageWorld p;
    const TrackedApp app = addStoreApp(p.w, "a", "1234567890", {"us"});
    p.w.track("a", "us", {"chess"});
    p.w.storeReading("chess", "us");
    auto &settings = p.w.container->resolve<SettingsStore>();
    AppSettings named = settings.current();
    named.numberFiles.push_back({QStringLiteral("sheet-7"), QStringLiteral("Market sheet"), NumberSourceKind::file});
    // The sheet leads the volume, so the panel's volume tile names it too.
    named.leads.byStore[EStore::appStore] = NumberLeadPair{NumberLead::source(QStringLiteral("sheet-7")), {}};
    awaitTask(settings.saveSettings(named));
    ASSERT_TRUE(spinUntil([&] { return p.w.container->resolve<SettingsController>().settings().value() == named; }));
    PhraseNumber number;
    number.source = QStringLiteral("sheet-7");
    number.marketCode = QStringLiteral("us");
    number.phrase = QStringLiteral("chess");
    number.day = QStringLiteral("2026-12-30");
    number.volume = 42;
    number.difficulty = 30;
    number.readAt = QDateTime(QDate(2026, 12, 30), QTime(7, 0), Qt::UTC);
    std::vector<PhraseNumber> numbers{number};
    awaitTask(p.w.container->resolve<NumbersStore>().savePhraseNumbers(std::move(numbers)));
    WorkspaceWorld::deliverAnnouncements();

    ASSERT_TRUE(p.open(app, QSize(1400, 900)));
    KeywordsPage *page = p.keywords();
    ASSERT_TRUE(spinUntil([&] { return page->table() && !page->table()->lines().isEmpty(); }));

    // Sorted by the sheet's difficulty column: the pill says the sheet's name.
    p.controller->keywords().setSourceSort(QStringLiteral("sheet-7"), NumberKind::difficulty);
    KeywordSortMenu *sort = nullptr;
    ASSERT_TRUE(spinUntil([&] {
        sort = page->findChild<KeywordSortMenu *>();
        return sort && sort->pill() && sort->pill()->label().contains(QStringLiteral("Market sheet"));
    })) << (sort && sort->pill() ? sort->pill()->label().toStdString() : std::string("no sort pill"));
    EXPECT_FALSE(sort->pill()->label().contains(QStringLiteral("sheet-7")));

    // The detail panel: the volume tile's caption and the block of every source's numbers.
    clickCentre(page->table()->lines().first());
    KeywordDetailPanel *panel = nullptr;
    ASSERT_TRUE(
        spinUntil([&] { return (panel = qobject_cast<KeywordDetailPanel *>(page->detailPanel())) != nullptr; }));
    auto *volume = qobject_cast<StatTile *>(panel->piece("volumeTile"));
    ASSERT_NE(volume, nullptr);
    EXPECT_EQ(volume->caption(), QStringLiteral("Volume · Market sheet"));
    auto *block = qobject_cast<SourceNumbersPanel *>(panel->piece("sourceNumbers"));
    ASSERT_NE(block, nullptr);
    QStringList names;
    for (const ListedNumberSource &source : block->listed())
        names << source.name;
    EXPECT_TRUE(names.contains(QStringLiteral("Market sheet"))) << names.join(", ").toStdString();
}
