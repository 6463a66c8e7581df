// The title button of an open app's header and its menu, over the real services and a
// real database file: the lines a store app and an idea get, the store page opened and its
// link on the clipboard, the description and the countries typed and picked into the real
// dialogs and read back with sqlite3, and a refused write that keeps the row.
#include "app/ui/controls/app_dialog.h"
#include "app/ui/controls/pill_button.h"
#include "app/ui/controls/square_icon_button.h"
#include "app/ui/store_widgets/category_picker.h"
#include "app/ui/store_widgets/market_row.h"
#include "app/ui/store_widgets/store_market_picker.h"
#include "app/ui/workspace/workspace_header.h"
#include "tests/app/ui/workspace/page_world.h"
#include "tests/support/await_task.h"

#include "app/core/db/apps_repository.h"
#include "app/ui/marks/hover_hint.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QLabel>
#include <QPlainTextEdit>

using namespace quorvel;
using namespace quorvel::test;

namespace {

// An App Store app with a real store id, in the markets.
TrackedApp storeApp(PageWorld &p, QStringList markets)
{
    return addStoreApp(p.w, "a", "1234567890", std::move(markets));
}

// Gives back the result of the wait, so a menu that never appears shows up as false and the caller
// has to assert on it.
bool openTitleMenu(PageWorld &p)
{
    clickCentre(p.page->header()->titleButton());
    return spinUntil([&] { return MenuLayer::openIn(p.window.widget()) != nullptr; });
}

// Returns once the menu has gone, which says nothing about the work the line started. A caller
// therefore waits for the effect itself: a dialog, an opened address, a notice or a stored value.
bool pickLine(PageWorld &p, const QString &text)
{
    if (!openTitleMenu(p))
        return false;
    MenuEntryRow *row = openMenuRow(p.window.widget(), text);
    if (!row)
        return false;
    clickCentre(row);
    return spinUntil([&] { return MenuLayer::openIn(p.window.widget()) == nullptr; });
}

// Needs an open menu, since the layer found is handed straight to the key click. The assertion
// inside ends only this helper; the test that called it runs on with the failure recorded.
void closeMenu(PageWorld &p)
{
    QTest::keyClick(MenuLayer::openIn(p.window.widget()), Qt::Key_Escape);
    ASSERT_TRUE(spinUntil([&] { return MenuLayer::openIn(p.window.widget()) == nullptr; }));
}

// Reads the database file itself, so a match proves that the value was written and not only held
// in memory. The column name is joined into the SQL as it stands, so it has to be a plain column
// name, and the row is fixed: the tests that use this name their app "a".
QString storedColumn(PageWorld &p, const QString &column)
{
    return sqliteOf(p.w.databaseFile(), "SELECT " + column + " FROM d_b_app_items WHERE id = 'a'");
}

} // namespace

// Each case builds its own world, so the checks at the end that nothing was opened or announced
// speak for that case alone.
TEST(WorkspaceTitleMenu, OffersTheLinesOfAStoreAppAndOfAnIdea)
{
    // The two lists hold menu texts from top to bottom and are compared whole, so a line that is
    // added, lost or moved fails the case. The enabled list is the same menu with the disabled
    // lines left out.
    struct Case
    {
        const char *name;
        EAppKind kind;
        bool realId;
        QStringList lines;
        QStringList enabled;
    };
    const Case cases[] = {
        {"a store app",
         EAppKind::mine,
         true,
         {"About the app…", "Open in App Store of Germany", "Copy link", "Countries of the app…"},
         {"About the app…", "Open in App Store of Germany", "Copy link", "Countries of the app…"}},
        // An id the store would not know opens and copies nothing.
        {"a store app without a real id",
         EAppKind::mine,
         false,
         {"About the app…", "Open in App Store of Germany", "Copy link", "Countries of the app…"},
         {"About the app…", "Countries of the app…"}},
        {"an idea",
         EAppKind::idea,
         false,
         {"About the app…", "Charts category…", "Countries of the app…"},
         {"About the app…", "Charts category…", "Countries of the app…"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        PageWorld p;
        // The kind is asked first, so realId counts only for store apps: the idea has it false yet
        // does not take the last branch, which gives a store app whose id is no real store id.
        TrackedApp app = c.kind == EAppKind::idea ? p.w.addApp("a", {"us", "de"}, EAppKind::idea)
            : c.realId                            ? storeApp(p, {"us", "de"})
                                                  : p.w.addApp("a", {"us", "de"});
        p.w.track("a", "de", {"chess"});
        ASSERT_TRUE(p.open(app, QSize(1200, 700)));
        // The app's first country is us, so the expected "App Store of Germany" shows that the
        // line follows the selected country and not the first in the list.
        p.controller->selectMarket("de");
        WorkspaceTitleButton *button = p.page->header()->titleButton();
        // The first tooltip line is the app's name. The second names the store, and for an idea
        // the word Idea comes before it.
        EXPECT_EQ(button->toolTip(), c.kind == EAppKind::idea ? "App a\nIdea · App Store" : "App a\nApp Store");
        ASSERT_TRUE(openTitleMenu(p));
        EXPECT_EQ(openMenuTexts(p.window.widget()), c.lines);
        QStringList enabled;
        // The rows are walked in menu order, which lets the enabled texts be compared as a list
        // rather than as a set.
        for (MenuEntryRow *row : MenuLayer::openIn(p.window.widget())->body()->rows())
            if (row->entry().enabled)
                enabled << row->entry().text;
        EXPECT_EQ(enabled, c.enabled);
        // The countries stand apart; what is not there yet says why.
        EXPECT_TRUE(openMenuRow(p.window.widget(), "Countries of the app…")->entry().dividerBefore);
        // An idea's menu has no "Copy link" line, so the hint is looked up only for the store app
        // without a real id.
        if (!c.realId && c.kind != EAppKind::idea)
            EXPECT_EQ(openMenuRow(p.window.widget(), "Copy link")->entry().hint,
                      "The app's store id gives no address of its page");
        // A click on a disabled line does nothing and leaves the menu open.
        for (MenuEntryRow *row : MenuLayer::openIn(p.window.widget())->body()->rows())
            if (!row->entry().enabled)
                clickCentre(row);
        EXPECT_NE(MenuLayer::openIn(p.window.widget()), nullptr);
        closeMenu(p);
        // By now the menu has been opened, its disabled lines clicked and Escape pressed; none of
        // that may open an address or raise a notice.
        EXPECT_TRUE(p.opener.opened.isEmpty());
        EXPECT_TRUE(p.notices.isEmpty());
    }
}

// The selected country becomes the path segment of the address: de gives /de/app/id1234567890 and
// us gives /us/app/id1234567890. The selection is changed between the steps so that an address
// kept from an earlier step would be noticed.
TEST(WorkspaceTitleMenu, OpensTheStorePageOfTheSelectedCountryAndCopiesItsLink)
{
    PageWorld p;
    const TrackedApp app = storeApp(p, {"us", "de"});
    p.w.track("a", "us", {"chess"});
    ASSERT_TRUE(p.open(app, QSize(1200, 700)));
    p.controller->selectMarket("de");
    ASSERT_TRUE(pickLine(p, "Open in App Store of Germany"));
    ASSERT_TRUE(spinUntil([&] { return p.opener.opened.size() == 1; }));
    EXPECT_EQ(p.opener.opened.at(0).toString(), "https://apps.apple.com/de/app/id1234567890");

    // The clipboard gets another text first, so the later comparison can pass only if "Copy link"
    // really wrote to it.
    QApplication::clipboard()->setText("something else");
    p.controller->selectMarket("us");
    ASSERT_TRUE(pickLine(p, "Copy link"));
    ASSERT_TRUE(spinUntil([&] { return !p.notices.isEmpty(); }));
    EXPECT_EQ(QApplication::clipboard()->text(), "https://apps.apple.com/us/app/id1234567890");
    EXPECT_EQ(p.noticeTexts(NoticeKind::success), QStringList{"Link copied"});
    // Still the one address from the first step: copying the link must not open it as well.
    EXPECT_EQ(p.opener.opened.size(), 1);

    // No program took the address: said, not passed over.
    urlOpener() = [](const QUrl &) { return false; };
    // The opener now answers false for any address, and that answer has to end as an error notice.
    // The country is still us from the step before, hence the United States in the line's text.
    ASSERT_TRUE(pickLine(p, "Open in App Store of United States"));
    ASSERT_TRUE(spinUntil([&] { return !p.noticeTexts(NoticeKind::error).isEmpty(); }));
    EXPECT_EQ(p.noticeTexts(NoticeKind::error), QStringList{"Could not open the link"});
}

// The steps build on each other: the about text saved first is looked for again in the app handed
// to the listings fetch, and the countries column read before the cancelled picker is the measure
// for both the cancel and the later confirm.
TEST(WorkspaceTitleMenu, EditsTheDescriptionAndTheCountriesInTheRealDialogs)
{
    PageWorld p;
    const TrackedApp app = storeApp(p, {"us", "de"});
    p.w.track("a", "us", {"chess"});
    QList<TrackedApp> fetched;
    ASSERT_TRUE(p.open(app, QSize(1200, 760), [&](KeywordsPageServices &services) {
        services.title.fetchMissingListings = [&](TrackedApp stored) -> QCoro::Task<void> {
            fetched << stored;
            co_return;
        };
    }));

    // About: typed into the dialog and saved, trimmed.
    ASSERT_TRUE(pickLine(p, "About the app…"));
    ASSERT_TRUE(spinUntil([&] { return DialogLayer::openIn(p.window.widget()) != nullptr; }));
    auto *editor = DialogLayer::openIn(p.window.widget())->findChild<QPlainTextEdit *>();
    ASSERT_NE(editor, nullptr);
    QTest::keyClicks(editor, "  Recipes & lists  ");
    auto *save = DialogLayer::openIn(p.window.widget())->findChild<PillButton *>("saveButton");
    ASSERT_NE(save, nullptr);
    clickCentre(save);
    // The write finishes some time after the click, so the column is polled until it holds the new
    // text.
    ASSERT_TRUE(spinUntil([&] { return storedColumn(p, "about") == "Recipes & lists"; }));

    // Countries: the picker opens with the app's markets; a cancel changes nothing.
    const QString before = storedColumn(p, "markets");
    ASSERT_TRUE(pickLine(p, "Countries of the app…"));
    ASSERT_TRUE(spinUntil([&] { return DialogLayer::openIn(p.window.widget()) != nullptr; }));
    auto *picker = DialogLayer::openIn(p.window.widget())->findChild<StoreMarketPicker *>();
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->chosen(), QStringList({"us", "de"}));
    EXPECT_EQ(DialogLayer::openIn(p.window.widget())->findChild<AppDialog *>()->title(),
              "Countries of App a in App Store");
    clickCentre(DialogLayer::openIn(p.window.widget())->findChild<PillButton *>("cancelButton"));
    ASSERT_TRUE(spinUntil([&] { return DialogLayer::openIn(p.window.widget()) == nullptr; }));
    // The column is compared as raw text with what it held before the picker opened, so this check
    // needs no knowledge of how a list of countries is stored.
    EXPECT_EQ(storedColumn(p, "markets"), before);
    EXPECT_TRUE(fetched.isEmpty());

    // France ticked and confirmed: stored, the market row follows, the listings are asked for.
    ASSERT_TRUE(pickLine(p, "Countries of the app…"));
    ASSERT_TRUE(spinUntil([&] { return DialogLayer::openIn(p.window.widget()) != nullptr; }));
    // The picker has to be looked up again: the earlier pointer belongs to the dialog that was
    // cancelled and closed.
    picker = DialogLayer::openIn(p.window.widget())->findChild<StoreMarketPicker *>();
    MarketRow *france = picker->rowOf("fr");
    ASSERT_NE(france, nullptr);
    // The country list scrolls, so the row is brought into view first; a mouse click on a row
    // outside the visible part would not be what a user can do.
    picker->listScroll()->ensureWidgetVisible(france);
    // The click lands 8 pixels from the box's left end and halfway down, not at its centre: a box
    // 24 pixels high is clicked at (8, 12).
    QTest::mouseClick(france->box(), Qt::LeftButton, {}, QPoint(8, france->box()->height() / 2));
    EXPECT_EQ(picker->chosen(), QStringList({"us", "de", "fr"}));
    clickCentre(DialogLayer::openIn(p.window.widget())->findChild<PillButton *>("confirmButton"));
    // The fetch is the event waited for. The column is read right after it without a further wait,
    // so the countries must be stored by the time the listings are asked for.
    ASSERT_TRUE(spinUntil([&] { return fetched.size() == 1; }));
    EXPECT_EQ(fetched.at(0).markets, QStringList({"us", "de", "fr"}));
    EXPECT_EQ(fetched.at(0).about, "Recipes & lists");
    EXPECT_NE(storedColumn(p, "markets"), before);
    EXPECT_TRUE(storedColumn(p, "markets").contains("fr"));
    ASSERT_TRUE(spinUntil([&] { return p.page->header()->marketChip("fr") != nullptr; }));
    EXPECT_EQ(p.controller->openApp.value()->markets, QStringList({"us", "de", "fr"}));
    // The new row of chips stands centred as the first did, the pencil after them.
    QCoreApplication::processEvents();
    WorkspaceHeader *header = p.page->header();
    // QRect::right() is the last pixel inside the rectangle, hence the extra 1. In a row 500 wide,
    // a pencil at x 380 and 20 wide has right() 399, which leaves 500 - 399 - 1 = 100 free pixels.
    const int rightGap = header->marketRow()->width() - header->editMarketsButton()->geometry().right() - 1;
    // The left gap is the first chip's x. One pixel of difference is allowed because an odd amount
    // of free space cannot be halved evenly.
    EXPECT_LE(std::abs(header->allMarketsChip()->x() - rightGap), 1);
    EXPECT_LT(header->allMarketsChip()->x(), header->marketChip("us")->x());
    EXPECT_LT(header->marketChip("us")->x(), header->marketChip("de")->x());
    EXPECT_LT(header->marketChip("de")->x(), header->marketChip("fr")->x());
    ASSERT_NE(header->editMarketsButton(), nullptr);
    EXPECT_LT(header->marketChip("fr")->x(), header->editMarketsButton()->x());
    EXPECT_EQ(qobject_cast<SquareIconButton *>(header->editMarketsButton())->hint()->text(),
              "Change the list of countries");
    // SQLite answers with the single word ok when it finds the file whole, here after the page's
    // writes and the reads made from outside.
    EXPECT_EQ(sqliteOf(p.w.databaseFile(), "PRAGMA integrity_check"), "ok");
    EXPECT_TRUE(p.noticeTexts(NoticeKind::error).isEmpty());
}

// The refusal comes from the database itself, so the page goes through its usual save path and
// meets a genuine SQLite error instead of a faked result.
TEST(WorkspaceTitleMenu, ARefusedWriteIsAnErrorNoticeAndTheRowStays)
{
    PageWorld p;
    const TrackedApp app = storeApp(p, {"us", "de"});
    p.w.track("a", "us", {"chess"});
    ASSERT_TRUE(p.open(app, QSize(1200, 760)));
    const QString before = storedColumn(p, "markets");
    // The trigger aborts any update of the apps table and gives its own message. It is created
    // after the app is stored and opened, so the setup is not refused, and the message is what the
    // notice is searched for later.
    sqliteOf(p.w.databaseFile(),
             "CREATE TRIGGER refuse BEFORE UPDATE ON d_b_app_items "
             "BEGIN SELECT RAISE(ABORT, 'the disk said no'); END;");
    // The market row's pencil opens the same picker.
    clickCentre(p.page->header()->editMarketsButton());
    ASSERT_TRUE(spinUntil([&] { return DialogLayer::openIn(p.window.widget()) != nullptr; }));
    auto *picker = DialogLayer::openIn(p.window.widget())->findChild<StoreMarketPicker *>();
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->chosen(), QStringList({"us", "de"}));
    MarketRow *france = picker->rowOf("fr");
    picker->listScroll()->ensureWidgetVisible(france);
    QTest::mouseClick(france->box(), Qt::LeftButton, {}, QPoint(8, france->box()->height() / 2));
    clickCentre(DialogLayer::openIn(p.window.widget())->findChild<PillButton *>("confirmButton"));
    // The error notice marks the end of the failed save; the checks after it read the state at
    // once.
    ASSERT_TRUE(spinUntil([&] { return !p.noticeTexts(NoticeKind::error).isEmpty(); }));
    EXPECT_TRUE(p.noticeTexts(NoticeKind::error).at(0).contains("the disk said no"))
        << p.noticeTexts(NoticeKind::error).at(0).toStdString();
    // The old countries have to remain in three places: the stored row, the controller's open app
    // and the header, where no chip for fr may appear.
    EXPECT_EQ(storedColumn(p, "markets"), before);
    EXPECT_EQ(p.controller->openApp.value()->markets, QStringList({"us", "de"}));
    EXPECT_EQ(p.page->header()->marketChip("fr"), nullptr);
}

TEST(WorkspaceTitleMenu, AnIdeaPicksItsChartsCategory)
{
    PageWorld p;
    TrackedApp idea = p.w.addApp("a", {"rs-ru"}, EAppKind::idea, EStore::ruStore);
    ASSERT_TRUE(p.open(idea, QSize(1200, 800)));
    // Looks the picker up anew at each call, because each opening of the dialog brings its own. It
    // gives null while no dialog is open, so it can serve as the condition of a wait.
    const auto picker = [&p]() -> CategoryPickerBody * {
        DialogLayer *layer = DialogLayer::openIn(p.window.widget());
        return layer ? layer->dialog()->findChild<CategoryPickerBody *>() : nullptr;
    };

    // The store's app and game categories by name, after the choice of none.
    ASSERT_TRUE(pickLine(p, "Charts category…"));
    ASSERT_TRUE(spinUntil([&] { return picker() != nullptr; }));
    // This reference points into the open picker and is good only while that dialog stands. The id
    // needed after it closes is therefore copied into a string of its own.
    const std::vector<CategoryChoice> &choices = picker()->choices();
    ASSERT_GT(choices.size(), 3u);
    EXPECT_EQ(choices[0].id, "");
    EXPECT_EQ(choices[0].name, "No charts category yet");
    // App and game categories share one list; a game is told by the "games/" at the start of its
    // id.
    EXPECT_TRUE(
        std::any_of(choices.begin(), choices.end(), [](const CategoryChoice &c) { return c.id.startsWith("games/"); }));
    // Starting at 2 leaves the choice of none, at index 0, out of the order: with four choices the
    // pairs compared are 1 with 2 and 2 with 3. Equal names are accepted, since compare gives 0
    // for them.
    for (std::size_t i = 2; i < choices.size(); ++i)
        EXPECT_LE(choices[i - 1].name.compare(choices[i].name), 0)
            << choices[i - 1].name.toStdString() << " before " << choices[i].name.toStdString();
    // The long list scrolls inside a panel of the most height.
    AppDialog *dialog = DialogLayer::openIn(p.window.widget())->dialog();
    EXPECT_EQ(dialog->panelWidth(), categoryPickerWidth);
    EXPECT_EQ(dialog->panelHeight(), categoryPickerMostHeight);
    // The empty id stands for the choice of none, which is the marked one because the new idea has
    // no category yet.
    EXPECT_TRUE(picker()->rowOf("")->property("current").toBool());

    // A pick is stored and checked the next time; the choice of none clears it.
    const QString game = std::find_if(choices.begin(), choices.end(), [](const CategoryChoice &c) {
                             return c.id.startsWith("games/");
                         })->id;
    QWidget *row = picker()->rowOf(game);
    ASSERT_NE(row, nullptr);
    DialogLayer::openIn(p.window.widget())->dialog()->bodyScroll()->ensureWidgetVisible(row);
    clickCentre(row);
    // The column holds a JSON list as text, compared to the letter: the id games/x would be stored
    // as ["games/x"].
    ASSERT_TRUE(spinUntil([&] { return storedColumn(p, "categories") == "[\"" + game + "\"]"; }))
        << storedColumn(p, "categories").toStdString();
    ASSERT_TRUE(spinUntil([&] { return DialogLayer::openIn(p.window.widget()) == nullptr; }));
    // The row, the dialog and the controller's open app are each waited for on their own, so the
    // next opening starts with the pick settled in all three.
    ASSERT_TRUE(spinUntil([&] { return p.controller->openApp.value()->categories == QStringList{game}; }));

    ASSERT_TRUE(pickLine(p, "Charts category…"));
    ASSERT_TRUE(spinUntil([&] { return picker() != nullptr; }));
    EXPECT_TRUE(picker()->rowOf(game)->property("current").toBool());
    // The mark must have moved, not been added: the choice of none loses it when a category is
    // set.
    EXPECT_FALSE(picker()->rowOf("")->property("current").toBool());
    // Escape gives nothing: the stored category stays.
    QTest::keyClick(DialogLayer::openIn(p.window.widget()), Qt::Key_Escape);
    ASSERT_TRUE(spinUntil([&] { return DialogLayer::openIn(p.window.widget()) == nullptr; }));
    EXPECT_EQ(storedColumn(p, "categories"), "[\"" + game + "\"]");

    ASSERT_TRUE(pickLine(p, "Charts category…"));
    ASSERT_TRUE(spinUntil([&] { return picker() != nullptr; }));
    clickCentre(picker()->rowOf(""));
    // Clearing leaves an empty list, not a null and not a list with an empty id in it.
    ASSERT_TRUE(spinUntil([&] { return storedColumn(p, "categories") == "[]"; }))
        << storedColumn(p, "categories").toStdString();
    EXPECT_TRUE(p.noticeTexts(NoticeKind::error).isEmpty());
}
