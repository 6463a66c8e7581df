// The filter strip on an open app's page over the real services and a real database file:
// the filters button opens it (the preference read back from its file), its drop-downs
// are opened and their lines clicked, the whole-number dialog typed into, and the rows the
// workspace shows and the table's visible lines checked case by case; a failing write of
// the preference is an error notice and the strip stays as the user set it.
#include "app/core/db/apps_repository.h"
#include "app/core/db/keyword_stores.h"
#include "app/core/prefs/preference_store.h"
#include "app/ui/controls/app_dialog.h"
#include "app/ui/glass/text_field.h"
#include "app/ui/keywords/filter_chips_row.h"
#include "app/ui/keywords/filters_button.h"
#include "app/ui/keywords/keyword_table_line.h"
#include "app/ui/keywords/keyword_table_view.h"
#include "app/ui/keywords/page_pill.h"
#include "tests/app/ui/workspace/page_world.h"
#include "tests/support/await_task.h"

#include <QDir>
#include <QSignalSpy>

#include <algorithm>

using namespace quorvel;
using namespace quorvel::test;

namespace {

constexpr const char *ownStoreId = "1234567890";

// The phrase's reading with the open app at the place (none: not in the results).
void storeRanking(PageWorld &p, const QString &phrase, std::optional<int> place)
{
    SearchSnapshot snapshot;
    snapshot.phrase = phrase;
    snapshot.marketCode = "us";
    snapshot.source = "apple";
    snapshot.day = "2026-12-30";
    for (int i = 1; i <= 20; ++i) {
        const QString id = place == i ? QString::fromLatin1(ownStoreId) : QString::number(500000 + i);
        snapshot.ranking << id;
        AppCard card;
        card.id = id;
        card.name = "App " + id;
        card.ratings = 100 * i;
        snapshot.leaders.push_back(card);
    }
    snapshot.takenAt = QDateTime(QDate(2026, 12, 30), QTime(6, 0), Qt::UTC);
    auto &snapshots = p.w.container->resolve<SnapshotsStore>();
    QSignalSpy stored(&snapshots, &SnapshotsStore::snapshotStored);
    awaitTask(snapshots.storeSnapshotRow(snapshotToRow(snapshot)));
    EXPECT_TRUE(spinUntil([&] { return stored.count() == 1; }));
}

// Ranked 1, 15 and 3 (starred), scanned without a rank, never scanned, and one hidden.
TrackedApp rankedApp(PageWorld &p)
{
    const TrackedApp app = addStoreApp(p.w, "a", ownStoreId, {"us"});
    p.w.track("a", "us", {"recipe book", "grocery list", "chef tips", "meal plan", "pantry", "old phrase"});
    storeRanking(p, "recipe book", 1);
    storeRanking(p, "grocery list", 15);
    storeRanking(p, "chef tips", 3);
    storeRanking(p, "meal plan", std::nullopt);
    storeRanking(p, "old phrase", 2);
    auto &keywords = p.w.container->resolve<KeywordsStore>();
    awaitTask(keywords.setKeywordsFavorite("a", {"a:chef tips:us"}, true));
    awaitTask(keywords.setKeywordsMuted("a", {"a:old phrase:us"}, true, std::nullopt));
    WorkspaceWorld::deliverAnnouncements();
    return app;
}

QStringList sorted(QStringList list)
{
    list.sort();
    return list;
}

QStringList shownPhrases(const KeywordWorkspace &workspace)
{
    QStringList phrases;
    for (const KeywordRow &row : workspace.shownRows())
        phrases << row.keyword.phrase;
    return sorted(phrases);
}

QStringList visibleLinePhrases(KeywordsPage *page)
{
    QStringList phrases;
    if (!page->table())
        return phrases;
    for (KeywordTableLine *line : page->table()->lines())
        if (line->isVisible() && line->entry().row)
            phrases << line->entry().row->keyword.phrase;
    return sorted(phrases);
}

FilterChipsRow *strip(PageWorld &p)
{
    return p.keywords()->findChild<FilterChipsRow *>();
}

PagePill *dropDown(PageWorld &p, const QString &name)
{
    return strip(p) ? qobject_cast<PagePill *>(strip(p)->piece(name)) : nullptr;
}

bool pickFromDropDown(PageWorld &p, const QString &name, const QString &line)
{
    // A strip just opened is laid out on the next turn of the event loop.
    if (!spinUntil(
            [&] { return dropDown(p, name) && dropDown(p, name)->isVisible() && dropDown(p, name)->width() > 0; }))
        return false;
    PagePill *pill = dropDown(p, name);
    clickCentre(pill);
    if (!spinUntil([&] { return MenuLayer::openIn(p.window.widget()) != nullptr; }))
        return false;
    MenuEntryRow *row = openMenuRow(p.window.widget(), line);
    if (!row)
        return false;
    clickCentre(row);
    return spinUntil([&] { return MenuLayer::openIn(p.window.widget()) == nullptr; });
}

// Types the digits into the open whole-number dialog and confirms with Enter.
bool typeNumber(PageWorld &p, const QString &digits)
{
    if (!spinUntil([&] { return DialogLayer::openIn(p.window.widget()) != nullptr; }))
        return false;
    auto *field = DialogLayer::openIn(p.window.widget())->findChild<TextField *>("numberField");
    if (!field)
        return false;
    field->selectAll();
    QTest::keyClicks(field, digits);
    QTest::keyClick(field, Qt::Key_Return);
    return spinUntil([&] { return DialogLayer::openIn(p.window.widget()) == nullptr; });
}

QStringList pieceNames(FilterChipsRow *row)
{
    QStringList names;
    for (QWidget *piece : row->pieces())
        names << piece->objectName();
    return names;
}

std::optional<bool> storedOpenPreference(PageWorld &p)
{
    return PreferenceStore::load(p.w.container->resolve<PreferenceStore>().path()).boolValue("filtersOpen");
}

} // namespace

TEST(FilterStripOnThePage, DropDownsAndTheTypedBoundNarrowTheShownRowsAndLines)
{
    PageWorld p;
    const TrackedApp app = rankedApp(p);
    ASSERT_TRUE(p.open(app, QSize(1300, 900)));
    ASSERT_TRUE(p.settle());
    KeywordsPage *page = p.keywords();
    KeywordWorkspace &workspace = p.controller->keywords();
    const QStringList everyVisible = {"chef tips", "grocery list", "meal plan", "pantry", "recipe book"};
    ASSERT_EQ(shownPhrases(workspace), everyVisible);
    EXPECT_EQ(visibleLinePhrases(page), everyVisible);

    // Closed with nothing on, the strip takes no space; the button opens it and the
    // preference follows on disk.
    ASSERT_NE(strip(p), nullptr);
    EXPECT_FALSE(strip(p)->isVisible());
    EXPECT_EQ(page->filtersButton()->text(), "Filters");
    clickCentre(page->filtersButton()->pill());
    ASSERT_TRUE(strip(p)->isOpen());
    EXPECT_EQ(storedOpenPreference(p), std::optional<bool>(true));
    // Right under the toolbar, every piece inside it, the hidden pill on a second line
    // when the page is narrow.
    for (const int width : {1300, 800}) {
        p.window.widget()->resize(width, 900);
        ASSERT_TRUE(spinUntil([&] {
            FilterChipsRow *row = strip(p);
            if (!row->isVisible() || row->pieces().size() != 7)
                return false;
            for (QWidget *piece : row->pieces())
                if (!piece->isVisible() || piece->geometry().bottom() >= row->height())
                    return false;
            return true;
        })) << width;
        EXPECT_EQ(strip(p)->y(), page->toolbar()->geometry().bottom() + 1 + 10) << width;
        const int hiddenTop = strip(p)->piece("hidden")->y();
        EXPECT_EQ(hiddenTop > strip(p)->piece("rank")->y(), width == 800) << width;
    }
    // One starred row, one hidden, no brand rows: the favourite drop-down and the hidden
    // pill, no brand drop-down.
    EXPECT_EQ(pieceNames(strip(p)),
              QStringList({"rank", "volume", "difficulty", "verdict", "favorite", "proof", "hidden"}));

    struct Case
    {
        const char *name;
        QString dropDown;
        QString line;
        QString typed; // into the whole-number dialog the line opens, when not empty
        QStringList shown;
        QString title; // of the drop-down afterwards
        QString button;
    };
    const Case cases[] = {
        {"top ten", "rank", "Top 10", {}, {"chef tips", "recipe book"}, "Top 10", "Filters · 1"},
        {"up to a typed 12", "rank", "Up to #…", "12", {"chef tips", "recipe book"}, "Up to #12", "Filters · 1"},
        // While the bound is on, its line names it.
        {"up to a typed 20",
         "rank",
         "Up to #12",
         "20",
         {"chef tips", "grocery list", "recipe book"},
         "Up to #20",
         "Filters · 1"},
        {"outside the top ten", "rank", "Below 10", {}, {"grocery list"}, "Below 10", "Filters · 1"},
        {"scanned without a rank", "rank", "Not ranked", {}, {"meal plan"}, "Not ranked", "Filters · 1"},
        {"any place again", "rank", "Any place", {}, everyVisible, "Any place", "Filters"},
        {"starred only", "favorite", "Starred only · 1", {}, {"chef tips"}, "Starred only", "Filters · 1"},
        {"starred ones left out",
         "favorite",
         "Not starred · 4",
         {},
         {"grocery list", "meal plan", "pantry", "recipe book"},
         "Not starred",
         "Filters · 1"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(pickFromDropDown(p, c.dropDown, c.line));
        if (!c.typed.isEmpty())
            ASSERT_TRUE(typeNumber(p, c.typed));
        // The dialog's answer comes back after it closed: the drop-down's title tells.
        ASSERT_TRUE(spinUntil([&] { return dropDown(p, c.dropDown) && dropDown(p, c.dropDown)->label() == c.title; }));
        ASSERT_TRUE(spinUntil([&] { return shownPhrases(workspace) == c.shown; }));
        ASSERT_TRUE(spinUntil([&] { return visibleLinePhrases(page) == c.shown; }));
        ASSERT_NE(dropDown(p, c.dropDown), nullptr);
        EXPECT_EQ(dropDown(p, c.dropDown)->label(), c.title);
        EXPECT_EQ(page->filtersButton()->text(), c.button);
    }
    EXPECT_EQ(workspace.filters().upToRank, 20);
    EXPECT_EQ(workspace.filters().favorite, EFavoriteFilter::without);

    // Closed: the chip of the one filter on and the reset button; the chip's removal
    // brings every row back.
    clickCentre(page->filtersButton()->pill());
    ASSERT_FALSE(strip(p)->isOpen());
    EXPECT_EQ(storedOpenPreference(p), std::optional<bool>(false));
    EXPECT_EQ(pieceNames(strip(p)), QStringList({"favorite", "reset"}));
    clickCentre(strip(p)->piece("favorite"));
    ASSERT_TRUE(spinUntil([&] { return shownPhrases(workspace) == everyVisible; }));
    EXPECT_TRUE(strip(p)->pieces().isEmpty());

    // The hidden pill of the open strip lists the hidden keyword in place of the table.
    clickCentre(page->filtersButton()->pill());
    ASSERT_NE(strip(p)->piece("hidden"), nullptr);
    clickCentre(strip(p)->piece("hidden"));
    ASSERT_TRUE(spinUntil([&] { return page->hiddenList() != nullptr; }));
    EXPECT_EQ(shownPhrases(workspace), QStringList{"old phrase"});
    EXPECT_EQ(pieceNames(strip(p)), QStringList{"hidden"});
    EXPECT_TRUE(p.notices.isEmpty());
}

TEST(FilterStripOnThePage, AFailingPreferenceWriteIsAnErrorNoticeAndTheStripStaysAsSet)
{
    PageWorld p;
    const TrackedApp app = rankedApp(p);
    ASSERT_TRUE(p.open(app, QSize(1300, 900)));
    ASSERT_TRUE(p.settle());
    // A folder where the preferences file goes: no write can replace it, as root neither.
    const QString path = p.w.container->resolve<PreferenceStore>().path();
    QFile::remove(path);
    ASSERT_TRUE(QDir().mkpath(path));
    KeywordsPage *page = p.keywords();
    clickCentre(page->filtersButton()->pill());
    ASSERT_TRUE(spinUntil([&] { return !p.noticeTexts(NoticeKind::error).isEmpty(); }));
    EXPECT_EQ(p.noticeTexts(NoticeKind::error).size(), 1);
    // Open for this run: the drop-downs work, only the choice was not kept on disk.
    EXPECT_TRUE(strip(p)->isOpen());
    EXPECT_TRUE(page->filtersButton()->pill()->isSelected());
    ASSERT_TRUE(pickFromDropDown(p, "rank", "Top 10"));
    ASSERT_TRUE(spinUntil([&] {
        return shownPhrases(p.controller->keywords()) == QStringList({"chef tips", "recipe book"});
    }));
    EXPECT_TRUE(QFileInfo(path).isDir());
}
