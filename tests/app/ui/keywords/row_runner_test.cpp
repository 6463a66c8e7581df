// The keyword row actions over a real database file: each changes exactly the keywords
// of its rows (read back by python3's sqlite3), asks its note or confirmation first,
// drops the selection before a hide or delete runs, and ends failures in notices.
#include "app/core/tasks/task_lines.h"
#include "app/core/util/failures.h"
#include "app/keywords/ops/store_search_url.h"
#include "app/ui/controls/app_menu.h"
#include "app/ui/controls/pill_button.h"
#include "app/ui/glass/text_field.h"
#include "app/ui/keywords/keyword_picks.h"
#include "app/ui/keywords/keyword_row_runner.h"
#include "tests/app/ui/keywords/row_services_fixture.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::test;

namespace {

// The defaults make a plain keyword, neither starred nor hidden and without a note, so a seed line
// names only what sets it apart.
TrackedKeyword keyword(const char *uid, const char *app, const char *market, const char *phrase, bool favorite = false,
                       bool muted = false, const char *note = "")
{
    TrackedKeyword k = storedKeyword(uid, app, market, phrase);
    k.favorite = favorite;
    k.muted = muted;
    k.note = QString::fromUtf8(note);
    return k;
}

// Two apps share a phrase; app "a" holds it in two markets.
std::map<std::string, TrackedKeyword> seedKeywords(RowServicesFixture &f)
{
    // Each keyword serves a case. "a1" and "a2" share a phrase in two markets and carry different
    // notes, "a3" is starred already, "a4" is hidden with a note, and "b1" repeats the phrase and
    // market of "a1" in another app, so a change matched by phrase instead of uid would show up
    // there.
    std::map<std::string, TrackedKeyword> k = {
        {"a1", keyword("a1", "a", "us", "budget app", false, false, "old one")},
        {"a2", keyword("a2", "a", "gb", "budget app", false, false, "old two")},
        {"a3", keyword("a3", "a", "us", "diet plan", true)},
        {"a4", keyword("a4", "a", "de", "haushaltsbuch", false, true, "kept")},
        {"b1", keyword("b1", "b", "us", "budget app", false, false, "other app")},
    };
    std::vector<TrackedKeyword> all;
    for (const auto &[uid, kw] : k)
        all.push_back(kw);
    f.db.seed(all);
    return k;
}

// Every keyword row of the file by uid: the marks, the note and the phrase.
nlohmann::json fileRows(RowServicesFixture &f)
{
    // Starts as an object and not as null, so that a table without rows still reads as an empty
    // object.
    nlohmann::json byUid = nlohmann::json::object();
    for (const auto &row : pythonRows(f.db.path, "SELECT uid, phrase, favorite, muted, note FROM d_b_keyword_items"))
        byUid[row["uid"].get<std::string>()] = row;
    return byUid;
}

// Keeps the order of the uids given. A uid that was not seeded throws from at(), so a typing
// mistake ends the test instead of quietly testing fewer rows.
std::vector<TrackedKeyword> pick(const std::map<std::string, TrackedKeyword> &k, std::vector<std::string> uids)
{
    std::vector<TrackedKeyword> out;
    for (const auto &uid : uids)
        out.push_back(k.at(uid));
    return out;
}

} // namespace

// The whole table is compared after each action, not just the rows acted on, so a stray write to
// another keyword or column fails the case too.
TEST(KeywordRowRunner, MarksChangeOnlyTheKeywordsOfTheRows)
{
    struct Case
    {
        const char *name;
        KeywordRowAction action;
        std::vector<std::string> rows;
        nlohmann::json changed; // uid to the columns that differ afterwards
        // How often UPDATE is expected in the database log: 1 for two keywords starred together, 0
        // when the rows already have the mark.
        int updates;
    };
    const std::vector<Case> cases = {
        {"star two markets of a phrase",
         KeywordRowAction::star,
         {"a1", "a2"},
         {{"a1", {{"favorite", 1}}}, {"a2", {{"favorite", 1}}}},
         1},
        {"unstar", KeywordRowAction::unstar, {"a3"}, {{"a3", {{"favorite", 0}}}}, 1},
        {"star the starred: no operation", KeywordRowAction::star, {"a3"}, nlohmann::json::object(), 0},
        {"star a mix: only the unstarred are written",
         KeywordRowAction::star,
         {"a3", "a1"},
         {{"a1", {{"favorite", 1}}}},
         1},
        {"show again, the note kept", KeywordRowAction::unhide, {"a4"}, {{"a4", {{"muted", 0}}}}, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        RowServicesFixture f;
        ASSERT_TRUE(f.window.show(QSize(800, 600)));
        const auto k = seedKeywords(f);
        // The expectation is the file as seeded with the changed columns laid over it. For the mix
        // of "a3" and "a1" only the favorite column of "a1" becomes 1; the rest must read back as
        // before.
        nlohmann::json expected = fileRows(f);
        for (const auto &[uid, columns] : c.changed.items())
            for (const auto &[column, value] : columns.items())
                expected[uid][column] = value;

        await(runKeywordRowAction(f.window.widget(), f.services(), c.action, rowsOf(pick(k, c.rows))));
        EXPECT_EQ(fileRows(f), expected);
        EXPECT_EQ(f.db.log.count("UPDATE"), c.updates);
        EXPECT_TRUE(f.shown.empty());
        // Marks leave the selection alone; only hiding and deleting drop it.
        EXPECT_EQ(f.selectionDrops, 0);
    }
}

// The note typed in the dialog is trimmed, so "  not yet " is stored as "not yet". A blank note
// means different things by count: with several rows each keeps its own, with one row the emptied
// field clears it.
TEST(KeywordRowRunner, HidesWithTheNoteAskedAfterDroppingTheSelection)
{
    struct Case
    {
        const char *name;
        std::vector<std::string> rows;
        // Without a value the cancel button is clicked; an empty string is a real answer,
        // confirmed with an empty field.
        std::optional<QString> typed; // none: cancelled
        nlohmann::json changed;
    };
    const std::vector<Case> cases = {
        {"two, blank note: each keeps its own", {"a1", "a2"}, "   ", {{"a1", {{"muted", 1}}}, {"a2", {{"muted", 1}}}}},
        {"two, one note for both",
         {"a1", "a2"},
         "  not yet ",
         {{"a1", {{"muted", 1}, {"note", "not yet"}}}, {"a2", {{"muted", 1}, {"note", "not yet"}}}}},
        {"one, emptied note: cleared", {"a1"}, "", {{"a1", {{"muted", 1}, {"note", ""}}}}},
        {"cancelled: nothing", {"a1", "a2"}, std::nullopt, nlohmann::json::object()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        RowServicesFixture f;
        ASSERT_TRUE(f.window.show(QSize(800, 600)));
        const auto k = seedKeywords(f);
        nlohmann::json expected = fileRows(f);
        for (const auto &[uid, columns] : c.changed.items())
            for (const auto &[column, value] : columns.items())
                expected[uid][column] = value;
        // "a1" is selected and is among the rows of each case, so dropping the selection can be
        // seen.
        f.selected = QStringLiteral("a1");
        std::optional<int> mutedWhenDropped;
        // Reads the file at the very moment the selection is dropped. A 0 here proves that the
        // hide had not been written yet; the optional stays empty if the drop does not happen.
        f.onDropSelection = [&] { mutedWhenDropped = fileRows(f)["a1"]["muted"].get<int>(); };

        // Started and not awaited, because the action stops at its dialog and the test itself has
        // to press the button that lets it go on.
        const auto done = started(
            runKeywordRowAction(f.window.widget(), f.services(), KeywordRowAction::hide, rowsOf(pick(k, c.rows))));
        DialogLayer *layer = f.openDialog();
        ASSERT_NE(layer, nullptr);
        auto *field = layer->findChild<TextField *>("noteField");
        ASSERT_NE(field, nullptr);
        // One keyword's own note is there to edit; several start empty.
        EXPECT_EQ(field->text(), c.rows.size() == 1 ? "old one" : "");
        if (c.typed) {
            // With one row the field already holds "old one", so it is emptied first; typing an
            // empty string alone would leave the old note in place.
            field->selectAll();
            QTest::keyClick(field, Qt::Key_Backspace);
            QTest::keyClicks(field, *c.typed);
            f.click(layer->findChild<PillButton *>("confirmButton"));
        } else {
            f.click(layer->findChild<PillButton *>("cancelButton"));
        }
        ASSERT_TRUE(f.spinUntil([&] { return *done; }));
        EXPECT_EQ(fileRows(f), expected);
        if (c.typed) {
            EXPECT_EQ(mutedWhenDropped, std::optional<int>(0)); // dropped before the write
            EXPECT_EQ(f.selected, std::nullopt);
        } else {
            // Cancelling has to leave the selection as it was, so the drop may only come after the
            // answer.
            EXPECT_EQ(f.selectionDrops, 0);
            EXPECT_EQ(f.selected, std::optional<QString>("a1"));
        }
    }
}

// Deleting follows the same path as hiding: dialog first, then the selection is dropped, then the
// rows go. "b1" has the phrase and market of "a1" but belongs to another app, and has to survive
// in each case.
TEST(KeywordRowRunner, DeletesOnlyAfterTheConfirmationAndOnlyItsRows)
{
    struct Case
    {
        const char *name;
        std::vector<std::string> rows;
        bool confirm;
        const char *title;
        const char *body;
        // The uids expected to remain, in sorted order, because the JSON object they are read from
        // iterates by key.
        std::vector<std::string> left;
    };
    const std::vector<Case> cases = {
        {"two confirmed",
         {"a1", "a2"},
         true,
         "Delete 2 keywords?",
         "They are no longer tracked. The store answers already kept stay.",
         {"a3", "a4", "b1"}},
        {"one confirmed",
         {"a1"},
         true,
         "Delete “budget app”?",
         "It is no longer tracked in United States. The store answers already kept stay.",
         {"a2", "a3", "a4", "b1"}},
        {"cancelled",
         {"a1", "a2"},
         false,
         "Delete 2 keywords?",
         "They are no longer tracked. The store answers already kept stay.",
         {"a1", "a2", "a3", "a4", "b1"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        RowServicesFixture f;
        ASSERT_TRUE(f.window.show(QSize(800, 600)));
        const auto k = seedKeywords(f);
        f.selected = QStringLiteral("a1");
        // Three outcomes are told apart: true if "a1" was still stored when the selection was
        // dropped, false if it was already deleted, and empty if nothing was dropped, which is
        // what cancelling must give.
        std::optional<bool> presentWhenDropped;
        f.onDropSelection = [&] { presentWhenDropped = fileRows(f).contains("a1"); };

        const auto done = started(
            runKeywordRowAction(f.window.widget(), f.services(), KeywordRowAction::delete_, rowsOf(pick(k, c.rows))));
        DialogLayer *layer = f.openDialog();
        ASSERT_NE(layer, nullptr);
        // The title and text depend on the count: one row is named by its phrase and its country,
        // several only by their number.
        EXPECT_EQ(layer->dialog()->title(), c.title);
        auto *body = layer->findChild<QLabel *>("explanation");
        ASSERT_NE(body, nullptr);
        EXPECT_EQ(body->text(), c.body);
        // Taken while the dialog is open, before the click below closes it.
        saveShot(f.window.grab(), "delete_confirmation");
        f.click(layer->findChild<PillButton *>(c.confirm ? "confirmButton" : "cancelButton"));
        ASSERT_TRUE(f.spinUntil([&] { return *done; }));

        std::vector<std::string> left;
        // Named: a range over a temporary's items() outlives the temporary.
        const auto stored = fileRows(f);
        for (const auto &[uid, row] : stored.items())
            left.push_back(uid);
        EXPECT_EQ(left, c.left);
        EXPECT_EQ(presentWhenDropped, c.confirm ? std::optional<bool>(true) : std::nullopt);
    }
}

// One of two writes is made to fail, to show that the other does not stay behind and that the
// error reaches the user as a notice instead of leaving the action.
TEST(KeywordRowRunner, AFailedWriteIsAnErrorNoticeAndLeavesTheRows)
{
    RowServicesFixture f;
    ASSERT_TRUE(f.window.show(QSize(800, 600)));
    const auto k = seedKeywords(f);
    const nlohmann::json before = fileRows(f);
    RawDatabase raw(f.db.path);
    // The trigger refuses only "a2". The write to "a1" would pass on its own, so an unstarred "a1"
    // afterwards shows that both were undone together.
    raw.exec("CREATE TRIGGER refuse BEFORE UPDATE ON d_b_keyword_items WHEN NEW.uid = 'a2' "
             "BEGIN SELECT RAISE(ABORT, 'refused'); END");

    await(runKeywordRowAction(f.window.widget(), f.services(), KeywordRowAction::star, rowsOf(pick(k, {"a1", "a2"}))));
    EXPECT_EQ(fileRows(f), before); // the one transaction of the app rolled back
    ASSERT_EQ(f.shown.size(), 1u);
    EXPECT_EQ(f.shown[0].kind, NoticeKind::error);
    // The notice carries the database's own message, here the word raised by the trigger.
    EXPECT_TRUE(f.shown[0].text.contains("refused")) << f.shown[0].text.toStdString();
}

// The steps share one fixture, so the notices are cleared between parts where their count is
// checked again.
TEST(KeywordRowRunner, ScansCopiesRephrasesAndOpensTheStore)
{
    RowServicesFixture f;
    ASSERT_TRUE(f.window.show(QSize(800, 600)));
    const auto k = seedKeywords(f);
    const auto rows = rowsOf(pick(k, {"a1", "a2", "a3"}));

    await(runKeywordRowAction(f.window.widget(), f.services(), KeywordRowAction::scan, rows));
    // One queued scan with the three uids in row order, not one scan for each row.
    EXPECT_EQ(f.scans, (QList<QStringList>{{"a1", "a2", "a3"}}));
    // From here the fixture's queue throws; the action has to turn that into a plain notice and
    // not an error.
    f.queueFull = true;
    await(runKeywordRowAction(f.window.widget(), f.services(), KeywordRowAction::scan, rows));
    ASSERT_EQ(f.shown.size(), 1u);
    EXPECT_EQ(f.shown[0], (Notice{NoticeKind::plain, queueFullText(TaskQueueFullError(10)), NoticeLength::longTime}));

    // The same phrase in two markets is copied once.
    f.shown.clear();
    await(runKeywordRowAction(f.window.widget(), f.services(), KeywordRowAction::copyPhrases, rows));
    // Joined with the comma and space that the fixture gives as the copy separator. The notice
    // counts the phrases copied, 2, not the 3 rows.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "budget app, diet plan");
    ASSERT_EQ(f.shown.size(), 1u);
    EXPECT_EQ(f.shown[0].text, "Copied: 2 phrases");
    await(runKeywordRowAction(f.window.widget(), f.services(), KeywordRowAction::copyTable, rows));
    EXPECT_EQ(QGuiApplication::clipboard()->text().count("\r\n"), 4); // the header and three rows
    EXPECT_EQ(f.shown.back().text, "Copied: 3 rows");

    // A phrase its market tracks already is refused with a notice; another market's is taken.
    f.shown.clear();
    const nlohmann::json before = fileRows(f);
    // "a1" is in the us market, where "a3" already holds "diet plan". The typed text differs only
    // in case and spacing, so it counts as the same phrase.
    EXPECT_FALSE(await(rephraseKeywordRow(f.services(), k.at("a1"), "  Diet   PLAN")));
    EXPECT_EQ(fileRows(f), before);
    ASSERT_EQ(f.shown.size(), 1u);
    EXPECT_EQ(f.shown[0].text, "United States already tracks this phrase");
    // "a2" is in gb, where the app does not track this phrase, so the change goes through and
    // touches its phrase column alone.
    EXPECT_TRUE(await(rephraseKeywordRow(f.services(), k.at("a2"), "diet plan")));
    nlohmann::json expected = before;
    expected["a2"]["phrase"] = "diet plan";
    EXPECT_EQ(fileRows(f), expected);

    openKeywordInStore(f.services(), k.at("a1"));
    ASSERT_EQ(f.opened.size(), 1);
    // The address is built from the keyword's market and phrase, so it must equal the one made
    // from those two.
    EXPECT_EQ(f.opened[0].toString(QUrl::FullyEncoded), storeSearchUrl("us", "budget app"));
}

// The right click lands on "a2" only, yet "a1" is picked as well and has to be starred with it.
// "a3" and "a4" are on screen but not picked, and must stay unchanged.
TEST(KeywordRowRunner, TheMenuOnAPickedRowActsOnEveryPickedRow)
{
    RowServicesFixture f;
    ASSERT_TRUE(f.window.show(QSize(800, 600)));
    const auto k = seedKeywords(f);
    const auto current = rowsOf(pick(k, {"a1", "a2", "a3", "a4"}));
    KeywordPicks picks;
    picks.togglePickedRows({"a1", "a2"});
    nlohmann::json expected = fileRows(f);
    expected["a1"]["favorite"] = 1;
    expected["a2"]["favorite"] = 1;

    KeywordRowServices services = f.services();
    // The fixture's own list of rows is empty, so the current rows are supplied here for the picks
    // to be found in. The lambda refers to a local that lives until the end of the test, past the
    // end of the action.
    services.rows = [&] { return current; };
    const auto done = started(
        runKeywordRowMenu(f.window.widget(), services, QPoint(200, 150), rowsOf(pick(k, {"a2"})), picks, {}, false));
    MenuLayer *menu = nullptr;
    // The menu is kept from inside the wait, so the pointer that ended the wait is the one used
    // below.
    ASSERT_TRUE(f.spinUntil([&] { return (menu = MenuLayer::openIn(f.window.widget())) != nullptr; }));
    const auto entries = menu->body()->rows();
    ASSERT_GE(entries.size(), 2);
    // The header takes the first place, which puts the first action at index 1. It reads Star
    // because neither picked keyword is starred.
    EXPECT_EQ(entries[0]->entry().text, "2 keywords picked");
    EXPECT_EQ(entries[1]->entry().text, "Star");
    f.click(entries[1]);
    ASSERT_TRUE(f.spinUntil([&] { return *done; }));
    EXPECT_EQ(fileRows(f), expected);
}

// The button turns a mixed set into a starred one before it ever removes stars. With "a1" and "a3"
// only "a1" is written, as "a3" has its star already.
TEST(KeywordRowRunner, TheStarButtonStarsAllUnlessAllAreStarred)
{
    struct Case
    {
        const char *name;
        std::vector<std::string> keywords;
        nlohmann::json changed;
    };
    const std::vector<Case> cases = {
        {"one unstarred among them: all starred", {"a1", "a3"}, {{"a1", {{"favorite", 1}}}}},
        {"all starred: the stars go", {"a3"}, {{"a3", {{"favorite", 0}}}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        RowServicesFixture f;
        const auto k = seedKeywords(f);
        nlohmann::json expected = fileRows(f);
        for (const auto &[uid, columns] : c.changed.items())
            for (const auto &[column, value] : columns.items())
                expected[uid][column] = value;
        // No window is shown here, as this call takes only the services and the keywords and asks
        // nothing.
        await(toggleKeywordsStarred(f.services(), pick(k, c.keywords)));
        EXPECT_EQ(fileRows(f), expected);
    }
}

// First the two ways to have nothing to act on, then the two actions that open a dialog of their
// own and are closed again without a result.
TEST(KeywordRowRunner, WithoutAnOpenAppOrRowsNothingRunsAndDialogsOpenForTheirActions)
{
    RowServicesFixture f;
    ASSERT_TRUE(f.window.show(QSize(900, 760)));
    const auto k = seedKeywords(f);
    const nlohmann::json before = fileRows(f);
    KeywordRowServices closed = f.services();
    // Only this copy of the services reports no open app; the fixture's own still do.
    closed.openApp = [] { return std::optional<TrackedApp>(); };
    for (const KeywordRowAction action : {KeywordRowAction::star, KeywordRowAction::delete_, KeywordRowAction::scan}) {
        await(runKeywordRowAction(f.window.widget(), closed, action, rowsOf(pick(k, {"a1"}))));
        // The app is open here but there are no rows. Delete is among the actions because it would
        // otherwise leave a confirmation open, which is checked after the loop.
        await(runKeywordRowAction(f.window.widget(), f.services(), action, {}));
    }
    EXPECT_EQ(fileRows(f), before);
    EXPECT_TRUE(f.scans.isEmpty());
    EXPECT_EQ(DialogLayer::openIn(f.window.widget()), nullptr);
    EXPECT_TRUE(f.shown.empty());

    // The bring and add-to actions open their dialogs over the window.
    struct Case
    {
        KeywordRowAction action;
        const char *title;
    };
    // The two titles count different things for the same rows: "a1" and "a2" are two keywords but
    // share one phrase, so the second title says 1.
    for (const Case &c : {Case{KeywordRowAction::bring, "Bring 2 keywords to other countries"},
                          Case{KeywordRowAction::addTo, "Copy 1 phrase to another app"}}) {
        const auto done =
            started(runKeywordRowAction(f.window.widget(), f.services(), c.action, rowsOf(pick(k, {"a1", "a2"}))));
        DialogLayer *layer = f.openDialog();
        ASSERT_NE(layer, nullptr);
        EXPECT_EQ(layer->dialog()->title(), c.title);
        QTest::keyClick(layer, Qt::Key_Escape);
        ASSERT_TRUE(f.spinUntil([&] { return *done; }));
        // The layer can outlast the action for a moment; without this wait the next round could
        // pick up the old dialog.
        f.spinUntil([&] { return DialogLayer::openIn(f.window.widget()) == nullptr; });
    }
    EXPECT_EQ(fileRows(f), before);
    // Escape must not queue anything, and the file is unchanged as well.
    EXPECT_TRUE(f.brings.isEmpty());
}
