// The by-country view of an open app's page over the real services and a real database
// file, pressed where the window shows its controls: coverage over us, gb and de, the add
// button only where the languages meet, an add stored (read back with sqlite3) and the same
// add again adding nothing, a refused write, the star stored, the pick box, the copy button,
// and a click on the selected phrase clearing the selection.
#include "app/core/db/keyword_stores.h"
#include "app/ui/keywords/favorite_star.h"
#include "app/ui/keywords/phrase_copy_button.h"
#include "app/ui/keywords/pick_box.h"
#include "app/ui/controls/square_icon_button.h"
#include "app/ui/keywords/line_label.h"
#include "app/ui/keywords/views/markets_view.h"
#include "app/ui/workspace/keyword_view_bar.h"
#include "tests/app/ui/controls/window_input.h"
#include "tests/app/ui/workspace/page_world.h"
#include "tests/support/await_task.h"

#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QSignalSpy>

using namespace quorvel;
using namespace quorvel::test;

namespace {

// With QUORVEL_SHOT_DIR set, the window as drawn goes there, to be looked at.
inline void keepShot(quorvel::test::PageWorld &p, const QString &name)
{
    // The check comes before the grab, so an ordinary run draws no picture and writes no file.
    if (!qEnvironmentVariableIsSet("QUORVEL_SHOT_DIR"))
        return;
    // Callers pass the bare name and the ending is added here: "markets" becomes markets.png in
    // the named directory. The result of the save is not looked at, so a picture never decides a
    // test.
    p.window.grab().save(QDir(qEnvironmentVariable("QUORVEL_SHOT_DIR")).filePath(name + QStringLiteral(".png")));
}

// Both the seeded app and the rankings of storeReading use this text. They have to agree, or no
// reading would hold the open app at a place.
constexpr const char *ownStoreId = "1234567890";

// A reading of the phrase in the market with the open app at the place (none: not listed).
void storeReading(PageWorld &p, const QString &phrase, const QString &market, std::optional<int> place)
{
    SearchSnapshot snapshot;
    snapshot.phrase = phrase;
    snapshot.marketCode = market;
    snapshot.source = "apple";
    snapshot.day = "2026-12-30";
    // Place 3 gives other1, other2, 1234567890, other4 and so on to other20. An empty place equals
    // no number, so all twenty entries are then other apps.
    for (int i = 1; i <= 20; ++i)
        snapshot.ranking << (place == i ? QString(ownStoreId) : QStringLiteral("other%1").arg(i));
    snapshot.takenAt = QDateTime(QDate(2026, 12, 30), QTime(6, 0), Qt::UTC);
    auto &snapshots = p.w.container->resolve<SnapshotsStore>();
    // The spy listens before the write starts, so a signal sent while the task is still awaited is
    // counted too.
    QSignalSpy stored(&snapshots, &SnapshotsStore::snapshotStored);
    awaitTask(snapshots.storeSnapshotRow(snapshotToRow(snapshot)));
    EXPECT_TRUE(spinUntil([&] { return stored.count() == 1; }));
    WorkspaceWorld::deliverAnnouncements();
}

// "chess" in us (3rd), gb (15th) and de (not ranked); "clock" in us only.
TrackedApp seeded(PageWorld &p)
{
    // The order of the markets matters: the tests count on us, gb, de from left to right when they
    // ask for a cell by column number.
    const TrackedApp app = addStoreApp(p.w, "a", ownStoreId, {"us", "gb", "de"});
    p.w.track("a", "us", {"chess", "clock"});
    p.w.track("a", "gb", {"chess"});
    p.w.track("a", "de", {"chess"});
    // Places 3 and 15 lie on either side of the top ten, and de has a reading without the app.
    // Only us may therefore count towards the coverage of "chess".
    storeReading(p, "chess", "us", 3);
    storeReading(p, "chess", "gb", 15);
    storeReading(p, "chess", "de", std::nullopt);
    return app;
}

// Opens the view as a user would, by a press on its tab, and waits until it is visible and has its
// grid. Null means the tab or the view was not found, so each test checks the result before using
// it.
MarketsView *showMarkets(PageWorld &p)
{
    auto *tab = p.keywords()->viewBar()->findChild<QWidget *>(QStringLiteral("view/markets"));
    if (!tab)
        return nullptr;
    clickInWindow(tab);
    MarketsView *view = nullptr;
    // The view is asked for anew at each poll, as it need not exist yet when the tab is pressed.
    spinUntil([&] {
        view = p.keywords()->views() ? qobject_cast<MarketsView *>(p.keywords()->views()->kept(EKeywordView::markets))
                                     : nullptr;
        return view && view->isVisible() && view->grid();
    });
    return view;
}

// A line holds its phrase as an index into phrases(), and a negative index stands for no phrase.
// That test has to come first: cast to size_t, -1 would become a huge index. The result is -1 when
// no line shows the phrase.
int lineOf(MarketsView *view, const QString &phrase)
{
    for (int i = 0; i < int(view->lines().size()); ++i)
        if (view->lines()[std::size_t(i)].phrase >= 0 &&
            view->phrases()[std::size_t(view->lines()[std::size_t(i)].phrase)].phrase == phrase)
            return i;
    return -1;
}

// The line is looked up at each call, so no test keeps a line number while the grid changes.
// Column 0 holds the phrase, 1 the coverage, and the markets follow: us 2, gb 3, de 4. Null stands
// for a phrase without a line, which lets the callers wait on it.
QWidget *cellOf(MarketsView *view, const QString &phrase, int column)
{
    const int line = lineOf(view, phrase);
    return line < 0 ? nullptr : view->grid()->cellAt(line, column);
}

// Reads the database file itself and not the page's rows, so the tests compare what was really
// stored. Each row becomes one text line such as "clock:us", and the sorting makes the result
// independent of the order of the inserts.
QString keywordsOfApp(PageWorld &p)
{
    return sqliteOf(p.w.databaseFile(),
                    "SELECT phrase || ':' || market_code FROM d_b_keyword_items WHERE app_id = 'a' "
                    "ORDER BY phrase, market_code");
}

} // namespace

TEST(MarketsViewPage, CoverageAddButtonsAndTheAddStored)
{
    PageWorld p;
    const TrackedApp app = seeded(p);
    ASSERT_TRUE(p.open(app, QSize(1300, 900)));
    ASSERT_TRUE(p.settle());
    p.controller->setAllMarkets(true);
    ASSERT_TRUE(p.settle());
    MarketsView *view = showMarkets(p);
    ASSERT_NE(view, nullptr);
    // This order fixes the column numbers used below: after the phrase and the coverage, gb is
    // column 3 and de column 4.
    EXPECT_EQ(view->marketColumns(), (QStringList{"us", "gb", "de"}));
    ASSERT_TRUE(spinUntil([&] { return cellOf(view, "chess", 1) != nullptr; }));
    // Coverage: in the top ten of one of three markets.
    QWidget *coverage = cellOf(view, "chess", 1);
    // Of the places 3, 15 and none, just the first is within ten, so the cell reads "1" and "/3".
    EXPECT_EQ(coverage->findChild<LineLabel *>("topTen")->text(), "1");
    EXPECT_EQ(coverage->findChild<LineLabel *>("markets")->text(), "/3");
    // "clock" is tracked in us only: gb shares its language and offers to add, de does not.
    ASSERT_TRUE(spinUntil([&] { return cellOf(view, "clock", 4) != nullptr; }));
    auto *add = cellOf(view, "clock", 3)->findChild<SquareIconButton *>("addToMarket");
    ASSERT_NE(add, nullptr);
    EXPECT_EQ(cellOf(view, "clock", 4)->findChild<SquareIconButton *>("addToMarket"), nullptr);
    EXPECT_NE(cellOf(view, "clock", 4)->findChild<LineLabel *>("noLanguage"), nullptr);

    clickInWindow(add);
    // The notice is the sign that the add is through; reading the file before it could still find
    // the old rows.
    ASSERT_TRUE(spinUntil([&] { return !p.noticeTexts(NoticeKind::success).isEmpty(); }));
    EXPECT_EQ(keywordsOfApp(p).toStdString(), "chess:de\nchess:gb\nchess:us\nclock:gb\nclock:us");
    // The same add again: nothing added, a plain notice.
    const int clockLine = lineOf(view, "clock");
    // The repeat calls the view directly, so it does not depend on the gb cell still offering a
    // button after the first add.
    view->addPhraseToMarket(clockLine, "gb");
    ASSERT_TRUE(spinUntil([&] { return !p.noticeTexts(NoticeKind::plain).isEmpty(); }));
    EXPECT_EQ(p.noticeTexts(NoticeKind::plain).last(), "That country tracks the phrase already: nothing added");
    EXPECT_EQ(keywordsOfApp(p).toStdString(), "chess:de\nchess:gb\nchess:us\nclock:gb\nclock:us");
    EXPECT_TRUE(p.noticeTexts(NoticeKind::error).isEmpty());
    keepShot(p, QStringLiteral("markets"));
}

TEST(MarketsViewPage, ARefusedAddIsAnErrorNoticeAndNothingIsStored)
{
    PageWorld p;
    const TrackedApp app = seeded(p);
    ASSERT_TRUE(p.open(app, QSize(1300, 900)));
    ASSERT_TRUE(p.settle());
    // The trigger is made after seeding, since it stops every insert into the table and the seeded
    // phrases would be refused as well. Its text is what the notice must later carry.
    sqliteOf(p.w.databaseFile(),
             "CREATE TRIGGER refuse BEFORE INSERT ON d_b_keyword_items "
             "BEGIN SELECT RAISE(ABORT, 'the disk said no'); END;");
    MarketsView *view = showMarkets(p);
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(spinUntil([&] { return cellOf(view, "clock", 3) != nullptr; }));
    auto *add = cellOf(view, "clock", 3)->findChild<SquareIconButton *>("addToMarket");
    ASSERT_NE(add, nullptr);
    // Counted before the press, so the refused add can be shown to leave the lines as they were.
    const std::size_t lines = view->lines().size();
    clickInWindow(add);
    ASSERT_TRUE(spinUntil([&] { return !p.noticeTexts(NoticeKind::error).isEmpty(); }));
    EXPECT_TRUE(p.noticeTexts(NoticeKind::error).at(0).contains("the disk said no"));
    EXPECT_TRUE(p.noticeTexts(NoticeKind::success).isEmpty());
    // The four seeded rows and no "clock:gb": the refusal left nothing half stored.
    EXPECT_EQ(keywordsOfApp(p).toStdString(), "chess:de\nchess:gb\nchess:us\nclock:us");
    EXPECT_EQ(view->lines().size(), lines);
    // The button is still offered, so the user can try the add again.
    EXPECT_NE(cellOf(view, "clock", 3)->findChild<SquareIconButton *>("addToMarket"), nullptr);
}

TEST(MarketsViewPage, ClickingThePhraseSelectsItsRowAndAgainClears)
{
    PageWorld p;
    const TrackedApp app = seeded(p);
    ASSERT_TRUE(p.open(app, QSize(1300, 900)));
    ASSERT_TRUE(p.settle());
    MarketsView *view = showMarkets(p);
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(spinUntil([&] { return cellOf(view, "chess", 0) != nullptr; }));
    clickInWindow(cellOf(view, "chess", 0)->findChild<LineLabel *>("phraseText"));
    ASSERT_TRUE(spinUntil([&] { return p.controller->selectedRow.value() != nullptr; }));
    // The phrase has a row in each of three markets, and the press selects the us one. A uid is
    // made of app, phrase and market, here "a:chess:us".
    EXPECT_EQ(p.controller->selectedRow.value()->keyword.uid, "a:chess:us");
    // The cell is waited for and looked up again, because a change of selection may have replaced
    // its widgets; a label kept from the first press could be gone.
    ASSERT_TRUE(spinUntil([&] { return cellOf(view, "chess", 0) != nullptr; }));
    clickInWindow(cellOf(view, "chess", 0)->findChild<LineLabel *>("phraseText"));
    ASSERT_TRUE(spinUntil([&] { return p.controller->selectedRow.value() == nullptr; }));
    // The widths follow the view: 28 % of it within 200 and 300.
    EXPECT_EQ(view->columnWidths().at(0), std::clamp(std::round(view->width() * 0.28), 200.0, 300.0));
}

TEST(MarketsViewPage, TheStarThePickBoxAndTheCopyButtonOfAPhraseDoWhatTheyShow)
{
    PageWorld p;
    const TrackedApp app = seeded(p);
    ASSERT_TRUE(p.open(app, QSize(1300, 900)));
    ASSERT_TRUE(p.settle());
    p.controller->setAllMarkets(true);
    ASSERT_TRUE(p.settle());
    MarketsView *view = showMarkets(p);
    ASSERT_NE(view, nullptr);
    // Finds the control afresh at each call, so no pointer outlives a redrawn grid. Null while the
    // cell is not there lets the waits below poll it.
    const auto phraseControl = [&](const QString &phrase, const char *kind) -> QWidget * {
        QWidget *cell = cellOf(view, phrase, 0);
        if (!cell)
            return nullptr;
        // Wrapped in a QByteArray to compare the letters; two plain char pointers would compare by
        // address.
        if (QByteArray(kind) == "star")
            return cell->findChild<FavoriteStar *>();
        if (QByteArray(kind) == "pick")
            return cell->findChild<PickBox *>();
        return cell->findChild<PhraseCopyButton *>();
    };
    // The last part of each line is the stored star, 0 or 1, so "chess:gb:1" is a starred row.
    const auto starred = [&] {
        return sqliteOf(p.w.databaseFile(),
                        "SELECT phrase || ':' || market_code || ':' || favorite FROM d_b_keyword_items "
                        "WHERE app_id = 'a' ORDER BY phrase, market_code")
            .toStdString();
    };

    // The star: every market's row of the phrase starred in the file, and again unstarred;
    // each press once the star shows the stored state.
    const auto starShows = [&](bool state) {
        // The cast relies on the "star" branch above returning a FavoriteStar or null, and null
        // counts as not showing the state yet.
        auto *star = static_cast<FavoriteStar *>(phraseControl("chess", "star"));
        return star && star->state() == std::optional<bool>(state);
    };
    ASSERT_TRUE(spinUntil([&] { return starShows(false); }));
    clickInWindow(phraseControl("chess", "star"));
    ASSERT_TRUE(spinUntil([&] { return starShows(true); }));
    // One press stars all three rows of "chess", while "clock" keeps its 0: the press reaches
    // across markets but not across phrases.
    EXPECT_EQ(starred(), "chess:de:1\nchess:gb:1\nchess:us:1\nclock:us:0");
    clickInWindow(phraseControl("chess", "star"));
    ASSERT_TRUE(spinUntil([&] { return starShows(false); }));
    EXPECT_EQ(starred(), "chess:de:0\nchess:gb:0\nchess:us:0\nclock:us:0");

    // The pick box picks the phrase's rows, the list's picks with them.
    ASSERT_TRUE(spinUntil([&] { return phraseControl("clock", "pick") != nullptr; }));
    clickInWindow(phraseControl("clock", "pick"));
    // "clock" is tracked in us alone, so exactly one row is picked.
    ASSERT_TRUE(spinUntil([&] { return p.controller->keywords().pickedRows() == QStringList{"a:clock:us"}; }))
        << p.controller->keywords().pickedRows().join(',').toStdString();

    // The copy button shows under the pointer and copies the phrase.
    QGuiApplication::clipboard()->clear();
    ASSERT_TRUE(spinUntil([&] { return phraseControl("chess", "copy") != nullptr; }));
    moveInWindow(cellOf(view, "chess", 0));
    clickInWindow(phraseControl("chess", "copy"));
    // The clipboard was emptied first, so the text found here can only come from this press.
    ASSERT_TRUE(spinUntil([&] { return QGuiApplication::clipboard()->text() == "chess"; }))
        << QGuiApplication::clipboard()->text().toStdString();
    EXPECT_TRUE(p.noticeTexts(NoticeKind::error).isEmpty());
}

TEST(MarketsViewPage, AnAddToAnotherMarketKeepsThePhrasesBrandMark)
{
    struct Case
    {
        bool brand;
        const char *stored; // the gb row's brand column once added
    };
    // Both values are tried, so an add that wrote the same mark for every phrase would fail one of
    // the cases.
    const Case cases[] = {{true, "1"}, {false, "0"}};
    for (const Case &c : cases) {
        // Each case has a world of its own, as the add of the case before would leave "clock"
        // tracked in gb and its notice standing.
        PageWorld p;
        const TrackedApp app = seeded(p);
        // Written before the page opens, so the page loads the mark with the row. Only the us row
        // of "clock" exists at this point.
        sqliteOf(p.w.databaseFile(),
                 QStringLiteral("UPDATE d_b_keyword_items SET brand = %1 WHERE phrase = 'clock'").arg(c.brand ? 1 : 0));
        ASSERT_TRUE(p.open(app, QSize(1300, 900)));
        ASSERT_TRUE(p.settle());
        MarketsView *view = showMarkets(p);
        ASSERT_NE(view, nullptr);
        ASSERT_TRUE(spinUntil([&] { return cellOf(view, "clock", 3) != nullptr; }));
        auto *add = cellOf(view, "clock", 3)->findChild<SquareIconButton *>("addToMarket");
        ASSERT_NE(add, nullptr);
        clickInWindow(add);
        ASSERT_TRUE(spinUntil([&] { return !p.noticeTexts(NoticeKind::success).isEmpty(); })) << c.brand;
        // The new gb row must carry the mark of the us row, as in "gb:1" and "us:1", and the us
        // row must keep its own.
        EXPECT_EQ(sqliteOf(p.w.databaseFile(),
                           "SELECT market_code || ':' || brand FROM d_b_keyword_items "
                           "WHERE app_id = 'a' AND phrase = 'clock' ORDER BY market_code")
                      .toStdString(),
                  std::string("gb:") + c.stored + "\nus:" + c.stored)
            << c.brand;
    }
}

TEST(MarketsViewPage, ACellsHintNamesTheSourcesOfItsNumbers)
{
    const std::vector<NumberSourceChoice> sources{{{}, "ours", false, "O", "Built-in"},
                                                  {{}, "alpha", false, "A", "Alpha"}};
    KeywordRow row;
    row.keyword.uid = "k";
    row.keyword.marketCode = "us";
    row.keyword.phrase = "chess";
    row.builtIn.volume = 55;
    row.builtIn.difficulty = 30;
    // Taken while the row has no numbers from "alpha". The cases then compare only what is added
    // below this line, whatever its own wording is.
    const QString head = marketCellHint(row, false, sources);
    EXPECT_FALSE(head.isEmpty());
    EXPECT_FALSE(head.contains('\n')) << head.toStdString();
    struct Case
    {
        std::optional<qint64> volume, difficulty;
        QString day;
        QString lines; // under the country and verdict line
    };
    // A missing volume shows as a dash and a missing day drops out with its dot. With neither
    // number there is no line at all, even though a day is known.
    const Case cases[] = {
        {40, 20, "2026-12-01", "\nAlpha: 40 · 20 · 1 Dec"},
        {std::nullopt, 9, "", "\nAlpha: – · 9"},
        {std::nullopt, std::nullopt, "2026-12-01", ""},
    };
    for (const Case &c : cases) {
        PhraseNumber number;
        number.source = "alpha";
        number.volume = c.volume;
        number.difficulty = c.difficulty;
        number.day = c.day;
        // The whole map is replaced, so nothing of the case before remains in the hint.
        row.numbersBySource = {{"alpha", number}};
        EXPECT_EQ(marketCellHint(row, false, sources).toStdString(), (head + c.lines).toStdString());
    }
}
