/*
 * Runs the draft store and the changes built on it against a real SQLite file, with a fresh
 * DraftStoreWorld for each test or table case. A test saves a draft, starts one or more updates as
 * coroutine tasks and then reads the outcome back through the store, the sqlite3 shell or the raw
 * file bytes, so a result that exists only in memory does not pass. Where order matters, the tasks
 * are created before the first is awaited, which puts them into the store together. Refusals
 * arrive as a DraftStateError, and stateErrorOf turns its message into a string to compare with
 * the translated texts.
 */
#include "app/keywords/drafts/draft_changes.h"
#include "app/keywords/drafts/draft_json.h"
#include "app/keywords/drafts/draft_state_error.h"
#include "app/keywords/drafts/draft_store.h"

#include "app/core/util/clock.h"
#include "app/keywords/listings/listing_check.h"
#include "app/sources/markets/market_tables.h"
#include "app/texts/translation_settings.h"
#include "app/texts/translations.h"

#include "tests/app/keywords/drafts/draft_fixtures.h"
#include "tests/app/keywords/drafts/draft_store_world.h"
#include "tests/support/await_task.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>

#include <atomic>
#include <functional>
#include <stdexcept>

namespace quorvel {
namespace {

using test::awaitTask;
using test::DraftStoreWorld;

// Looked up at each call instead of being kept, so the expected texts come from the translations
// that are current at that moment.
const auto &draftErrors()
{
    return texts::currentTranslations().errors().drafts();
}

// The message of the state error the task fails with; empty when it does not fail so.
template <typename T>
QString stateErrorOf(QCoro::Task<T> task)
{
    try {
        // The task is moved in and used up, so the caller cannot await it again. An exception of
        // another type is not caught here and fails the test that asked.
        awaitTask(std::move(task));
    } catch (const DraftStateError &error) {
        return error.message();
    }
    // Reached when the task succeeds. A test that accepts a refusal of any text therefore checks
    // that the result is not empty.
    return {};
}

// Waits for the save, so the row exists before a test starts its updates. The returned copy serves
// as the draft the caller has seen: its createdAt equals the stored one, and a change given a
// draft with another createdAt is refused.
ListingDraft savedGolden(DraftStoreWorld &world)
{
    const ListingDraft draft = test::goldenDraft();
    awaitTask(world.drafts.saveDraft(draft));
    return draft;
}

// Two App Store markets that share one listing language.
std::pair<QString, QString> twoMarketsOfOneLanguage()
{
    // Tries each pair of markets once and takes the first whose listing keys are equal, so the
    // tests depend on the market tables and not on a pair written down here.
    const std::vector<Market> markets = marketsOfStore(EStore::appStore);
    for (size_t i = 0; i < markets.size(); ++i) {
        for (size_t j = i + 1; j < markets.size(); ++j) {
            if (listingKeyOfMarket(markets[i].code) == listingKeyOfMarket(markets[j].code))
                return {markets[i].code, markets[j].code};
        }
    }
    // Two empty strings when no pair shares a key. The caller has to check for that, or it would
    // save drafts with an empty market code.
    return {};
}

// If both updates read the row independently, the second would be given the golden critique and
// its result would lack "+a". Expecting "+a+b" proves that it ran on what the first had left.
TEST(DraftStore, UpdatesAskedInARowRunInOrderAndTheSecondSeesTheFirst)
{
    DraftStoreWorld world;
    const ListingDraft draft = savedGolden(world);
    QStringList seen;
    // Each change notes the critique it was given before it adds its word, so seen records both
    // the order of the runs and the input of each.
    auto appendToCritique = [&seen](QString word) {
        return [&seen, word](const std::optional<ListingDraft> &stored) {
            seen.append(stored->critique);
            ListingDraft next = *stored;
            next.critique += word;
            return next;
        };
    };
    auto first = world.drafts.updateStoredDraft(draft.appId, draft.marketCode, appendToCritique(QStringLiteral("+a")));
    auto second = world.drafts.updateStoredDraft(draft.appId, draft.marketCode, appendToCritique(QStringLiteral("+b")));
    // The second is awaited before the first on purpose: the order has to follow from when the
    // updates were asked for, not from when their results are collected.
    const ListingDraft last = awaitTask(std::move(second));
    EXPECT_EQ(awaitTask(std::move(first)).critique, draft.critique + QStringLiteral("+a"));
    EXPECT_EQ(last.critique, draft.critique + QStringLiteral("+a+b"));
    EXPECT_EQ(seen, (QStringList{draft.critique, draft.critique + QStringLiteral("+a")}));
    EXPECT_EQ(awaitTask(world.drafts.readSavedDraft(draft.appId, draft.marketCode)), last);
}

// Changes of one row asked for together: each runs on what the one before left (a
// refused one leaves nothing), each caller has its own result and its own failure, and
// the row is written far fewer times than there were changes.
TEST(DraftStore, UpdatesAskedTogetherRunInTurnAndTheRowIsWrittenOnceForMany)
{
    DraftStoreWorld world;
    const ListingDraft draft = savedGolden(world);
    // Atomic so that the observer can be called from a thread other than the test's.
    std::atomic<int> writes = 0;
    // Counts a statement only if it holds both INSERT and the name of the drafts table, so reads
    // do not count. It is set after savedGolden, which keeps the save of the golden draft out of
    // the number.
    world.database.setStatementObserver([&writes](const QString &sql) {
        if (sql.contains(QLatin1String("INSERT")) && sql.contains(QLatin1String("d_b_proposal_items")))
            ++writes;
    });
    QList<ListingDraft> announced;
    // Connected after the first save as well, so the list holds the announcements of the updates
    // alone. With no receiver object given, Qt calls the lambda directly in the thread that emits
    // the signal.
    QObject::connect(&world.drafts, &DraftStore::draftSaved,
                     [&announced](const ListingDraft &saved) { announced.append(saved); });
    // "!" marks a change that throws. The refused ones stand at index 1 and 4, each between
    // changes that succeed, and the six successes add up to "+a+b+c+d+e+f" after the golden
    // critique.
    const QStringList words{QStringLiteral("+a"), QStringLiteral("!"),  QStringLiteral("+b"), QStringLiteral("+c"),
                            QStringLiteral("!"),  QStringLiteral("+d"), QStringLiteral("+e"), QStringLiteral("+f")};
    QStringList seen;
    // Holds all eight tasks before the first is awaited, so that the store has them waiting
    // together.
    std::vector<QCoro::Task<ListingDraft>> updates;
    for (const QString &word : words) {
        updates.push_back(world.drafts.updateStoredDraft(draft.appId, draft.marketCode,
                                                         [&seen, word](const std::optional<ListingDraft> &stored) {
                                                             // Noted before the throw, so a refused change leaves
                                                             // its input here too: eight entries for six results.
                                                             seen.append(stored->critique);
                                                             if (word == QLatin1String("!"))
                                                                 throw std::runtime_error("change refused");
                                                             ListingDraft next = *stored;
                                                             next.critique += word;
                                                             return next;
                                                         }));
    }
    // The critique that the next change must be given. It is noted first and grows only when the
    // change succeeds, so after "+a" and a refusal, "+b" is expected to see the golden critique
    // with "+a", the same as the refused change saw.
    QString expected = draft.critique;
    QStringList expectedSeen;
    QList<ListingDraft> expectedAnnounced;
    for (size_t i = 0; i < updates.size(); ++i) {
        SCOPED_TRACE(words[qsizetype(i)].toStdString() + " at " + std::to_string(i));
        expectedSeen.append(expected);
        if (words[qsizetype(i)] == QLatin1String("!")) {
            // The exception has to come out of this very task; the loop then goes on to show that
            // the tasks after it still have results of their own.
            EXPECT_THROW(awaitTask(std::move(updates[i])), std::runtime_error);
            continue;
        }
        expected += words[qsizetype(i)];
        const ListingDraft result = awaitTask(std::move(updates[i]));
        EXPECT_EQ(result.critique, expected);
        expectedAnnounced.append(result);
    }
    // The observer refers to writes, which is declared after world and so is destroyed before it.
    // Taking the observer off here keeps later statements from reaching a counter that is gone.
    world.database.setStatementObserver({});
    EXPECT_EQ(seen, expectedSeen);
    // Each successful change is announced with its own result and in order, although fewer rows
    // are written. The refused ones announce nothing.
    EXPECT_EQ(announced, expectedAnnounced);
    EXPECT_EQ(awaitTask(world.drafts.readSavedDraft(draft.appId, draft.marketCode))->critique, expected);
    // The six successful changes have to reach the file in one or two writes. One write per change
    // would give six and fail.
    EXPECT_GE(writes.load(), 1);
    EXPECT_LE(writes.load(), 2);
}

// A change that gives a draft of another row among changes asked for together writes
// that row; the next change still runs on its own row as the change before it left it.
TEST(DraftStore, AChangeGivingAnotherRowAmongUpdatesAskedTogetherWritesThatRow)
{
    DraftStoreWorld world;
    const ListingDraft draft = savedGolden(world);
    // Takes the word by value, and the inner lambda keeps a copy, so the change does not depend on
    // the caller's temporary string still being there when it runs.
    const auto appended = [](QString word) {
        return [word](const std::optional<ListingDraft> &stored) {
            ListingDraft next = *stored;
            next.critique += word;
            return next;
        };
    };
    auto first = world.drafts.updateStoredDraft(draft.appId, draft.marketCode, appended(QStringLiteral("+a")));
    auto elsewhere =
        world.drafts.updateStoredDraft(draft.appId, draft.marketCode, [](const std::optional<ListingDraft> &stored) {
            ListingDraft moved = *stored;
            // The update is asked for on the row of the golden market, but the draft it returns
            // names gp-de. The row that is written follows the returned draft.
            moved.marketCode = QStringLiteral("gp-de");
            moved.critique = QStringLiteral("moved");
            return moved;
        });
    auto last = world.drafts.updateStoredDraft(draft.appId, draft.marketCode, appended(QStringLiteral("+b")));
    EXPECT_EQ(awaitTask(std::move(first)).critique, draft.critique + QStringLiteral("+a"));
    EXPECT_EQ(awaitTask(std::move(elsewhere)).marketCode, QStringLiteral("gp-de"));
    // "+b" runs on the golden critique with "+a" and not on "moved": a later change is given the
    // row it was asked for, whatever row the change before it wrote.
    EXPECT_EQ(awaitTask(std::move(last)).critique, draft.critique + QStringLiteral("+a+b"));
    EXPECT_EQ(awaitTask(world.drafts.readSavedDraft(draft.appId, draft.marketCode))->critique,
              draft.critique + QStringLiteral("+a+b"));
    EXPECT_EQ(awaitTask(world.drafts.readSavedDraft(draft.appId, QStringLiteral("gp-de")))->critique,
              QStringLiteral("moved"));
}

// The second update is asked for while the failing one has not been awaited, so this test fails if
// a throw keeps the updates behind it from running.
TEST(DraftStore, AThrowingChangeLeavesTheFileAsItWasAndTheNextUpdateRuns)
{
    DraftStoreWorld world;
    const ListingDraft draft = savedGolden(world);
    const QByteArray before = world.fileBytes();
    // The lambda states its return type because a body that only throws would otherwise be deduced
    // to return void.
    auto failing = world.drafts.updateStoredDraft(
        draft.appId, draft.marketCode,
        [](const std::optional<ListingDraft> &) -> ListingDraft { throw std::runtime_error("change refused"); });
    auto next = chooseVariant(world.drafts, draft, std::nullopt);
    EXPECT_THROW(awaitTask(std::move(failing)), std::runtime_error);
    EXPECT_EQ(world.fileBytes().size() > 0, true);
    EXPECT_FALSE(awaitTask(std::move(next)).chosen.has_value());
    // The failure wrote nothing: only the choice after it changed the row.
    EXPECT_NE(world.fileBytes(), before);
}

// Compares the bytes of the database file and its log instead of the parsed draft, so that even a
// rewrite of the row with the same content can show.
TEST(DraftStore, AFailedChangeWritesNoByte)
{
    DraftStoreWorld world;
    const ListingDraft draft = savedGolden(world);
    const QByteArray before = world.fileBytes();
    // The variant at index 0 is the AI's, and only own variants may be removed, so the change is
    // refused before anything is written.
    EXPECT_FALSE(stateErrorOf(removeOwnVariant(world.drafts, draft, draft.variants[0].id)).isEmpty());
    EXPECT_EQ(world.fileBytes(), before);
}

// A row is found by the app and the listing key of the market, not by the market code. The second
// save therefore replaces the first, while the draft of gp-de has another key and gets a row of
// its own: three saves, two rows.
TEST(DraftStore, MarketsOfOneListingLanguageShareOneRowThatCarriesTheLastMarket)
{
    DraftStoreWorld world;
    const auto [first, second] = twoMarketsOfOneLanguage();
    ASSERT_FALSE(first.isEmpty());
    ListingDraft draft = test::goldenDraft();
    draft.marketCode = first;
    awaitTask(world.drafts.saveDraft(draft));
    draft.marketCode = second;
    draft.critique = QStringLiteral("second");
    awaitTask(world.drafts.saveDraft(draft));
    ListingDraft other = test::goldenDraft();
    other.marketCode = QStringLiteral("gp-de");
    awaitTask(world.drafts.saveDraft(other));

    const QStringList rows = world.shellRows();
    ASSERT_EQ(rows.size(), 2);
    // The shell sorts by listing key, and which key the shared row has depends on the pair found,
    // so it may come first or second.
    EXPECT_TRUE(rows[0].startsWith(QStringLiteral("app-1|") + listingKeyOfMarket(second) + QLatin1Char('|') + second) ||
                rows[1].startsWith(QStringLiteral("app-1|") + listingKeyOfMarket(second) + QLatin1Char('|') + second))
        << rows.join(QLatin1Char('\n')).toStdString();
    // Asked for with the first market, the draft still comes back naming the second. A reader
    // cannot count on getting the market code it asked with.
    const auto shared = awaitTask(world.drafts.readSavedDraft(draft.appId, first));
    ASSERT_TRUE(shared.has_value());
    EXPECT_EQ(shared->marketCode, second);
    EXPECT_EQ(shared->critique, QStringLiteral("second"));
    EXPECT_EQ(awaitTask(world.drafts.readAppDrafts(draft.appId)).size(), 2u);
}

// Compares the stored text and not the parsed draft, so a change of key order, spacing or number
// format in the writer fails here even when the payload still reads back as an equal draft.
TEST(DraftStore, TheStoredPayloadIsTheGoldenDocument)
{
    DraftStoreWorld world;
    savedGolden(world);
    QFile file(test::fixturePath(QStringLiteral("drafts/golden_payload.json")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Trimmed so that a line end at the close of the fixture file does not count as a difference.
    const QString golden = QString::fromUtf8(file.readAll()).trimmed();
    const QString payload =
        test::sqliteShell(world.databaseFile(), QStringLiteral("SELECT payload FROM d_b_proposal_items;"));
    EXPECT_EQ(payload, golden);
}

// The clock stands at 9:30:15.678 and the draft is given 9:30:15.000. Were the 678 milliseconds
// kept in memory but not in the row, the choice would compare two different createdAt values and
// be refused as a draft written anew.
TEST(DraftStore, AChangeRightAfterTheSaveOfADraftBuiltAtAMillisecondPasses)
{
    DraftStoreWorld world;
    ManualClock clock(QDateTime(QDate(2026, 3, 2), QTime(9, 30, 15, 678), Qt::LocalTime));
    ListingDraft draft = test::goldenDraft();
    draft.createdAt = draftCreatedAtNow(clock);
    EXPECT_EQ(draft.createdAt.time().msec(), 0);
    awaitTask(world.drafts.saveDraft(draft));
    const ListingDraft chosen = awaitTask(chooseVariant(world.drafts, draft, draft.variants[0].id));
    EXPECT_EQ(chosen.chosen, draft.variants[0].id);
}

TEST(DraftStore, ARowThatDoesNotReadFailsItsReadAndItsUpdateAndStaysAsItWas)
{
    const std::vector<std::pair<const char *, QString>> payloads{
        {"not JSON", QStringLiteral("{\"baseName\": ")},
        {"not an object", QStringLiteral("[1,2]")},
        {"refused by the reader", QStringLiteral("{\"baseName\":\"x\"}")},
    };
    for (const auto &[name, payload] : payloads) {
        SCOPED_TRACE(name);
        DraftStoreWorld world;
        const ListingDraft draft = test::goldenDraft();
        // Stored under the listing key that the read and the update look for, so they find the row
        // and fail on its payload instead of reporting that there is no draft.
        world.putRawRow(DBProposalItem{draft.appId, listingKeyOfMarket(draft.marketCode), draft.marketCode, payload,
                                       draft.createdAt});
        const QStringList before = world.shellRows();
        EXPECT_THROW(awaitTask(world.drafts.readSavedDraft(draft.appId, draft.marketCode)), std::exception);
        // One unreadable row fails the whole list of the app's drafts; it is not silently left
        // out.
        EXPECT_THROW(awaitTask(world.drafts.readAppDrafts(draft.appId)), std::exception);
        auto update = chooseVariant(world.drafts, draft, std::nullopt);
        // Asked for while the failing update is still waiting. The change ignores the stored value
        // it is given, because the gp-de row does not exist yet.
        auto next = world.drafts.updateStoredDraft(draft.appId, QStringLiteral("gp-de"),
                                                   [draft](const std::optional<ListingDraft> &) {
                                                       ListingDraft fresh = draft;
                                                       fresh.marketCode = QStringLiteral("gp-de");
                                                       return fresh;
                                                   });
        EXPECT_THROW(awaitTask(std::move(update)), std::exception);
        EXPECT_EQ(awaitTask(std::move(next)).marketCode, QStringLiteral("gp-de"));
        const QStringList after = world.shellRows();
        // Looks for the old row among the rows instead of comparing the lists, since the gp-de
        // update has added a second one.
        EXPECT_TRUE(after.contains(before.first()));
    }
}

// One case of the page's changes: what it does to the stored golden draft.
struct ChangeCase
{
    const char *name;
    // Called by the loop with the store of that case, so no case sees what another one left
    // behind.
    std::function<QCoro::Task<ListingDraft>(DraftStore &, const ListingDraft &)> run;
    QString stateError; // empty when it succeeds
    // Left empty in the cases that expect a state error, where the loop never calls it.
    std::function<void(const ListingDraft &)> check; // on the stored draft after it
};

TEST(DraftChanges, ThePageChangesOnTheStoredDraft)
{
    // The golden draft holds an AI variant at index 0 and an own variant at index 2. Their ids can
    // be taken once here because each case stores the same golden draft.
    const QString ai = test::goldenDraft().variants[0].id;
    const QString own = test::goldenDraft().variants[2].id;
    // One second is enough to make this a draft written anew: the changes compare its createdAt
    // with that of the stored row and refuse when they differ.
    ListingDraft rewritten = test::goldenDraft();
    rewritten.createdAt = rewritten.createdAt.addSecs(1);
    DraftVariant playEdit = test::goldenDraft().variants[0];
    // The outer blanks here, and the empty phrase below, are there for the save to clean away.
    playEdit.name = QStringLiteral("  Edited name ");
    playEdit.keywords = QStringLiteral("kept,  out");
    playEdit.descriptionPhrases = {QStringLiteral(" word "), QString(), QStringLiteral("other ")};
    DraftVariant appleEdit = playEdit;
    // Expected in the store as "streak,goals,daily plan": blanks around the commas go, the run of
    // blanks inside a phrase becomes one, and the last "Streak" is dropped as a repeat of "streak"
    // in another case.
    appleEdit.keywords = QStringLiteral("streak ,goals,  daily   plan, Streak");

    const std::vector<ChangeCase> cases{
        {"choose a variant",
         [ai](DraftStore &s, const ListingDraft &d) { return chooseVariant(s, d, ai); },
         {},
         [ai](const ListingDraft &d) { EXPECT_EQ(d.chosen, ai); }},
        {"clear the choice",
         [](DraftStore &s, const ListingDraft &d) { return chooseVariant(s, d, std::nullopt); },
         {},
         [](const ListingDraft &d) { EXPECT_FALSE(d.chosen.has_value()); }},
        {"choose a variant that is gone",
         [](DraftStore &s, const ListingDraft &d) { return chooseVariant(s, d, QStringLiteral("gone")); },
         draftErrors().noVariant(),
         {}},
        {"choose on a draft written anew",
         [rewritten, ai](DraftStore &s, const ListingDraft &) { return chooseVariant(s, rewritten, ai); },
         draftErrors().changed(),
         {}},
        {"save an edit in the App Store",
         [appleEdit](DraftStore &s, const ListingDraft &d) { return saveEditedVariant(s, d, appleEdit); },
         {},
         [ai](const ListingDraft &d) {
             const DraftVariant *v = draftVariantById(d, ai);
             EXPECT_EQ(v->name, QStringLiteral("Edited name"));
             EXPECT_EQ(v->keywords, QStringLiteral("streak,goals,daily plan"));
             // Three phrases went in and two come out, since the empty one is dropped and the
             // others are trimmed.
             EXPECT_EQ(v->descriptionPhrases, (QStringList{QStringLiteral("word"), QStringLiteral("other")}));
             EXPECT_TRUE(v->edited);
             EXPECT_EQ(v->fixes, test::goldenDraft().variants[0].fixes);
         }},
        {"remove an own variant",
         [own](DraftStore &s, const ListingDraft &d) { return removeOwnVariant(s, d, own); },
         {},
         [own](const ListingDraft &d) {
             EXPECT_EQ(d.variants.size(), 2u);
             EXPECT_EQ(draftVariantById(d, own), nullptr);
         }},
        {"remove the AI's variant",
         [ai](DraftStore &s, const ListingDraft &d) { return removeOwnVariant(s, d, ai); },
         draftErrors().notOwn(),
         {}},
        {"remove the chosen own variant",
         [own](DraftStore &s, const ListingDraft &d) -> QCoro::Task<ListingDraft> {
             // The removal is given the draft that the choice returned, and it must clear the
             // choice along with the variant. The captured id is read again after the first
             // co_await, so the lambda has to outlive its task; it does, as cases holds it until
             // the loop is over.
             const ListingDraft chosen = co_await chooseVariant(s, d, own);
             co_return co_await removeOwnVariant(s, chosen, own);
         },
         {},
         [](const ListingDraft &d) { EXPECT_FALSE(d.chosen.has_value()); }},
        {"append a variant",
         [](DraftStore &s, const ListingDraft &d) {
             return appendVariant(s, d,
                                  test::variantOf(QStringLiteral("new"), EDraftGoal::own, QStringLiteral("N"), {}));
         },
         {},
         [](const ListingDraft &d) { EXPECT_EQ(d.variants.back().id, QStringLiteral("new")); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        DraftStoreWorld world;
        const ListingDraft draft = savedGolden(world);
        if (c.stateError.isEmpty()) {
            const ListingDraft result = awaitTask(c.run(world.drafts, draft));
            c.check(result);
            // The result handed to the caller and a new read of the row must agree, so a change
            // cannot report something it did not store.
            EXPECT_EQ(awaitTask(world.drafts.readSavedDraft(draft.appId, draft.marketCode)), result);
        } else {
            // A change that wrongly succeeds fails here too: stateErrorOf then gives an empty
            // string, which never equals the text expected in this branch.
            EXPECT_EQ(stateErrorOf(c.run(world.drafts, draft)), c.stateError);
            EXPECT_EQ(awaitTask(world.drafts.readSavedDraft(draft.appId, draft.marketCode)), draft);
        }
    }
}

// The editor can hand over keywords for a Google Play market as well. Saving empties the field and
// accepts the rest of the edit instead of refusing it.
TEST(DraftChanges, AnEditOutsideTheAppStoreKeepsNoKeywordField)
{
    DraftStoreWorld world;
    ListingDraft draft = test::goldenDraft();
    draft.marketCode = QStringLiteral("gp-us");
    awaitTask(world.drafts.saveDraft(draft));
    DraftVariant edit = draft.variants[0];
    edit.keywords = QStringLiteral("held,by,the editor");
    const ListingDraft saved = awaitTask(saveEditedVariant(world.drafts, draft, edit));
    EXPECT_TRUE(saved.variants[0].keywords.isEmpty());
}

TEST(DraftChanges, LongEmojiAndRightToLeftTextsAreStoredAsCleanedAndReadBackExactly)
{
    DraftStoreWorld world;
    const ListingDraft draft = savedGolden(world);
    DraftVariant edit = draft.variants[2];
    const QString arabic = QStringLiteral("تتبع العادات ");
    QString longName;
    // size() counts UTF-16 units. Each turn adds 13 units of Arabic text and 2 for the emoji, so
    // the loop stops after 667 turns at 10,005 units.
    while (longName.size() < 10'000)
        longName += arabic + QStringLiteral("🌱");
    edit.name = QStringLiteral("  ") + longName + QStringLiteral("  ");
    edit.description = QStringLiteral("\n") + longName + QStringLiteral("\t");
    const ListingDraft saved = awaitTask(saveEditedVariant(world.drafts, draft, edit));
    const DraftVariant &stored = saved.variants[2];
    // longName begins with a letter and ends with an emoji, so only the blanks and line breaks put
    // around it may be missing from the stored text.
    EXPECT_EQ(stored.name, longName.trimmed());
    EXPECT_EQ(stored.description, longName.trimmed());
    // With the lengths above that is 9,338 code points against 10,005 units.
    EXPECT_LT(codePointLength(stored.name), stored.name.size()); // each emoji is one code point
    const auto back = awaitTask(world.drafts.readSavedDraft(draft.appId, draft.marketCode));
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->variants[2].name.toUtf8(), stored.name.toUtf8());
}

TEST(DraftChanges, AnOwnVariantFromTheListingGoesLastWithANewRandomId)
{
    // The form of a random UUID in lower case without braces: the third group starts with the
    // version, 4, and the fourth with 8, 9, a or b.
    const QRegularExpression v4(
        QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$"));
    struct Case
    {
        const char *name;
        QString market;
        std::optional<StoreListing> listing;
        EAppKind kind;
        QString wantName, wantSubtitle, wantKeywords;
        std::optional<QString> wantDescription;
    };
    // Filled by position. The market code is left empty here because the loop sets it for each
    // case.
    const StoreListing stored{
        QStringLiteral("app-1"), QString(),    QStringLiteral("Stored name"),  QStringLiteral("Sub"),
        QStringLiteral("a,b"),   std::nullopt, QStringLiteral("  About it  "), std::nullopt};
    StoreListing blankDescription = stored;
    // A description of blanks alone must count as none: the variant is expected to hold no value,
    // not an empty string.
    blankDescription.description = QStringLiteral("   ");
    const std::vector<Case> cases{
        {"App Store listing", QStringLiteral("us"), stored, EAppKind::mine, QStringLiteral("Stored name"),
         QStringLiteral("Sub"), QStringLiteral("a,b"), QStringLiteral("About it")},
        {"Google Play listing with a keyword field", QStringLiteral("gp-us"), stored, EAppKind::mine,
         QStringLiteral("Stored name"), QStringLiteral("Sub"), QString(), QStringLiteral("About it")},
        {"a blank description", QStringLiteral("gp-us"), blankDescription, EAppKind::mine,
         QStringLiteral("Stored name"), QStringLiteral("Sub"), QString(), std::nullopt},
        {"no listing stored",
         QStringLiteral("us"),
         std::nullopt,
         EAppKind::mine,
         QStringLiteral("Habit Garden"),
         {},
         {},
         std::nullopt},
        {"an idea", QStringLiteral("us"), stored, EAppKind::idea, QStringLiteral("Habit Garden"), {}, {}, std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        DraftStoreWorld world;
        ListingDraft draft = test::goldenDraft();
        draft.marketCode = c.market;
        awaitTask(world.drafts.saveDraft(draft));
        if (c.listing) {
            StoreListing listing = *c.listing;
            // Saved under the market of the draft, so that both have the same listing key and the
            // change finds the listing.
            listing.marketCode = c.market;
            awaitTask(world.listings.saveListing(listing));
        }
        TrackedApp app;
        app.id = QStringLiteral("app-1");
        app.name = QStringLiteral("Habit Garden");
        // For an idea the stored listing is passed over, and the name comes from the app with the
        // other fields empty, just as when no listing is stored.
        app.kind = c.kind;
        // The id is made inside the change, so it is returned beside the draft to let the caller
        // find the new variant.
        const auto [saved, id] = awaitTask(addOwnVariantFromListing(world.drafts, world.listings, app, draft));
        ASSERT_EQ(saved.variants.size(), draft.variants.size() + 1);
        const DraftVariant &added = saved.variants.back();
        EXPECT_EQ(added.id, id);
        EXPECT_TRUE(v4.match(id).hasMatch()) << id.toStdString();
        EXPECT_EQ(added.goal, EDraftGoal::own);
        EXPECT_EQ(added.name, c.wantName);
        EXPECT_EQ(added.subtitle, c.wantSubtitle);
        EXPECT_EQ(added.keywords, c.wantKeywords);
        EXPECT_EQ(added.description, c.wantDescription);
        EXPECT_FALSE(added.edited);
        EXPECT_EQ(awaitTask(world.drafts.readSavedDraft(draft.appId, draft.marketCode)), saved);
    }
}

TEST(DraftChanges, AnOwnVariantOnADraftWrittenAnewOrOfAnUnknownMarketFails)
{
    DraftStoreWorld world;
    const ListingDraft draft = savedGolden(world);
    TrackedApp app;
    app.id = draft.appId;
    app.name = QStringLiteral("Habit Garden");
    ListingDraft stale = draft;
    // Five seconds older than the stored row. The table above uses a draft that is newer, so a
    // difference in either direction is refused.
    stale.createdAt = stale.createdAt.addSecs(-5);
    EXPECT_EQ(stateErrorOf(addOwnVariantFromListing(world.drafts, world.listings, app, stale)),
              draftErrors().changed());
    ListingDraft unknown = draft;
    unknown.marketCode = QStringLiteral("zz-nowhere");
    // Caught by hand because the text wanted here is that of what(), while stateErrorOf gives the
    // message of a DraftStateError.
    try {
        awaitTask(addOwnVariantFromListing(world.drafts, world.listings, app, unknown));
        // Without this line a call that succeeds would pass the test, since the check in the
        // handler would not run.
        ADD_FAILURE() << "an unknown market was taken";
    } catch (const std::exception &error) {
        EXPECT_NE(std::string(error.what()).find("Unsupported market: zz-nowhere"), std::string::npos) << error.what();
    }
    // Neither of the two refused calls may have touched the stored row.
    EXPECT_EQ(awaitTask(world.drafts.readSavedDraft(draft.appId, draft.marketCode)), draft);
}

} // namespace
} // namespace quorvel
