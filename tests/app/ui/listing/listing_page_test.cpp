// The listing tab offscreen over the real services, a real database file and the fake
// store on loopback: real typing and clicks, the counters, tips and tiles following every
// keystroke, the save and the read, the draft variant's banner and the wide layout.
#include "app/core/db/keyword_stores.h"
#include "app/keywords/listings/listing_page_controller.h"
#include "app/ui/controls/pill_button.h"
#include "app/ui/core/theme.h"
#include "app/ui/core/theme_scope.h"
#include "app/ui/listing/listing_field_editor.h"
#include "app/ui/listing/listing_page.h"
#include "app/ui/marks/busy_spinner.h"
#include "app/ui/controls/segmented_choice.h"
#include "app/ui/workspace/workspace_header.h"
#include "app/ui/workspace/workspace_page.h"
#include "tests/app/keywords/listings/listing_page_world.h"
#include "tests/app/ui/controls/window_input.h"
#include "tests/support/await_task.h"

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QWindow>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::test;

namespace {

// Default read time of a saved listing. A set time makes the page take the listing as read, so
// opening it starts no read of its own. It is fixed and in UTC, so no check depends on the clock
// or the machine's time zone.
const QDateTime readBefore = QDateTime(QDate(2026, 11, 3), QTime(10, 0), Qt::UTC);

// Builds the row the tests save before opening a page. Subtitle and description are the same for
// every caller, and the tests count on them: "Plan every coin." is 16 characters, hence "16 /
// 4000". Pass std::nullopt as readAt for a listing never read from the store.
StoreListing stored(const QString &appId, const QString &market, const QString &name, const QString &keywords = {},
                    std::optional<QDateTime> readAt = readBefore)
{
    // Filled by position, so the order has to follow the fields of StoreListing: the subtitle
    // stands between name and keywords, the description just before the read time.
    return StoreListing{appId,
                        market,
                        name,
                        QStringLiteral("Track spending"),
                        keywords,
                        std::nullopt,
                        QStringLiteral("Plan every coin."),
                        readAt};
}

// A page of the app shown in a window of the size, with its listing shown.
struct ShownPage
{
    // Opens the workspace, picks the market and only then makes the page, so the page starts on
    // the market under test. EXPECT is used because the ASSERT macros of GoogleTest return from
    // the function and cannot stand in a constructor: after a failure here the test body still
    // runs.
    ShownPage(ListingPageWorld &world, const TrackedApp &app, const QString &market, QSize size = {1280, 800})
        : workspace(world.openWorkspace(app))
    {
        workspace->selectMarket(market);
        page = std::make_unique<ListingPage>(*workspace, world.openPage(workspace));
        page->resize(size);
        page->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(page.get()));
        // nameEditor() may be null until the listing has arrived, so the wait lets the tests use
        // it straight away. Other editors may still be null by store: no keywords on Google Play,
        // no description on the App Store.
        EXPECT_TRUE(spinUntil([&] { return page->nameEditor() != nullptr; }));
    }
    // The page refers to the workspace, so it is destroyed before the workspace is disposed and no
    // widget is left watching it.
    ~ShownPage()
    {
        page.reset();
        workspace->dispose();
    }

    // Collects the tips by the object names of their labels, read afresh at each call because the
    // tips are rebuilt while typing. "listingTipViolation" is taken; "listingTipsEmpty" has the
    // same beginning but is the placeholder, so its ending rules it out.
    QStringList tipTexts() const
    {
        QStringList texts;
        for (QLabel *label : page->tipsList()->findChildren<QLabel *>())
            if (label->objectName().startsWith(QStringLiteral("listingTip")) && !label->objectName().endsWith("Empty"))
                texts << label->text();
        return texts;
    }

    std::shared_ptr<WorkspaceController> workspace;
    std::unique_ptr<ListingPage> page;
};

// Takes the palette role a QLabel draws its text with. This shows which colour was set, not that
// it reached the screen; the test with pixelsNear covers the drawing.
QColor counterColour(ListingFieldEditor *editor)
{
    return editor->counter()->palette().color(QPalette::WindowText);
}

// Appends text to what the editor already holds, by key events, so the widget's own signals and
// undo history work as for a user. The editor must be a QLineEdit or a QPlainTextEdit: whatever is
// not the first is cast to the second unchecked.
void typeInto(ListingFieldEditor *editor, const QString &text)
{
    QWidget *box = editor->editor();
    // The caret goes to the end first, otherwise the text would land wherever the last click or
    // fill left it.
    box->setFocus();
    if (auto *line = qobject_cast<QLineEdit *>(box))
        line->end(false);
    else
        static_cast<QPlainTextEdit *>(box)->moveCursor(QTextCursor::End);
    // Each character as the keyboard gives it; QTest names only ASCII keys.
    for (const QChar ch : text) {
        // The loop walks UTF-16 units. The Hebrew letter typed below is a single unit and arrives
        // whole, but an emoji would be sent as two halves, so text with emoji has to be pasted
        // instead.
        if (ch.unicode() < 0x80)
            QTest::keyClick(box, ch.toLatin1());
        else
            QTest::sendKeyEvent(QTest::Click, box, Qt::Key_unknown, QString(ch), Qt::NoModifier);
    }
}

} // namespace

// Walks the counter over its edge: 29, 30, then 31 characters. The checks follow the keystrokes
// with no wait, so counter, colour and tips have to be updated within the key event itself.
TEST(ListingPage, AThirtyFirstNameCharacterTurnsTheCounterAndAddsTheTipAtOnce)
{
    // Declared before the page in each test: locals are destroyed in reverse order, so the page is
    // gone before the services and the database it uses.
    ListingPageWorld world;
    ASSERT_TRUE(world.isReady());
    const TrackedApp app = world.addApp("a1", QStringLiteral("1006"), EStore::appStore, {"us"});
    awaitTask(world.listings().saveListing(stored("a1", "us", QString(29, QLatin1Char('n')), "budget")));
    ShownPage shown(world, app, "us");
    ListingFieldEditor *name = shown.page->nameEditor();
    // The editor can exist before its text is filled in, so the text is awaited on its own.
    ASSERT_TRUE(spinUntil([&] { return name->text().size() == 29; }));
    EXPECT_EQ(name->counter()->text(), QStringLiteral("29 / 30"));
    EXPECT_EQ(counterColour(name), paletteMuted(name));

    // The limit itself is still allowed: at 30 of 30 the counter stays muted and there is no tip.
    typeInto(name, QStringLiteral("o"));
    EXPECT_EQ(name->text(), QString(29, QLatin1Char('n')) + QLatin1Char('o'));
    EXPECT_EQ(name->counter()->text(), QStringLiteral("30 / 30"));
    EXPECT_EQ(counterColour(name), paletteMuted(name));
    EXPECT_FALSE(shown.tipTexts().join('\n').contains(QStringLiteral("the limit is 30")));

    // Taken before the last keystroke, so the caret, focus and undo checks below look at the very
    // widget that was typed into.
    QLineEdit *line = qobject_cast<QLineEdit *>(name->editor());
    typeInto(name, QStringLiteral("x"));
    EXPECT_EQ(name->counter()->text(), QStringLiteral("31 / 30"));
    EXPECT_EQ(counterColour(name), paletteScoreLow(name));
    EXPECT_TRUE(shown.tipTexts().contains(QStringLiteral("\u26D4 Name is 31 characters, the limit is 30")))
        << shown.tipTexts().join('\n').toStdString();
    // The rebuild left the editor alone: caret at the end, its undo takes the typing back.
    EXPECT_EQ(line->cursorPosition(), 31);
    EXPECT_TRUE(line->hasFocus());
    ASSERT_TRUE(line->isUndoAvailable());
    // One undo is expected to drop both typed letters, from 31 back to 29 and not to 30, and the
    // counter and tips must follow an undo just as they follow typing.
    line->undo();
    EXPECT_EQ(name->text(), QString(29, QLatin1Char('n')));
    EXPECT_EQ(name->counter()->text(), QStringLiteral("29 / 30"));
    EXPECT_FALSE(shown.tipTexts().join('\n').contains(QStringLiteral("the limit is 30")));
}

// Follows typed text through the save into the table: "photo, editor" first brings up the tip
// about spaces, then is stored as "photo,editor", and the page shows the stored form.
TEST(ListingPage, TypedKeywordsAndSaveStoreTheCleanedRow)
{
    ListingPageWorld world;
    ASSERT_TRUE(world.isReady());
    const TrackedApp app = world.addApp("a1", QStringLiteral("1006"), EStore::appStore, {"us"});
    awaitTask(world.listings().saveListing(stored("a1", "us", "Budget Buddy")));
    ShownPage shown(world, app, "us");
    ListingFieldEditor *keywords = shown.page->keywordEditor();
    // The set of editors depends on the store: an App Store listing has a keyword field and a null
    // description editor.
    ASSERT_NE(keywords, nullptr);
    EXPECT_EQ(shown.page->descriptionEditor(), nullptr) << "the App Store description is not edited";
    typeInto(keywords, QStringLiteral("photo, editor"));
    EXPECT_TRUE(shown.tipTexts().contains(QStringLiteral("\u26A0 Spaces after commas waste keyword characters")))
        << shown.tipTexts().join('\n').toStdString();
    // Markup characters and a Hebrew letter have to reach the table as typed, neither escaped nor
    // read as HTML. The text goes after the stored "Track spending", so its leading blank is an
    // inner one and survives.
    typeInto(shown.page->subtitleEditor(), QStringLiteral(" & <b>\u05E9</b>"));

    QTest::mouseClick(shown.page->saveButton(), Qt::LeftButton);
    // Saving runs asynchronously; the success notice is the sign that the row can be read back.
    ASSERT_TRUE(spinUntil([&] { return !world.noticesOf(NoticeKind::success).empty(); }));
    EXPECT_EQ(world.noticesOf(NoticeKind::success)[0].text, QStringLiteral("Saved"));
    // The query has no WHERE, so the comparison also fails if the save adds a second row instead
    // of replacing the first. The description comes back unchanged although this page has no
    // editor for it.
    EXPECT_EQ(world.rows("SELECT subtitle, keywords, description FROM d_b_listing_items"),
              nlohmann::json::parse(R"([{"subtitle": "Track spending & <b>\u05e9</b>", "keywords": "photo,editor",
                                         "description": "Plan every coin."}])"));
    // The page starts again from the saved listing: the cleaned field shows.
    ASSERT_TRUE(spinUntil([&] { return keywords->text() == QStringLiteral("photo,editor"); }));
}

// Covers the read the user asks for: the spinner shows and the button is disabled while it runs,
// then the store's name replaces the stored one. Nothing was typed here, so the editors are free
// to take the new texts.
TEST(ListingPage, ReadFromTheStoreShowsTheRingThenTheStoresListing)
{
    ListingPageWorld world;
    ASSERT_TRUE(world.isReady());
    const TrackedApp app = world.addApp("a1", QStringLiteral("1006"), EStore::appStore, {"us"});
    awaitTask(world.listings().saveListing(stored("a1", "us", "Typed name")));
    ShownPage shown(world, app, "us");
    // Settling first gives a read started by the opening time to show up in the requests; without
    // it the check for an empty list would prove little.
    ASSERT_TRUE(world.settle(shown.page->controller()));
    EXPECT_EQ(shown.page->nameEditor()->text(), QStringLiteral("Typed name"));
    EXPECT_TRUE(world.listingRequests().isEmpty()) << "a listing read before is not read again on opening";
    // The delay keeps the read running long enough for the spinner and the disabled button to be
    // seen.
    world.store.plan(QJsonObject{{"delay", 0.4}, {"count", 1}});

    QTest::mouseClick(shown.page->readButton(), Qt::LeftButton);
    ASSERT_TRUE(spinUntil([&] { return shown.page->readSpinner()->isVisible(); }));
    EXPECT_FALSE(shown.page->readButton()->isEnabled());
    ASSERT_TRUE(spinUntil([&] { return shown.page->nameEditor()->text() == QStringLiteral("Budget Buddy"); }));
    // Awaited apart from the name, since the new text may appear before the spinner is hidden and
    // the button enabled again.
    ASSERT_TRUE(spinUntil([&] { return !shown.page->readSpinner()->isVisible(); }));
    EXPECT_TRUE(shown.page->readButton()->isEnabled());
    EXPECT_TRUE(shown.page->readState()->text().endsWith(QStringLiteral("name and subtitle read from the store")))
        << shown.page->readState()->text().toStdString();
}

// Without a read time the page starts a read by itself on opening. Text typed before the answer
// comes must win over the store's texts, while the read still counts as done.
TEST(ListingPage, TypingWhileTheQuietReadRunsKeepsEveryCharacter)
{
    ListingPageWorld world;
    ASSERT_TRUE(world.isReady());
    const TrackedApp app = world.addApp("a1", QStringLiteral("1006"), EStore::appStore, {"us"});
    awaitTask(world.listings().saveListing(stored("a1", "us", "Mine", "", std::nullopt)));
    // Planned before the page is made, because the read starts with the page.
    world.store.plan(QJsonObject{{"delay", 0.6}, {"count", 1}});
    ShownPage shown(world, app, "us");
    ASSERT_TRUE(spinUntil([&] { return shown.page->nameEditor()->text() == QStringLiteral("Mine"); }));
    // Guards the test's premise: had the read already ended, the typing below would not overlap it
    // and the test would pass without proving anything.
    ASSERT_TRUE(shown.page->controller().fetching.value()) << "the quiet read is under way";
    EXPECT_TRUE(shown.page->readState()->text().endsWith(QStringLiteral("not read from the store yet")));
    EXPECT_FALSE(shown.page->readButton()->isEnabled());
    typeInto(shown.page->nameEditor(), QStringLiteral(" typed"));
    ASSERT_TRUE(world.settle(shown.page->controller()));
    // The read time turns from empty to set once the store's answer is taken in. Only after that
    // do the text checks show that the answer overwrote nothing: "Mine" plus " typed" makes 10
    // characters.
    ASSERT_TRUE(spinUntil([&] { return shown.page->controller().listing.value()->readAt.has_value(); }));
    EXPECT_EQ(shown.page->nameEditor()->text(), QStringLiteral("Mine typed"));
    EXPECT_EQ(shown.page->nameEditor()->counter()->text(), QStringLiteral("10 / 30"));
    EXPECT_TRUE(shown.page->readState()->text().endsWith(QStringLiteral("name and subtitle read from the store")));
    // While any editor was typed in, all keep their texts.
    EXPECT_EQ(shown.page->subtitleEditor()->text(), QStringLiteral("Track spending"));
}

// Covers what differs on Google Play, an editable description and a subtitle limit of 80, and the
// switch of layout at a width of 1200.
TEST(ListingPage, GooglePlayEditsTheDescriptionAndGoesWideAtTwelveHundred)
{
    ListingPageWorld world;
    ASSERT_TRUE(world.isReady());
    const TrackedApp app = world.addApp("a1", QStringLiteral("1006"), EStore::googlePlay, {"gp-us"});
    awaitTask(world.listings().saveListing(stored("gp", "gp-us", "Budget Buddy")));
    awaitTask(world.listings().saveListing(stored("a1", "gp-us", "Budget Buddy")));
    // Opened one pixel below the switch, so the first case of the loop checks the layout the page
    // started with.
    ShownPage shown(world, app, "gp-us", QSize(1199, 800));
    EXPECT_EQ(shown.page->keywordEditor(), nullptr);
    ListingFieldEditor *description = shown.page->descriptionEditor();
    ASSERT_NE(description, nullptr);
    EXPECT_EQ(description->counter()->text(), QStringLiteral("16 / 4000"));
    EXPECT_EQ(shown.page->subtitleEditor()->limit(), 80);
    struct Case
    {
        int width;
        bool wide;
    };
    // Crosses the edge in both directions; the third case shows that the page also returns to the
    // narrow layout.
    for (const Case &c : {Case{1199, false}, Case{1200, true}, Case{1199, false}}) {
        SCOPED_TRACE(c.width);
        shown.page->resize(c.width, 800);
        // Lets the pending layout work run, so the widths measured below belong to the new size.
        QCoreApplication::processEvents();
        EXPECT_EQ(shown.page->isWide(), c.wide);
        EXPECT_EQ(shown.page->descriptionColumn()->isVisible(), c.wide);
        // The same editor is moved between the two columns, not made anew, which is why the
        // pointer taken before the loop stays good and text in the field survives a resize.
        EXPECT_EQ(description->parentWidget(), c.wide ? shown.page->descriptionColumn() : shown.page->fieldsColumn());
        const int fields = shown.page->fieldsColumn()->width();
        const int numbers = shown.page->numbersColumn()->width();
        // 3 : 2 narrow, 4 : 4 : 3 wide, within a few pixels of spacing.
        if (c.wide) {
            // The tolerances keep the two layouts apart: wide allows about 1.25 to 1.41, narrow
            // 1.42 to 1.58, so a page stuck in one ratio fails the other case.
            EXPECT_NEAR(double(fields) / numbers, 4.0 / 3.0, 0.08);
            EXPECT_NEAR(double(shown.page->descriptionColumn()->width()) / fields, 1.0, 0.05);
        } else {
            EXPECT_NEAR(double(fields) / numbers, 3.0 / 2.0, 0.08);
        }
    }
    // Typed after the editor was moved back and forth, so this also shows that counter and save
    // still follow it: 16 plus 6 characters give 22.
    typeInto(description, QStringLiteral(" More."));
    EXPECT_EQ(description->counter()->text(), QStringLiteral("22 / 4000"));
    QTest::mouseClick(shown.page->saveButton(), Qt::LeftButton);
    ASSERT_TRUE(spinUntil([&] { return !world.noticesOf(NoticeKind::success).empty(); }));
    // Two apps have a row in this table, so the query picks the one whose page was edited.
    EXPECT_EQ(world.rows("SELECT description FROM d_b_listing_items WHERE app_id = 'a1'"),
              R"([{"description": "Plan every coin. More."}])"_json);
}

// A variant fills the editors only when its market is the shown one, and leaving it brings the
// saved texts back. The checks come right after set(), so the page has to react within that call.
TEST(ListingPage, AShownVariantFillsTheEditorsUntilBackToTheSaved)
{
    ListingPageWorld world;
    ASSERT_TRUE(world.isReady());
    const TrackedApp app = world.addApp("a1", QStringLiteral("1006"), EStore::appStore, {"us"});
    awaitTask(world.listings().saveListing(stored("a1", "us", "Budget Buddy", "budget")));
    ShownPage shown(world, app, "us");
    EXPECT_FALSE(shown.page->variantBanner()->isVisible());
    ShownListingVariant variant;
    // The page shows "us", so this variant must change neither the banner nor the editors.
    variant.marketCode = "de";
    variant.variant.name = "Other language";
    shown.page->controller().variantForListing.set(variant);
    EXPECT_FALSE(shown.page->variantBanner()->isVisible()) << "a variant of another language does not count";
    EXPECT_EQ(shown.page->nameEditor()->text(), QStringLiteral("Budget Buddy"));

    // The same object is set again, now for the shown market; from here on the banner and the
    // variant's texts are expected.
    variant.marketCode = "us";
    variant.variant.name = "Budget Buddy: Planner";
    variant.variant.keywords = "money,plan";
    shown.page->controller().variantForListing.set(variant);
    EXPECT_TRUE(shown.page->variantBanner()->isVisible());
    EXPECT_EQ(shown.page->nameEditor()->text(), QStringLiteral("Budget Buddy: Planner"));
    EXPECT_EQ(shown.page->keywordEditor()->text(), QStringLiteral("money,plan"));

    // Keeps the last pill button found in the banner as the one leading back. If the banner gets
    // another pill after it, this loop would click the wrong one.
    PillButton *back = nullptr;
    for (PillButton *button : shown.page->variantBanner()->findChildren<PillButton *>())
        back = button;
    ASSERT_NE(back, nullptr);
    QTest::mouseClick(back, Qt::LeftButton);
    EXPECT_FALSE(shown.page->variantBanner()->isVisible());
    // Name and keywords both return to the stored texts, so nothing of the variant stays in a
    // field.
    EXPECT_EQ(shown.page->nameEditor()->text(), QStringLiteral("Budget Buddy"));
    EXPECT_EQ(shown.page->keywordEditor()->text(), QStringLiteral("budget"));
}

// An App Store description has no editor, yet its full text can be copied from the page.
TEST(ListingPage, TheCopyButtonPutsTheDescriptionOnTheClipboard)
{
    ListingPageWorld world;
    ASSERT_TRUE(world.isReady());
    const TrackedApp app = world.addApp("a1", QStringLiteral("1006"), EStore::appStore, {"us"});
    awaitTask(world.listings().saveListing(stored("a1", "us", "Budget Buddy")));
    ShownPage shown(world, app, "us");
    ASSERT_NE(shown.page->copyButton(), nullptr);
    QTest::mouseClick(shown.page->copyButton(), Qt::LeftButton);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("Plan every coin."));
}

// Follows the two tiles and the list of phrases not held from one held phrase to all four, with
// the keywords typed but never saved.
TEST(ListingPage, TheTilesCountTheTrackedKeywordsTheTextsHoldAsTheUserTypes)
{
    ListingPageWorld world;
    ASSERT_TRUE(world.isReady());
    const TrackedApp app = world.addApp("a1", QStringLiteral("1006"), EStore::appStore, {"us"});
    // The last list names the starred phrases; here that is "savings goal", which has to lead the
    // pills.
    world.track("a1", "us", {"budget planner", "money", "expense tracker", "savings goal"}, {"savings goal"});
    awaitTask(world.listings().saveListing(stored("a1", "us", "Budget Planner", "")));
    ShownPage shown(world, app, "us");
    // The tiles count over the workspace's rows, which load on their own, so all four are awaited
    // before any number is checked.
    ASSERT_TRUE(spinUntil([&] { return shown.workspace->marketRows.value()->size() == 4; }));
    QCoreApplication::processEvents();
    // Looks the pills up at each call, since the panel changes with the texts.
    const auto pills = [&] {
        QStringList texts;
        for (PillButton *pill : shown.page->notHeldPanel()->findChildren<PillButton *>())
            texts << pill->text();
        return texts;
    };
    // None was scanned: the empty tips say so.
    auto *empty = shown.page->tipsList()->findChild<QLabel *>(QStringLiteral("listingTipsEmpty"));
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->text(),
              QStringLiteral("The keywords of United States have not been scanned yet: the tips by "
                             "demand come after a scan"));
    // Of the four phrases only "budget planner" is in the texts: the name "Budget Planner" holds
    // it whole, and the difference in case does not matter.
    EXPECT_EQ(shown.page->heldValue()->text(), QStringLiteral("1"));
    EXPECT_EQ(shown.page->wholeValue()->text(), QStringLiteral("1"));
    // The starred one first, then the others in the rows' order (none has a demand).
    QStringList others;
    // The expected order is taken from the rows themselves, so the test does not rest on the order
    // in which the database returns them.
    for (const KeywordRow &row : *shown.workspace->marketRows.value())
        if (row.keyword.phrase == "money" || row.keyword.phrase == "expense tracker")
            others << row.keyword.phrase;
    EXPECT_EQ(pills(), QStringList{"\u2605 savings goal"} + others);
    EXPECT_EQ(shown.page->heldValue()->palette().color(QPalette::WindowText), paletteText(shown.page.get()));

    // A phrase counts as held when its words stand as separate keywords: "expense" and "tracker"
    // hold "expense tracker", "savings" and "goal" the starred one. With "money" that is three
    // more, 1 + 3 = 4.
    typeInto(shown.page->keywordEditor(), QStringLiteral("money,expense,tracker,savings,goal"));
    EXPECT_EQ(shown.page->heldValue()->text(), QStringLiteral("4"));
    // With no phrase left to list the whole panel is hidden, not just emptied.
    EXPECT_FALSE(shown.page->notHeldPanel()->isVisible());
    EXPECT_EQ(shown.page->heldValue()->palette().color(QPalette::WindowText), paletteScoreHigh(shown.page.get()))
        << "all held: the high-score colour";
}

// Text far over the limit is neither cut nor refused: the counter and a tip report it, and it can
// still be saved.
TEST(ListingPage, AHundredThousandCharacterPasteIsCountedAndSavedWhole)
{
    ListingPageWorld world;
    ASSERT_TRUE(world.isReady());
    const TrackedApp app = world.addApp("a1", QStringLiteral("1006"), EStore::googlePlay, {"gp-us"});
    awaitTask(world.listings().saveListing(stored("a1", "gp-us", "Budget Buddy")));
    ShownPage shown(world, app, "gp-us");
    ListingFieldEditor *description = shown.page->descriptionEditor();
    ASSERT_NE(description, nullptr);
    QString pasted;
    // Each round adds 18 characters, so the loop overshoots and the cut below sets the exact
    // length. There are no surrogate pairs in the text, so size() equals the number of characters.
    for (int i = 0; pasted.size() < 100000; ++i)
        pasted += QStringLiteral("word%1 \u05E9 & <b> \"q\" ").arg(i % 10);
    pasted.truncate(100000);
    auto *box = static_cast<QPlainTextEdit *>(description->editor());
    // Selecting all first makes the insert replace the 16 stored characters; otherwise the count
    // would be 100016.
    box->selectAll();
    box->insertPlainText(pasted);
    EXPECT_EQ(description->counter()->text(), QStringLiteral("100000 / 4000"));
    EXPECT_TRUE(shown.tipTexts().join('\n').contains(QStringLiteral("100000 characters, the limit is 4000")));
    QTest::mouseClick(shown.page->saveButton(), Qt::LeftButton);
    ASSERT_TRUE(spinUntil([&] { return !world.noticesOf(NoticeKind::success).empty(); }));
    // The save trims the ends, so the expected length is that of the trimmed text: 5555 rounds of
    // 18 give 99990, the ten characters left end in a blank, and 99999 are stored.
    EXPECT_EQ(world.rows("SELECT length(description) AS n FROM d_b_listing_items"),
              nlohmann::json::parse(QStringLiteral(R"([{"n": %1}])").arg(pasted.trimmed().size()).toStdString()));
}

// When the write fails the user must lose nothing: the variant stays shown with the text typed
// after it, and the stored row keeps its old name.
TEST(ListingPage, AFailedSaveKeepsTheTypedTextsAndTheVariant)
{
    ListingPageWorld world;
    ASSERT_TRUE(world.isReady());
    const TrackedApp app = world.addApp("a1", QStringLiteral("1006"), EStore::appStore, {"us"});
    awaitTask(world.listings().saveListing(stored("a1", "us", "Budget Buddy", "budget")));
    ShownPage shown(world, app, "us");
    ShownListingVariant variant;
    variant.marketCode = "us";
    variant.variant.name = "Tried name";
    shown.page->controller().variantForListing.set(variant);
    typeInto(shown.page->nameEditor(), QStringLiteral(" more"));
    // Called only now, because the listing above had to be saved first.
    world.refuseWrites();
    QTest::mouseClick(shown.page->saveButton(), Qt::LeftButton);
    // The error notice marks the end of the attempt; checking earlier would only show the state
    // before the failure.
    ASSERT_TRUE(spinUntil([&] { return !world.noticesOf(NoticeKind::error).empty(); }));
    EXPECT_EQ(shown.page->nameEditor()->text(), QStringLiteral("Tried name more"));
    EXPECT_TRUE(shown.page->variantBanner()->isVisible());
    EXPECT_EQ(world.rows("SELECT name FROM d_b_listing_items"), R"([{"name": "Budget Buddy"}])"_json);
}

// The read-only description box is folded below a width of 1200 and unfolded from there on, and
// its button overrides that until the layout changes.
TEST(ListingPage, TheAppStoreDescriptionBoxUnfoldsWhenWideAndByItsChevron)
{
    ListingPageWorld world;
    ASSERT_TRUE(world.isReady());
    const TrackedApp app = world.addApp("a1", QStringLiteral("1006"), EStore::appStore, {"us"});
    StoreListing long_ = stored("a1", "us", "Budget Buddy");
    // One character over the limit of 4000, so the count label has to take the low-score colour
    // even though the text cannot be edited here.
    long_.description = QString(4001, QLatin1Char('d'));
    awaitTask(world.listings().saveListing(long_));
    ShownPage shown(world, app, "us", QSize(1100, 800));
    ASSERT_NE(shown.page->descriptionBox(), nullptr);
    auto *count = shown.page->descriptionBox()->findChild<QLabel *>(QStringLiteral("listingDescriptionCount"));
    ASSERT_NE(count, nullptr);
    EXPECT_EQ(count->text(), QStringLiteral("4001 / 4000"));
    EXPECT_EQ(count->palette().color(QPalette::WindowText), paletteScoreLow(count));
    EXPECT_FALSE(shown.page->descriptionText()->isVisible()) << "folded when narrow";
    shown.page->resize(1200, 800);
    QCoreApplication::processEvents();
    EXPECT_TRUE(shown.page->descriptionText()->isVisible()) << "unfolded when wide";
    EXPECT_EQ(shown.page->descriptionBox()->parentWidget(), shown.page->descriptionColumn());
    // In the wide layout the box is already open, so the first click folds it.
    QTest::mouseClick(shown.page->foldButton(), Qt::LeftButton);
    EXPECT_FALSE(shown.page->descriptionText()->isVisible());
    // Back in the narrow layout the box is folded, so one click has to open it.
    shown.page->resize(1100, 800);
    QCoreApplication::processEvents();
    QTest::mouseClick(shown.page->foldButton(), Qt::LeftButton);
    EXPECT_TRUE(shown.page->descriptionText()->isVisible());
    // The text box holds all 4001 characters; the limit affects only the count.
    EXPECT_EQ(shown.page->descriptionText()->toPlainText(), long_.description);
    EXPECT_TRUE(shown.page->descriptionText()->isReadOnly());
}

// Goes the way a user does, through the tab of the workspace, with the page built by
// makeListingPage from the container and not by the test's own helper.
TEST(ListingPage, TheWorkspacesListingTabOpensThePageFromTheServices)
{
    ListingPageWorld world;
    ASSERT_TRUE(world.isReady());
    const TrackedApp app = world.addApp("a1", QStringLiteral("1006"), EStore::appStore, {"us"});
    awaitTask(world.listings().saveListing(stored("a1", "us", "Budget Buddy")));
    auto workspace = world.openWorkspace(app);
    {
        WorkspacePage page(*workspace, keywordsPageServicesOf(*world.container));
        // The maker has to be set before the tab is clicked, as the click is what brings up the
        // page.
        page.setTabPageMaker(EWorkspaceTab::listing,
                             [&](WorkspaceController &w) -> QWidget * { return makeListingPage(*world.container, w); });
        page.resize(1280, 800);
        page.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
        SegmentTab *tab = page.header()->tabButton(EWorkspaceTab::listing);
        ASSERT_NE(tab, nullptr);
        EXPECT_TRUE(tab->isEnabled());
        QTest::mouseClick(tab, Qt::LeftButton, {}, tab->rect().center());
        // The tab value is awaited first; only then is the tab's page looked up and compared with
        // the one on top of the stack.
        ASSERT_TRUE(spinUntil([&] { return workspace->tab.value() == EWorkspaceTab::listing; }));
        auto *listing = qobject_cast<ListingPage *>(page.tabPage(EWorkspaceTab::listing));
        ASSERT_NE(listing, nullptr);
        EXPECT_EQ(page.tabStack()->currentWidget(), listing);
        ASSERT_TRUE(spinUntil([&] { return listing->nameEditor() != nullptr; }));
        EXPECT_EQ(listing->nameEditor()->text(), QStringLiteral("Budget Buddy"));
    }
    workspace->dispose();
}

namespace {

// How many pixels of the image lie within a small distance of the colour.
int pixelsNear(const QImage &image, const QColor &colour)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor seen = image.pixelColor(x, y);
            // Adds up the differences of the three channels, so blended pixels at the edges of
            // letters can still count. Off by 8 in each channel gives 24 and counts; 9, 8 and 8
            // give 25 and do not. Alpha is ignored.
            if (std::abs(seen.red() - colour.red()) + std::abs(seen.green() - colour.green()) +
                    std::abs(seen.blue() - colour.blue()) <=
                24)
                ++count;
        }
    return count;
}

} // namespace

// Looks at the drawn pixels where the other tests read the palette, so a colour that is set but
// not painted is caught, in the dark theme and in the light one.
TEST(ListingPage, TheCounterIsDrawnMutedThenInTheLowScoreColourInBothThemes)
{
    ListingPageWorld world;
    ASSERT_TRUE(world.isReady());
    const TrackedApp app = world.addApp("a1", QStringLiteral("1006"), EStore::appStore, {"us"});
    awaitTask(world.listings().saveListing(stored("a1", "us", QString(30, QLatin1Char('n')))));
    auto workspace = world.openWorkspace(app);
    // Both rounds share one workspace, while window and page are made anew and destroyed at the
    // end of each round.
    for (const bool dark : {true, false}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        QWidget window;
        // The theme is installed before the page is made, so the page is built inside a themed
        // window; the next test covers the opposite order.
        ThemeScope::install(&window, buildAppTheme(dark, false));
        auto *column = new QVBoxLayout(&window);
        auto *page = new ListingPage(*workspace, world.openPage(workspace), &window);
        column->addWidget(page);
        window.resize(1280, 800);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        // The letter typed in the first round is never saved, so the second page starts from the
        // stored 30 characters as well.
        ASSERT_TRUE(spinUntil([&] { return page->nameEditor() && page->nameEditor()->text().size() == 30; }));
        QLabel *counter = page->nameEditor()->counter();
        const QColor low = paletteScoreLow(page);
        const QColor muted = paletteMuted(page);
        // If the two colours were the same, the pixel counts below could not tell the states
        // apart.
        ASSERT_NE(low, muted);
        QImage shot = counter->grab().toImage();
        EXPECT_GT(pixelsNear(shot, muted), 0);
        // At exactly 30 of 30 not one pixel may be in the low-score colour.
        EXPECT_EQ(pixelsNear(shot, low), 0);
        typeInto(page->nameEditor(), QStringLiteral("x"));
        QCoreApplication::processEvents();
        shot = counter->grab().toImage();
        EXPECT_GT(pixelsNear(shot, low), 0) << "the 31st character turns the counter";
        // The tip's sign and text are drawn in the low-score colour too.
        QLabel *tip = page->tipsList()->findChild<QLabel *>(QStringLiteral("listingTipViolation"));
        ASSERT_NE(tip, nullptr);
        EXPECT_GT(pixelsNear(tip->grab().toImage(), low), 0);
    }
    workspace->dispose();
}

// The workspace makes the page before its themed window takes it: once there, its texts
// are in the window's theme. A listing shared by three countries has a long header line
// that wraps: the page stays inside the window with its Save button.
TEST(ListingPage, APageMadeBeforeItsWindowTakesTheWindowsThemeAndKeepsItsWidth)
{
    ListingPageWorld world;
    ASSERT_TRUE(world.isReady());
    // One listing serves all three markets: it is saved under "kz", and the header line names the
    // three countries.
    const TrackedApp app = world.addApp("a1", QStringLiteral("1006"), EStore::appStore, {"ru", "kz", "by"});
    awaitTask(world.listings().saveListing(stored("a1", "kz", "Budget Buddy")));
    auto workspace = world.openWorkspace(app);
    workspace->selectMarket("kz");
    // Made without a parent and so without a themed window. Adding it to the layout later hands it
    // to the window, which then owns it.
    auto *page = new ListingPage(*workspace, world.openPage(workspace));
    // Waits for the listing while the page is still outside the window, so that its labels exist
    // before the theme reaches them.
    ASSERT_TRUE(spinUntil([&] { return page->nameEditor() != nullptr; }));
    QWidget window;
    ThemeScope::install(&window, buildAppTheme(false, false));
    auto *column = new QVBoxLayout(&window);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(page);
    window.resize(1000, 700);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QCoreApplication::processEvents();

    EXPECT_EQ(page->heldValue()->palette().color(QPalette::WindowText), paletteText(page));
    // Guards the check above: if both themes had the same text colour, a page that never took the
    // window's theme would pass too.
    EXPECT_NE(paletteText(page), buildAppTheme(true, false).palette.colour(PaletteRole::text))
        << "the light theme's text is not the dark one's";
    EXPECT_EQ(page->readState()->palette().color(QPalette::WindowText), paletteTextSecondary(page));
    EXPECT_TRUE(page->readState()->text().contains(QStringLiteral("shared by Russia, Kazakhstan, Belarus")))
        << page->readState()->text().toStdString();
    // Mapped into the page's coordinates, since the button's own position is relative to its
    // direct parent.
    const QRect save(page->saveButton()->mapTo(page, QPoint(0, 0)), page->saveButton()->size());
    EXPECT_LE(save.right(), page->width()) << "the Save button stays inside the page";
    // Taller than one line of its font means that the long line was broken instead of widening the
    // page.
    EXPECT_GT(page->readState()->height(), page->readState()->fontMetrics().lineSpacing()) << "the line wraps";
    workspace->dispose();
}

// With the chat open the page is 718 pixels wide and, with the tips and pills of many
// tracked phrases, taller than its window: its content fits the width beside the vertical
// scroll bar, with no horizontal one.
TEST(ListingPage, AtTheChatOpenWidthTheContentFitsBesideTheVerticalScrollBar)
{
    struct Case
    {
        const char *name;
        EStore store;
        QString market;
    };
    // Both stores are tried because they show different editors, and any one of them could be the
    // part that is too wide.
    const std::vector<Case> cases{{"App Store", EStore::appStore, "us"}, {"Google Play", EStore::googlePlay, "gp-us"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ListingPageWorld world;
        ASSERT_TRUE(world.isReady());
        const TrackedApp app = world.addApp("a1", QStringLiteral("1006"), c.store, {c.market});
        QStringList phrases;
        // Twelve long phrases that the texts below do not hold, so each ends up among the pills
        // and makes the page tall.
        for (int i = 0; i < 12; ++i)
            phrases << QStringLiteral("expense tracker with shared family budgets %1").arg(i);
        world.track("a1", c.market, phrases);
        // Chosen to raise many tips: the name has 40 characters, over the App Store's 30, and the
        // keywords have a blank after a comma and a repeated word.
        awaitTask(world.listings().saveListing(stored("a1", c.market,
                                                      QStringLiteral("Budget Buddy Money Planner Pro Max Ultra"),
                                                      QStringLiteral("photo, editor,editor,app,a,best,free,android"))));
        ShownPage shown(world, app, c.market, {718, 420});
        ASSERT_TRUE(spinUntil([&] { return shown.workspace->marketRows.value()->size() == 12; }));
        ASSERT_TRUE(spinUntil([&] { return shown.page->notHeldPanel()->isVisible(); }));
        QCoreApplication::processEvents();
        auto *scroll = shown.page->findChild<QScrollArea *>();
        ASSERT_NE(scroll, nullptr);
        ASSERT_TRUE(spinUntil([&] { return scroll->verticalScrollBar()->isVisible(); }))
            << "the page is meant to be taller than its window";
        EXPECT_FALSE(scroll->horizontalScrollBar()->isVisible());
        const int viewport = scroll->viewport()->width();
        // The viewport and the vertical bar together fill the 718 pixels, so no frame or margin
        // takes a share of the width.
        EXPECT_EQ(viewport, 718 - scroll->verticalScrollBar()->width());
        EXPECT_LE(scroll->widget()->width(), viewport);
        // Every control of the page ends inside the viewport.
        for (QWidget *part : scroll->widget()->findChildren<QWidget *>()) {
            // Hidden parts are skipped, as the layout does not keep their geometry up to date.
            if (!part->isVisible())
                continue;
            const QRect area(part->mapTo(scroll->viewport(), QPoint(0, 0)), part->size());
            // right() is the last pixel column inside a rectangle, so the largest value allowed is
            // one less than the viewport's width.
            EXPECT_LE(area.right(), viewport - 1)
                << part->metaObject()->className() << " " << part->objectName().toStdString();
        }
        // A phrase longer than its column is cut; the whole of it stands in the tooltip.
        const QList<PillButton *> pills = shown.page->notHeldPanel()->findChildren<PillButton *>();
        ASSERT_FALSE(pills.isEmpty());
        PillButton *pill = pills.first();
        // Narrower than its size hint means that the pill gave way to the column instead of
        // pushing it wider.
        EXPECT_LT(pill->width(), pill->sizeHint().width());
        EXPECT_EQ(pill->toolTip(), pill->text());
    }
}

// A paste of 100,000 code points of emoji, Hebrew and Arabic into a field, by the
// keyboard in the window: the counter and the over-limit tip count code points (an emoji
// once), and Save stores every character.
TEST(ListingPage, APasteOfEmojiAndRightToLeftTextIsCountedInCodePointsAndSavedWhole)
{
    // 100,000 code points between two letters, so that no blank is trimmed off the ends.
    const QString piece = QStringLiteral("\U0001F600\u05E9\u05DC\u05D5\u05DD \u0633\u0644\u0627\u0645 ");
    // Built in UTF-32, where one element is one code point. A round adds 11 of them, and the inner
    // check stops at exactly 99999 before the closing letter makes 100000. As a QString the text
    // has 109091 units, because each of its 9091 emoji takes two, so a counter using size() would
    // be noticed.
    std::u32string points = U"x";
    while (points.size() < 99999)
        for (const char32_t point : piece.toStdU32String())
            if (points.size() < 99999)
                points.push_back(point);
    points.push_back(U'x');
    const QString whole = QString::fromStdU32String(points);
    struct Case
    {
        const char *name;
        EStore store;
        QString market;
        // A pointer to the getter lets one loop body drive the single-line name and the multi-line
        // description. The column below names the matching field in the table.
        ListingFieldEditor *(ListingPage::*editor)() const;
        const char *column;
        int limit;
    };
    const std::vector<Case> cases{
        {"App Store name", EStore::appStore, "us", &ListingPage::nameEditor, "name", 30},
        {"Google Play description", EStore::googlePlay, "gp-us", &ListingPage::descriptionEditor, "description", 4000},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ListingPageWorld world;
        ASSERT_TRUE(world.isReady());
        const TrackedApp app = world.addApp("a1", QStringLiteral("1006"), c.store, {c.market});
        awaitTask(world.listings().saveListing(stored("a1", c.market, "Budget Buddy")));
        ShownPage shown(world, app, c.market);
        ListingFieldEditor *editor = (shown.page.get()->*c.editor)();
        ASSERT_NE(editor, nullptr);
        QGuiApplication::clipboard()->setText(whole);
        // The click gives the field the focus. The keys after it are sent to the window, not to
        // the widget, so they reach the field only if it truly has the focus.
        ASSERT_TRUE(clickInWindowOnceShown(editor->editor()));
        QWindow *window = shown.page->windowHandle();
        // Selecting everything makes the paste replace "Budget Buddy" instead of adding to it.
        QTest::keyClick(window, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(window, Qt::Key_V, Qt::ControlModifier);
        // Compares the whole text, so a field that cuts a paste at its limit fails here and not
        // only at the counter.
        ASSERT_TRUE(spinUntil([&] { return editor->text() == whole; })) << "the paste did not land whole";
        EXPECT_EQ(editor->counter()->text(), QStringLiteral("100000 / %1").arg(c.limit));
        EXPECT_TRUE(
            shown.tipTexts().join('\n').contains(QStringLiteral("100000 characters, the limit is %1").arg(c.limit)))
            << shown.tipTexts().join('\n').toStdString();
        ASSERT_TRUE(clickInWindowOnceShown(shown.page->saveButton()));
        ASSERT_TRUE(spinUntil([&] { return !world.noticesOf(NoticeKind::success).empty(); }));
        // A single arg() fills both places marked %1. The length is counted by the database in
        // characters, which has to agree with the counter's 100000.
        const nlohmann::json row =
            world.rows(QStringLiteral("SELECT %1 AS text, length(%1) AS length FROM d_b_listing_items").arg(c.column));
        EXPECT_EQ(row, (nlohmann::json{{{"text", whole.toStdString()}, {"length", 100000}}}));
    }
}
