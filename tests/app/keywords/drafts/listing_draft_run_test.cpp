// The listing draft run, the one-more-variant run and the description run against the
// AI stand-in and the fake store, in a fresh home with real SQLite files.
#include "app/core/db/local_database.h"
#include "app/core/db/sqlite_session.h"
#include "app/core/tasks/task_queue.h"
#include "app/keywords/drafts/draft_changes.h"
#include "app/keywords/drafts/draft_state_error.h"
#include "app/keywords/drafts/variant_draft_run.h"
#include "app/core/util/failures.h"
#include "app/sources/markets/market_names.h"
#include "app/keywords/drafts/draft_store.h"
#include "tests/app/keywords/drafts/draft_fixtures.h"
#include "tests/app/keywords/drafts/draft_run_world.h"
#include "tests/support/await_task.h"

#include "app/ai/clients/ai_error.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace quorvel::test {
namespace {

using Json = nlohmann::ordered_json;

const QString us = QStringLiteral("us");

// The phrases the scout offers, each with the apps the store shows for it.
const std::vector<std::pair<const char *, std::vector<const char *>>> &storePhrases()
{
    // Static, so the returned reference stays valid. Other checks count on exactly ten entries: a
    // clean run has ten pieces of evidence, and the rate limit test splits the ten into three
    // measured and seven not.
    static const std::vector<std::pair<const char *, std::vector<const char *>>> phrases{
        {"budget planner", {"1007", "1006", "1009"}},
        {"money tracker", {"1009", "1006", "1010"}},
        {"monthly budget", {"1010", "1006"}},
        {"expense report", {"1008", "1006"}},
        {"spending journal", {"1006", "1007"}},
        {"savings goal", {"1009", "1006"}},
        {"bill reminder", {"1008", "1007"}},
        {"debt payoff", {"1009", "1008"}},
        {"income log", {"1010", "1006"}},
        {"receipt scanner", {"1008", "1010"}},
    };
    return phrases;
}

// Turns the table into what the fake store serves: phrase to app ids, and app id to name and
// ratings. A phrase added to the table reaches the store and the scout's answer together.
Json storeAnswers()
{
    Json phrases = Json::object();
    for (const auto &[phrase, apps] : storePhrases())
        phrases[phrase] = apps;
    // Rivals named after the head phrases, so that those phrases show demand.
    const Json apps{{"1007", {{"name", "Budget Planner Pro"}, {"ratings", 40000}}},
                    {"1009", {{"name", "Money Tracker Plus"}, {"ratings", 90000}}},
                    {"1010", {{"name", "Monthly Budget Book"}, {"ratings", 30000}}}};
    return Json{{"apps", apps}, {"phrases", phrases}};
}

// Offers exactly the phrases the fake store knows, in the table's order, so a phrase left
// unmeasured in a test comes from a stop or a refusal and not from a gap in the data.
Json scoutAnswer()
{
    Json phrases = Json::array();
    for (const auto &[phrase, apps] : storePhrases())
        phrases.push_back(phrase);
    return Json{{"phrases", phrases}, {"ownBrand", {"buddy"}}, {"otherNames", Json::array()}};
}

// The fourteen words of the last seven phrases, 97 characters with the commas and so within the
// App Store's limit of 100. The words of the first three phrases are left to the names and
// subtitles.
const char *fullField =
    "expense,report,spending,journal,savings,goal,bill,reminder,debt,payoff,income,log,receipt,scanner";

// Builds one variant as the model would answer it. The goal is plain text, so a test can also name
// a goal that the request did not ask for.
Json variant(const char *goal, const char *name, const char *subtitle, const char *keywords = fullField)
{
    return Json{{"goal", goal},
                {"rationale", std::string("for ") + goal},
                {"name", name},
                {"subtitle", subtitle},
                {"keywords", keywords}};
}

// These three must fit the limits, or the clean tests would see repair requests. The reach name
// has 28 characters and its subtitle 29, against a limit of 30 for each.
const Json reachVariant = variant("reach", "Budget Planner: Budget Buddy", "Money Tracker, Monthly Budget");
const Json topVariant = variant("top", "Budget Planner - Budget Buddy", "Monthly Budget, Money Tracker");
// Neither the name nor the subtitle has "monthly", so the keywords carry it. The field is 89
// characters long; adding both receipt and scanner would make it 105, over the limit of 100.
const Json brandVariant = variant("brand", "Budget Buddy", "Budget Planner, Money Tracker",
                                  "monthly,expense,report,spending,journal,savings,goal,bill,reminder,debt,payoff,"
                                  "income,log");

// The critique the first request asks for where the app has a listing, left empty.
Json variantsAnswer(std::vector<Json> variants)
{
    // An empty list still gives an answer of the right shape, which leads to a repair request
    // rather than to a failure of shape.
    return Json{{"variants", variants}, {"critique", ""}};
}

// The id v1 stands for the first variant of the review request, not for a stored id: stored ids
// change from run to run, and the remark still lands on the draft's first variant.
Json reviewAnswer()
{
    return Json{{"variants", {{{"id", "v1"}, {"fixes", Json::array()}, {"remarks", {"reads well"}}}}}};
}

// A draft stored before the run, of an earlier day.
ListingDraft earlierDraft(const QString &appId, const QString &market)
{
    ListingDraft draft;
    draft.appId = appId;
    draft.marketCode = market;
    draft.createdAt = QDateTime(QDate(2026, 12, 1), QTime(8, 0), Qt::UTC);
    draft.baseName = QStringLiteral("Budget Buddy");
    draft.evidence = {planPhrase("budget planner", 60, 40, 2)};
    draft.variants = {variantOf("old-1", EDraftGoal::reach, "Budget Buddy Planner", "Old words", "budget"),
                      variantOf("old-2", EDraftGoal::top, "Budget Planner", "Older words", "money")};
    draft.aiPick = QStringLiteral("old-1");
    return draft;
}

// Keeps the order of the variants, so comparing the result checks their order as well as which
// goals are there.
std::vector<EDraftGoal> goalsOf(const std::vector<DraftVariant> &variants)
{
    std::vector<EDraftGoal> goals;
    for (const DraftVariant &v : variants)
        goals.push_back(v.goal);
    return goals;
}

// Gives each kind of failure its own prefix, so that a test tells an AI failure from a state
// failure by text alone. Other standard exceptions come out as their bare message, as in
// "Unsupported market: zz". The pointer must hold an exception, and one of a type not caught here
// passes on to the caller.
QString failureOf(std::exception_ptr failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const AiError &error) {
        return QStringLiteral("AiError ") + enumName(error.kind()) + QStringLiteral(": ") + error.message();
    } catch (const DraftStateError &error) {
        return QStringLiteral("state: ") + error.message();
    } catch (const std::exception &error) {
        return QString::fromUtf8(error.what());
    }
}

// The texts and schema the stand-in received, against the golden of that request;
// QUORVEL_WRITE_GOLDENS=1 writes the golden instead, for review.
void expectSentAsGolden(const Json &body, const QString &name)
{
    // The request must hold the system text first and the user text second. A missing part throws
    // from at() and ends the test instead of comparing an empty text.
    const Json &messages = body.at("messages");
    const QString text = QStringLiteral("--- system\n") +
        QString::fromStdString(messages.at(0).at("content").get<std::string>()) + QStringLiteral("\n--- user\n") +
        QString::fromStdString(messages.at(1).at("content").get<std::string>()) + QStringLiteral("\n--- schema\n") +
        QString::fromStdString(body.at("response_format").at("json_schema").at("schema").dump(2)) + QLatin1Char('\n');
    const QString path = fixturePath(QStringLiteral("drafts/runs/") + name + QStringLiteral(".txt"));
    // Any value switches to writing, even 0 or an empty one. The function then returns without
    // comparing, so such a run proves nothing about the request texts.
    if (qEnvironmentVariableIsSet("QUORVEL_WRITE_GOLDENS")) {
        QDir().mkpath(QFileInfo(path).path());
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(text.toUtf8());
        return;
    }
    QFile in(path);
    // A fatal assertion leaves only this function; the calling test goes on with its next check.
    ASSERT_TRUE(in.open(QIODevice::ReadOnly)) << path.toStdString();
    EXPECT_EQ(in.readAll().toStdString(), text.toStdString()) << name.toStdString();
}

class ListingDraftRunTest : public ::testing::Test
{
protected:
    // The first value decides whether the world has an AI connection; the test of a run without
    // one passes false.
    ListingDraftRunTest() : world(DraftRunWorld::Start{true, storeAnswers()}) {}

    std::optional<ListingDraft> runDraft(const TrackedApp &app, const QString &market, ListingDraftOptions options = {})
    {
        // Held in a local copy, because the pointer from make is gone at the end of this statement
        // while the run still needs its use case until it has been awaited.
        const ListingDraftUseCase run = *world.services->make<ListingDraftUseCase>();
        return awaitTask(run(app, market, std::move(options)));
    }

    // Returns the failure as text, or "no failure" when the run ends well. A test that expects
    // some failure without knowing its words compares against that phrase.
    QString failedRun(const TrackedApp &app, const QString &market, ListingDraftOptions options = {})
    {
        const ListingDraftUseCase run = *world.services->make<ListingDraftUseCase>();
        try {
            awaitTask(run(app, market, std::move(options)));
        } catch (...) {
            return failureOf(std::current_exception());
        }
        return QStringLiteral("no failure");
    }

    DraftRunWorld world;
};

TEST_F(ListingDraftRunTest, CleanAnswersAskThreeTimes)
{
    const TrackedApp app = world.addApp({us});
    world.answer("draft_scout", {scoutAnswer()});
    // The answer lists top before reach, yet the draft is expected as reach, top, brand: the order
    // comes from the run and not from the model.
    world.answer("listing_variants", {variantsAnswer({topVariant, reachVariant, brandVariant})});
    world.answer("listing_review", {reviewAnswer()});
    std::vector<EDraftStep> steps;
    ListingDraftOptions options;
    // Steps report progress many times, so repeats in a row are folded: measuring, measuring,
    // writing becomes measuring, writing. A step that came back after another one would be listed
    // twice and fail the comparison below.
    options.progress = [&](EDraftStep step, int, int) {
        if (steps.empty() || steps.back() != step)
            steps.push_back(step);
    };
    const std::optional<ListingDraft> draft = runDraft(app, us, options);
    ASSERT_TRUE(draft.has_value());
    EXPECT_EQ(world.asked(), QStringList({"draft_scout", "listing_variants", "listing_review"}));
    // Each schema was asked once here, so the first request is the whole story; its golden is
    // named after it, as in clean_draft_scout.
    for (const QString &schema : world.asked())
        expectSentAsGolden(world.requestsOf(schema).front(), QStringLiteral("clean_") + schema);
    EXPECT_EQ(steps,
              (std::vector<EDraftStep>{EDraftStep::reading, EDraftStep::choosing, EDraftStep::measuring,
                                       EDraftStep::writing, EDraftStep::checking}));
    EXPECT_EQ(goalsOf(draft->variants),
              (std::vector<EDraftGoal>{EDraftGoal::reach, EDraftGoal::top, EDraftGoal::brand}));
    // One piece of evidence for each of the ten phrases in the store table, which is why nothing
    // may be left unmeasured.
    EXPECT_EQ(draft->evidence.size(), 10u);
    EXPECT_TRUE(draft->unmeasured.isEmpty());
    EXPECT_EQ(draft->baseName, "Budget Buddy");
    EXPECT_EQ(draft->variants[0].review, EDraftReview::done);
    EXPECT_EQ(draft->variants[0].remarks, QStringList{"reads well"});
    // The time is kept in whole seconds. Later runs hand it back to say which writing they belong
    // to, so the draft in memory and the one read from the row must agree on it.
    EXPECT_EQ(draft->createdAt.time().msec(), 0);
    // The row holds what the run gave, and a change right after the save passes its check.
    EXPECT_EQ(awaitTask(world.services->resolve<DraftStore>().readSavedDraft(app.id, us)), draft);
    const ListingDraft chosen =
        awaitTask(chooseVariant(world.services->resolve<DraftStore>(), *draft, draft->variants[1].id));
    EXPECT_EQ(chosen.chosen, draft->variants[1].id);
}

// The subtitle has 29 + 5 + 14 = 48 characters, 18 over the limit, while the name and the keywords
// fit. The subtitle is therefore the one violation the run can report.
const Json longBrand = variant("brand", "Budget Buddy", "Budget Planner, Money Tracker and Monthly Budget");

// The goals the writing request of the schema asks for, in its enum's order.
QStringList askedGoals(const Json &body)
{
    QStringList goals;
    // The enum of the schema is what binds the model to certain goals, so it shows what a repair
    // asks for better than the prompt text would.
    const Json schema = body.at("response_format").at("json_schema").at("schema");
    for (const Json &goal : schema.at("properties").at("variants").at("items").at("properties").at("goal").at("enum"))
        goals << QString::fromStdString(goal.get<std::string>());
    return goals;
}

// The second message is the user's part, where the run puts the earlier variants and the faults of
// the last answer.
QString userTextOf(const Json &body)
{
    return QString::fromStdString(body.at("messages").at(1).at("content").get<std::string>());
}

// Each row: the model's answers, what it was asked, and what the run stored or raised.
TEST_F(ListingDraftRunTest, WritingAndRepairing)
{
    // The asked list covers every request of the run in order, and goalsAsked has one entry for
    // each writing request among them. Kept and dropped are compared only where a draft is stored,
    // so they stay empty in the failing rows.
    struct Row
    {
        const char *name;
        // May be shorter than the number of requests: the last answer is then given again. The
        // second row has two answers for three requests, the fourth has one for three.
        std::vector<Json> variantAnswers;
        QStringList asked;
        QList<QStringList> goalsAsked;
        std::vector<EDraftGoal> kept;
        std::vector<EDraftGoal> dropped;
        QString failure; // empty: the draft is stored
    };
    const QStringList three{"reach", "top", "brand"};
    // A writing is followed by at most two repairs. A repair asks only for goals still without a
    // fitting variant: with reach and top in hand it asks for brand alone, but after an answer of
    // nothing but the long brand variant it asks for brand, reach and top. A variant that never
    // fits is dropped if another one was kept; if none was, the run fails.
    const std::vector<Row> rows{
        {"the brand variant missing: one repair for it alone",
         {variantsAnswer({reachVariant, topVariant}), variantsAnswer({brandVariant})},
         {"draft_scout", "listing_variants", "listing_variants", "listing_review"},
         {three, {"brand"}},
         {EDraftGoal::reach, EDraftGoal::top, EDraftGoal::brand},
         {},
         {}},
        {"over a limit after two repairs: dropped",
         {variantsAnswer({reachVariant, topVariant, longBrand}), variantsAnswer({longBrand})},
         {"draft_scout", "listing_variants", "listing_variants", "listing_variants", "listing_review"},
         {three, {"brand"}, {"brand"}},
         {EDraftGoal::reach, EDraftGoal::top},
         {EDraftGoal::brand},
         {}},
        {"answers that name no goal asked: asked twice more, then nothing to keep",
         {variantsAnswer({}), variantsAnswer({variant("own", "Budget Buddy", "Money Tracker")}),
          variantsAnswer({variant("free", "Budget Buddy", "Money Tracker")})},
         {"draft_scout", "listing_variants", "listing_variants", "listing_variants"},
         {three, three, three},
         {},
         {},
         "AiError failed: The AI’s answers held no variant of the goals asked: Wider reach, Top of the results, "
         "Careful with the brand."},
        {"none kept: the violation summary",
         {variantsAnswer({longBrand})},
         {"draft_scout", "listing_variants", "listing_variants", "listing_variants"},
         {three, {"brand", "reach", "top"}, {"brand", "reach", "top"}},
         {},
         {},
         "AiError failed: The AI could not fit the listing limits: Careful with the brand: Subtitle is 48 "
         "characters, the limit is 30"},
        {"an answer that is no JSON object: the AI's failure ends the run",
         {Json::array({reachVariant})},
         {"draft_scout", "listing_variants"},
         {three},
         {},
         {},
         "AiError badAnswer: Stand-in replied, but the reply is not valid JSON: "},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // A world for each row, since requests and stored drafts add up within one world and would
        // blur the counts of the next row.
        DraftRunWorld fresh(DraftRunWorld::Start{true, storeAnswers()});
        const TrackedApp app = fresh.addApp({us});
        fresh.answer("draft_scout", {scoutAnswer()});
        fresh.answer("listing_variants", row.variantAnswers);
        // Prepared for the failing rows too, so that a review missing from their request list
        // means it was not asked, not that it had no answer.
        fresh.answer("listing_review", {reviewAnswer()});
        const ListingDraftUseCase run = *fresh.services->make<ListingDraftUseCase>();
        QString failure;
        std::optional<ListingDraft> draft;
        try {
            draft = awaitTask(run(app, us, {}));
        } catch (...) {
            failure = failureOf(std::current_exception());
        }
        EXPECT_EQ(fresh.asked(), row.asked);
        QList<QStringList> goals;
        for (const Json &body : fresh.requestsOf("listing_variants"))
            goals << askedGoals(body);
        EXPECT_EQ(goals, row.goalsAsked);
        // Compares only as much text as the row gives, because the message about invalid JSON goes
        // on with details the row leaves out.
        EXPECT_EQ(failure.left(row.failure.size()).toStdString(), row.failure.toStdString());
        // Needed beside the check above: for a row without a failure that one compares two empty
        // texts and would pass whatever the run raised.
        EXPECT_EQ(failure.isEmpty(), row.failure.isEmpty());
        if (!row.failure.isEmpty()) {
            // A failed run must not leave a partial draft behind. There is no draft to look at, so
            // the row ends here.
            EXPECT_TRUE(fresh.storedPayload(app, us).isEmpty());
            continue;
        }
        ASSERT_TRUE(draft.has_value());
        EXPECT_EQ(goalsOf(draft->variants), row.kept);
        EXPECT_EQ(goalsOf(draft->dropped), row.dropped);
    }
}

// An answer of another shape than the one asked for is the run's failure, whatever part
// of it would still read: the run asks no more and stores nothing.
TEST(DraftRunShape, AnAnswerOfAnotherShapeFailsTheRun)
{
    struct Row
    {
        const char *name;
        QString words; // what the model says, as it says it
    };
    // Every answer holds well-formed JSON, so it is the shape that gets refused and not the
    // parsing. In the last row the object stands between words, and must still be held to the
    // shape once it is taken out of them.
    const std::vector<Row> rows{
        {"a variant without its subtitle",
         QStringLiteral(R"({"variants": [{"goal": "reach", "rationale": "r", "name": "Budget Buddy", )"
                        R"("keywords": "money"}]})")},
        {"variants as a text", QStringLiteral(R"({"variants": "reach"})")},
        {"a name of a wrong type",
         QStringLiteral(R"({"variants": [{"goal": "top", "rationale": "r", "name": 7, "subtitle": "Money", )"
                        R"("keywords": "budget"}]})")},
        {"no variants at all", QStringLiteral(R"({"pick": "reach"})")},
        {"text around a variant without its keywords",
         QStringLiteral(R"(Here you are: {"variants": [{"goal": "brand", "rationale": "r", "name": "Budget Buddy", )"
                        R"("subtitle": "Budget Planner"}]} Hope it helps!)")},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        DraftRunWorld fresh(DraftRunWorld::Start{true, storeAnswers()});
        const TrackedApp app = fresh.addApp({us});
        fresh.answer("draft_scout", {scoutAnswer()});
        // Sends the text as it stands instead of a built JSON value, which is how words around the
        // object can reach the run.
        fresh.answerInWords("listing_variants", row.words);
        fresh.answer("listing_review", {reviewAnswer()});
        const ListingDraftUseCase run = *fresh.services->make<ListingDraftUseCase>();
        // Starts with a text no exception gives, so a run that ends well fails the comparison
        // below instead of passing unseen.
        QString failure = QStringLiteral("no failure");
        try {
            awaitTask(run(app, us, {}));
        } catch (...) {
            failure = failureOf(std::current_exception());
        }
        EXPECT_EQ(failure, QStringLiteral("AiError failed: The AI's answer did not fit what was asked."));
        // One writing request and no second: repairs are for answers of the right shape that break
        // a limit or miss a goal, while a wrong shape ends the run at once.
        EXPECT_EQ(fresh.asked(), QStringList({"draft_scout", "listing_variants"}));
        EXPECT_TRUE(fresh.storedPayload(app, us).isEmpty()) << "nothing stored";
    }
}

// A review or a description of another shape than the one asked for fails: the review
// leaves every variant unreviewed with the reason and keeps none of its fixes; the
// description run stops at once and stores no description.
TEST(DraftRunShape, AReviewOrADescriptionOfAnotherShapeFails)
{
    // The schema decides which half of the loop applies. A review row is judged by the draft the
    // run stored, a description row by a second run on that draft.
    struct Row
    {
        const char *name;
        const char *schema; // the request answered in these words
        QString words; // what the model says, as it says it
    };
    const std::vector<Row> rows{
        {"a review without its remarks", "listing_review",
         QStringLiteral(R"({"variants": [{"id": "v1", "fixes": [{"field": "subtitle", )"
                        R"("after": "Monthly Budget Tracker", "reason": "r"}]}]})")},
        {"fixes of a wrong type", "listing_review",
         QStringLiteral(R"({"variants": [{"id": "v1", "fixes": "none", "remarks": ["reads well"]}]})")},
        {"text around a review without variants", "listing_review",
         QStringLiteral(R"(Sure! {"reviews": [{"id": "v1", "fixes": [], "remarks": []}]} Done.)")},
        {"a description missing", "listing_description", QStringLiteral(R"({"text": "A calm budget planner."})")},
        {"a description of a wrong type", "listing_description",
         QStringLiteral(R"({"description": ["A calm budget planner."]})")},
        {"text around a description of a wrong type", "listing_description",
         QStringLiteral(R"(Here it is: {"description": 42} Enjoy.)")},
    };
    const QString wrongShape = QStringLiteral("The AI's answer did not fit what was asked.");
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // Wrapped to compare the characters; comparing the two plain pointers would compare
        // addresses.
        const bool review = QLatin1String(row.schema) == QLatin1String("listing_review");
        DraftRunWorld fresh(DraftRunWorld::Start{true, storeAnswers()});
        const TrackedApp app = fresh.addApp({us});
        fresh.answer("draft_scout", {scoutAnswer()});
        fresh.answer("listing_variants", {variantsAnswer({reachVariant, topVariant, brandVariant})});
        fresh.answer("listing_review", {reviewAnswer()});
        // Set after the good review, which it replaces. The description rows keep the good one, so
        // that their draft is stored in order before the description is asked.
        if (review)
            fresh.answerInWords("listing_review", row.words);
        const ListingDraftUseCase write = *fresh.services->make<ListingDraftUseCase>();
        const std::optional<ListingDraft> draft = awaitTask(write(app, us, {}));
        // Holds for the review rows too: a review that cannot be read costs the run its review,
        // not its draft.
        ASSERT_TRUE(draft.has_value());
        ASSERT_EQ(draft->variants.size(), 3u);
        // Read back from the store, so the checks below speak of what was saved and not just of
        // what the run returned.
        const std::optional<ListingDraft> stored =
            awaitTask(fresh.services->resolve<DraftStore>().readSavedDraft(app.id, us));
        ASSERT_TRUE(stored.has_value());
        if (review) {
            for (const DraftVariant &v : stored->variants) {
                EXPECT_EQ(v.review, EDraftReview::failed) << v.id.toStdString();
                // The stored reason is the bare message. The description half expects the same
                // words behind "AiError failed: ", which failureOf puts in front.
                EXPECT_EQ(v.reviewTrouble.value_or(QString()), wrongShape);
                EXPECT_TRUE(v.fixes.empty());
                EXPECT_TRUE(v.remarks.isEmpty());
                // This is the subtitle offered by the one row that has a fix. It guards against
                // taking the readable part of an answer that is refused as a whole.
                EXPECT_NE(v.subtitle, QStringLiteral("Monthly Budget Tracker")) << "a fix of the misfit kept";
            }
            continue;
        }

        fresh.answerInWords("listing_description", row.words);
        const DraftDescriptionUseCase describe = *fresh.services->make<DraftDescriptionUseCase>();
        QString failure = QStringLiteral("no failure");
        try {
            // The writing time and the variant id come from the stored draft, and together they
            // name the variant that the description is for.
            awaitTask(describe(DescriptionRequest{app, us, stored->createdAt, stored->variants[0].id, {}, nullptr}));
        } catch (...) {
            failure = failureOf(std::current_exception());
        }
        EXPECT_EQ(failure, QStringLiteral("AiError failed: ") + wrongShape);
        // A description of the wrong shape is not asked for again, unlike one that is merely too
        // long or empty, which gets a second request.
        EXPECT_EQ(fresh.requestsOf("listing_description").size(), 1u) << "asked once, not again";
        EXPECT_EQ(awaitTask(fresh.services->resolve<DraftStore>().readSavedDraft(app.id, us)), stored)
            << "nothing stored";
    }
}

TEST_F(ListingDraftRunTest, FailedReviewStillStores)
{
    const TrackedApp app = world.addApp({us});
    world.answer("draft_scout", {scoutAnswer()});
    world.answer("listing_variants", {variantsAnswer({reachVariant, topVariant, brandVariant})});
    // The refusal meets the review alone; the scout and the writing have succeeded by then, and
    // their work must not be lost.
    world.refuse("listing_review", 500);
    const std::optional<ListingDraft> draft = runDraft(app, us);
    ASSERT_TRUE(draft.has_value());
    ASSERT_EQ(draft->variants.size(), 3u);
    for (const DraftVariant &v : draft->variants) {
        EXPECT_EQ(v.review, EDraftReview::failed);
        // The reason must be there for every variant, as one failed request leaves all three
        // without a review.
        EXPECT_FALSE(v.reviewTrouble.value_or(QString()).isEmpty());
    }
}

// A second run replaces the variants that the AI wrote and nobody touched, and keeps the rest.
// From reach, top, brand with top edited and one own variant added, it makes three new ones
// followed by the edited top and the own one, five in all.
TEST_F(ListingDraftRunTest, SecondRunKeepsOwnAndEditedVariants)
{
    const TrackedApp app = world.addApp({us});
    world.answer("draft_scout", {scoutAnswer()});
    world.answer("listing_variants", {variantsAnswer({reachVariant, topVariant, brandVariant})});
    world.answer("listing_review", {reviewAnswer()});
    DraftStore &store = world.services->resolve<DraftStore>();
    const ListingDraft first = *runDraft(app, us);
    DraftVariant edited = first.variants[1];
    edited.subtitle = QStringLiteral("Monthly Budget Money Tracker");
    // Each change is handed the draft that the one before returned, so it builds on the state last
    // stored and not on the first writing.
    ListingDraft changed = awaitTask(saveEditedVariant(store, first, edited));
    DraftVariant own = variantOf("own-1", EDraftGoal::own, "Budget Buddy", "My own words", "budget");
    changed = awaitTask(appendVariant(store, changed, own));
    changed = awaitTask(chooseVariant(store, changed, QStringLiteral("own-1")));

    const ListingDraft second = *runDraft(app, us);
    ASSERT_EQ(second.variants.size(), 5u);
    EXPECT_EQ(goalsOf(second.variants),
              (std::vector<EDraftGoal>{EDraftGoal::reach, EDraftGoal::top, EDraftGoal::brand, EDraftGoal::top,
                                       EDraftGoal::own}));
    EXPECT_EQ(second.variants[3].id, edited.id);
    EXPECT_TRUE(second.variants[3].edited);
    // The choice survives because the chosen variant is among those kept.
    EXPECT_EQ(second.chosen, QStringLiteral("own-1"));
    // New variants get new ids, so an old id cannot come to mean another text.
    EXPECT_NE(second.variants[0].id, first.variants[0].id);
}

TEST_F(ListingDraftRunTest, MeasuringStoppedOrRefused)
{
    const TrackedApp app = world.addApp({us});
    world.answer("draft_scout", {scoutAnswer()});
    world.answer("listing_variants", {variantsAnswer({reachVariant, topVariant, brandVariant})});
    world.answer("listing_review", {reviewAnswer()});
    DraftStore &store = world.services->resolve<DraftStore>();
    const ListingDraft earlier = earlierDraft(app.id, us);
    awaitTask(store.saveDraft(earlier));
    // The raw bytes are compared later, which would also show a row rewritten with equal content
    // in another form.
    const QByteArray before = world.storedPayload(app, us);

    // A stop while measuring: nothing stored, the earlier row as it was.
    auto stop = std::make_shared<CancelToken>();
    ListingDraftOptions stopped;
    stopped.stop = stop;
    // Cancels from inside the progress call, after the first phrase is measured and while others
    // wait. The token is captured by value, so it lives as long as the callback does.
    stopped.progress = [stop](EDraftStep step, int done, int) {
        if (step == EDraftStep::measuring && done == 1)
            stop->cancel();
    };
    // A stop is no failure: the run gives an empty result and throws nothing.
    EXPECT_EQ(runDraft(app, us, stopped), std::nullopt);
    EXPECT_EQ(world.asked(), QStringList{"draft_scout"});
    EXPECT_EQ(world.storedPayload(app, us), before);

    // A rate limit after three of the ten: the seven others unmeasured with its text.
    ListingDraftOptions limited;
    // A plain pointer into the fixture's world, which outlives the awaited run.
    FakeStore *fake = &world.store;
    limited.progress = [fake](EDraftStep step, int done, int) {
        // The stopped run measured the first phrase today already, so nine are searched: after
        // two of them the store refuses the rest.
        if (step == EDraftStep::measuring && done == 2)
            fake->plan(QJsonObject{{"status", 429}, {"retryAfter", 600}, {"count", 50}});
    };
    // The refusal ends the measuring but not the run: the variants are written from what was
    // measured until then.
    const std::optional<ListingDraft> draft = runDraft(app, us, limited);
    ASSERT_TRUE(draft.has_value());
    // Of ten phrases one was measured by the stopped run and two by this one, which leaves seven.
    // The sum checked below makes sure that no phrase is lost between the two lists.
    EXPECT_EQ(draft->unmeasured.size(), 7);
    EXPECT_FALSE(draft->unmeasuredWhy.value_or(QString()).isEmpty());
    EXPECT_EQ(draft->evidence.size() + size_t(draft->unmeasured.size()), 10u);
}

// The first two runs have no AI answers prepared, since both must fail on the market or the app
// before anything is asked.
TEST_F(ListingDraftRunTest, StateAndMarketFailures)
{
    const TrackedApp app = world.addApp({us});
    EXPECT_EQ(failedRun(app, QStringLiteral("zz")), "Unsupported market: zz");
    // Keeps everything but the id, so the id missing from the list is the sole reason to fail.
    TrackedApp gone = app;
    gone.id = QStringLiteral("gone");
    EXPECT_EQ(failedRun(gone, us), "state: This app is no longer in the list.");
    // The scout answers but offers no phrase, so there is nothing to measure. The run has to end
    // before the writing, for which no answer is prepared here.
    world.answer("draft_scout", {Json{{"phrases", Json::array()}}});
    EXPECT_EQ(failedRun(app, us),
              "AiError failed: Nothing to argue the variants from: no phrase of this country is "
              "measured. Scan its keywords first.");
}

TEST_F(ListingDraftRunTest, AnUnreadableRowOrAReadOnlyHomeLosesNothing)
{
    const TrackedApp app = world.addApp({us});
    world.answer("draft_scout", {scoutAnswer()});
    world.answer("listing_variants", {variantsAnswer({reachVariant, topVariant, brandVariant})});
    world.answer("listing_review", {reviewAnswer()});
    DraftStore &store = world.services->resolve<DraftStore>();
    awaitTask(store.saveDraft(earlierDraft(app.id, us)));
    LocalDatabase &database = world.services->resolve<LocalDatabase>();

    // A stored draft that does not read: the run fails with the reader's error.
    database
        .run([](SqliteSession &s) {
            // The text lacks its closing brace and so is no JSON. The update needs no condition,
            // as the table holds the one draft saved above.
            s.execute(QStringLiteral("UPDATE d_b_proposal_items SET payload = '{\"appId\": 7'"));
        })
        .waitForFinished();
    const QByteArray broken = world.storedPayload(app, us);
    // The words are left open here; the next test compares them with the reader's own.
    EXPECT_NE(failedRun(app, us), "no failure");
    EXPECT_EQ(world.storedPayload(app, us), broken);

    // A home that takes no writes: the run fails, the row stays.
    awaitTask(store.saveDraft(earlierDraft(app.id, us)));
    const QByteArray before = world.storedPayload(app, us);
    // Comes after the save and the reading of the bytes, because the save itself needs a database
    // that takes writes.
    database.run([](SqliteSession &s) { s.execute(QStringLiteral("PRAGMA query_only = ON")); }).waitForFinished();
    EXPECT_NE(failedRun(app, us), "no failure");
    // Lifts the ban before the world is torn down, so that the services close over a connection
    // that takes writes again.
    database.run([](SqliteSession &s) { s.execute(QStringLiteral("PRAGMA query_only = OFF")); }).waitForFinished();
    EXPECT_EQ(world.storedPayload(app, us), before);
}

// Each row: a stored draft broken by the sqlite3 program. The run fails with what the
// store's reader says of that row before it asks the AI anything, and the row stays.
TEST_F(ListingDraftRunTest, AStoredDraftThatDoesNotReadFailsBeforeAnyRequest)
{
    struct Row
    {
        const char *name;
        const char *sql; // run on the stored draft's row
    };
    // From coarse to fine: text that does not parse, JSON that is no object, then two rows where
    // SQLite's JSON functions change a single field and leave the rest of the saved draft as it
    // was.
    const Row rows[] = {
        {"no JSON text", "UPDATE d_b_proposal_items SET payload = '{\"baseName\": 7'"},
        {"an array, not an object", "UPDATE d_b_proposal_items SET payload = '[1, 2]'"},
        {"a field of another type", "UPDATE d_b_proposal_items SET payload = json_set(payload, '$.baseName', 7)"},
        {"a field gone", "UPDATE d_b_proposal_items SET payload = json_remove(payload, '$.variants')"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        DraftRunWorld fresh(DraftRunWorld::Start{true, storeAnswers()});
        const TrackedApp app = fresh.addApp({us});
        fresh.answer("draft_scout", {scoutAnswer()});
        fresh.answer("listing_variants", {variantsAnswer({reachVariant, topVariant, brandVariant})});
        fresh.answer("listing_review", {reviewAnswer()});
        DraftStore &store = fresh.services->resolve<DraftStore>();
        awaitTask(store.saveDraft(earlierDraft(app.id, us)));
        const QString file = fresh.services->resolve<LocalDatabase>().filePath();
        // Changes the file from outside the app's own connection, so the store has had no part in
        // the change and must find it by reading the row.
        sqliteShell(file, QString::fromLatin1(row.sql));
        const QByteArray broken = fresh.storedPayload(app, us);
        // Without this, an empty payload here would equal an empty one at the end, and the last
        // check would pass with no row at all.
        ASSERT_FALSE(broken.isEmpty());

        // Fetches the row without decoding it. It is looked up by listing key and not by market
        // code, because markets of one language share a draft.
        const std::optional<DBProposalItem> stored = awaitTask(store.findDraftRow(app.id, listingKeyOfMarket(us)));
        ASSERT_TRUE(stored.has_value());
        QString readerSays;
        try {
            draftFromRow(*stored);
        } catch (...) {
            readerSays = failureOf(std::current_exception());
        }
        // Makes sure that the row is in fact unreadable. The expected text is taken from the
        // reader, so the test holds when that wording changes.
        ASSERT_FALSE(readerSays.isEmpty());

        const ListingDraftUseCase run = *fresh.services->make<ListingDraftUseCase>();
        QString failure = QStringLiteral("no failure");
        try {
            awaitTask(run(app, us, {}));
        } catch (...) {
            failure = failureOf(std::current_exception());
        }
        EXPECT_EQ(failure.toStdString(), readerSays.toStdString());
        // Joined into one text so that a failing check prints the names of the requests. Not even
        // the scout may be asked, as the answers would be spent on a run that cannot be saved.
        EXPECT_EQ(fresh.asked().join(QLatin1Char(' ')).toStdString(), "");
        EXPECT_EQ(fresh.storedPayload(app, us), broken);
    }
}

TEST(DraftRunsWithoutAi, NoSmartConnectionFailsOff)
{
    DraftRunWorld world(DraftRunWorld::Start{false, storeAnswers()});
    const TrackedApp app = world.addApp({us});
    const ListingDraftUseCase run = *world.services->make<ListingDraftUseCase>();
    // Left empty, which has no "AiError off: " in front, so a run that succeeds fails the check as
    // well.
    QString failure;
    try {
        awaitTask(run(app, us, {}));
    } catch (...) {
        failure = failureOf(std::current_exception());
    }
    EXPECT_TRUE(failure.startsWith("AiError off: ")) << failure.toStdString();
    EXPECT_TRUE(world.ai.requests().isEmpty());
}

// The name has 28 characters and the subtitle exactly 30, the longest allowed, so it is accepted
// without a repair.
const Json freeVariant = variant("free", "Budget Buddy - Money Tracker", "Budget Planner, Monthly Budget");

// Tests the run that adds one variant to a stored draft. A test calls writeFirstDraft first: it
// fills the app member that runMore uses, and it gives the draft whose writing time runMore passes
// on.
class MoreVariantRunTest : public ListingDraftRunTest
{
protected:
    ListingDraft writeFirstDraft()
    {
        app = world.addApp({us});
        world.answer("draft_scout", {scoutAnswer()});
        world.answer("listing_variants", {variantsAnswer({reachVariant, topVariant, brandVariant})});
        world.answer("listing_review", {reviewAnswer()});
        ListingDraft first = *runDraft(app, us);
        // Chooses the third variant, so the draft carries a choice that a later run could lose.
        return awaitTask(chooseVariant(world.services->resolve<DraftStore>(), first, first.variants[2].id));
    }

    // Returns an empty text on success and the failure's text otherwise. The stored draft is
    // filled in on success alone, so after a failure it keeps what it held.
    QString runMore(const ListingDraft &seen, ListingDraft *stored = nullptr,
                    std::vector<Json> writings = {variantsAnswer({freeVariant})})
    {
        // Set anew for each run; otherwise the answer left from the first draft, with reach, top
        // and brand, would meet a request for another goal.
        world.answer("listing_variants", std::move(writings));
        world.answer("listing_review", {reviewAnswer()});
        DraftRunServices services = world.services->make<ListingDraftUseCase>()->services;
        VariantDraftOptions options;
        // Ties the run to the writing the caller has seen. If another writing has taken its place
        // by the time of saving, the run fails rather than add to it.
        options.createdAt = seen.createdAt;
        options.goal = EDraftGoal::free;
        try {
            ListingDraft result = awaitTask(runVariantDraft(services, app, us, options));
            if (stored)
                *stored = result;
        } catch (...) {
            return failureOf(std::current_exception());
        }
        return {};
    }

    TrackedApp app;
};

TEST_F(MoreVariantRunTest, AppendsAfterTheDraftsVariants)
{
    const ListingDraft first = writeFirstDraft();
    ListingDraft stored;
    EXPECT_EQ(runMore(first, &stored), QString());
    ASSERT_EQ(stored.variants.size(), 4u);
    EXPECT_EQ(stored.variants.back().goal, EDraftGoal::free);
    EXPECT_EQ(stored.chosen, first.chosen);
    // Adding a variant changes neither the choice nor the AI's pick, and the draft keeps its
    // writing time, so it still counts as the same writing.
    EXPECT_EQ(stored.aiPick, first.aiPick);
    EXPECT_EQ(stored.createdAt, first.createdAt);
    const std::vector<Json> writing = world.requestsOf("listing_variants");
    // The prompt has to show the variants already there, starting with the first, or the model
    // could not write one unlike them.
    EXPECT_TRUE(userTextOf(writing.back())
                    .contains("Variants written before — write one unlike them:\n- name=\"" + first.variants[0].name));
    EXPECT_EQ(askedGoals(writing.back()), QStringList{"free"});
}

// Answers that hold no variant of the goal asked, in the first writing and both repairs:
// the run says so by the goal's label, and the stored draft stays as it was.
TEST_F(MoreVariantRunTest, AnswersWithoutTheGoalAskedStoreNothing)
{
    const ListingDraft first = writeFirstDraft();
    const QByteArray before = world.storedPayload(app, us);
    // The first answer holds a variant that fits every limit but is of goal reach, which was not
    // asked; the second is empty; the third names another goal. None may be taken in place of the
    // free one.
    const std::vector<Json> noGoal{variantsAnswer({reachVariant}), variantsAnswer({}),
                                   variantsAnswer({variant("own", "Budget Buddy", "Money Tracker")})};
    EXPECT_EQ(runMore(first, nullptr, noGoal).toStdString(),
              "AiError failed: The AI’s answers held no variant of the goals asked: The AI’s own way.");
    EXPECT_EQ(world.requestsOf("listing_variants").size(), 4u); // the first draft's, then three
    EXPECT_EQ(world.storedPayload(app, us), before);
}

TEST_F(MoreVariantRunTest, ADraftWrittenAnewOrEditedMeanwhile)
{
    const ListingDraft first = writeFirstDraft();
    DraftStore &store = world.services->resolve<DraftStore>();
    const QByteArray before = world.storedPayload(app, us);
    // Another writing of the language lands while the review is asked.
    ListingDraft anew = first;
    // A minute later makes it another writing, although it shares its first variant with the old
    // one.
    anew.createdAt = first.createdAt.addSecs(60);
    anew.variants = {first.variants[0]};
    // Holds the save outside the hook, which can start it but cannot await it. The hook fires
    // during the review request, after the run has begun and before it stores.
    std::optional<QCoro::Task<void>> landing;
    world.whenAsked("listing_review", [&] { landing.emplace(store.saveDraft(anew)); });
    EXPECT_EQ(runMore(first), "state: The draft was written anew meanwhile: look at the new one.");
    // The newer draft stays whole, without the variant written for the older one.
    EXPECT_EQ(awaitTask(store.readSavedDraft(app.id, us)), anew);
    EXPECT_NE(world.storedPayload(app, us), before);

    // An edit of the same writing meanwhile: the new variant follows the edited one.
    DraftVariant edited = anew.variants[0];
    edited.subtitle = QStringLiteral("Money Tracker, Budget Planner");
    std::optional<QCoro::Task<ListingDraft>> editing;
    // The edit keeps the writing time, so the run is not refused. It has to add its variant to the
    // row as it stands at the end, not to the copy it began with, or the edit would be
    // overwritten.
    world.whenAsked("listing_review", [&] { editing.emplace(saveEditedVariant(store, anew, edited)); });
    ListingDraft stored;
    EXPECT_EQ(runMore(anew, &stored), QString());
    // The later writing had one variant, now edited, and the free one follows it.
    ASSERT_EQ(stored.variants.size(), 2u);
    EXPECT_TRUE(stored.variants[0].edited);
    EXPECT_EQ(stored.variants[0].subtitle, edited.subtitle);
    EXPECT_EQ(stored.variants[1].goal, EDraftGoal::free);
}

TEST_F(MoreVariantRunTest, DescriptionWrittenAgainWhenTooLong)
{
    const ListingDraft first = writeFirstDraft();
    // The plant sign takes two units in a QString but counts as one character: this text has size
    // 4002 and 4001 characters, one over the limit. The shorter one has 3990.
    const QString tooLong = QString(4000, QLatin1Char('a')) + QStringLiteral("🌱");
    const QString fits = QString(3989, QLatin1Char('b')) + QStringLiteral("🌱");
    world.answer("listing_description",
                 {Json{{"description", tooLong.toStdString()}}, Json{{"description", fits.toStdString()}}});
    const DraftDescriptionUseCase run = *world.services->make<DraftDescriptionUseCase>();
    const ListingDraft stored =
        awaitTask(run(DescriptionRequest{app, us, first.createdAt, first.variants[1].id, "calm", nullptr}));
    EXPECT_EQ(stored.variants[1].description, fits);
    // The description goes to the variant named in the request and to no other.
    EXPECT_FALSE(stored.variants[0].description.has_value());
    const std::vector<Json> asked = world.requestsOf("listing_description");
    ASSERT_EQ(asked.size(), 2u);
    // The faults are told in the second request only; the first has no answer to find fault with.
    EXPECT_FALSE(userTextOf(asked[0]).contains("faults"));
    EXPECT_TRUE(userTextOf(asked[1]).endsWith("The last answer had these faults. Write it again without them:\n"
                                              "- the description is 4001 characters, the limit is 4000"));

    // Spaces alone count as no description. The single prepared answer serves both requests, so
    // the run gives up after the second.
    world.answer("listing_description", {Json{{"description", "   "}}});
    try {
        awaitTask(run(DescriptionRequest{app, us, first.createdAt, first.variants[1].id, {}, nullptr}));
        ADD_FAILURE() << "two empty answers stored a description";
    } catch (...) {
        EXPECT_EQ(failureOf(std::current_exception()), "AiError failed: The AI wrote no description. Try again.");
    }
    // A failed run leaves the description of the earlier one in place.
    EXPECT_EQ(awaitTask(world.services->resolve<DraftStore>().readSavedDraft(app.id, us))->variants[1].description,
              fits);
}

// Runs drafts through the task queue instead of awaiting them directly, so its tests follow a task
// by id until it ends.
class DraftTaskTest : public ListingDraftRunTest
{
protected:
    void SetUp() override
    {
        world.answer("draft_scout", {scoutAnswer()});
        world.answer("listing_variants", {variantsAnswer({reachVariant, topVariant, brandVariant})});
        world.answer("listing_review", {reviewAnswer()});
    }

    // The record passed in is a snapshot from the time of queueing, so the queue is asked again on
    // each turn and once more for the final state. The task must still be known to the queue,
    // since the result is used without a check.
    TaskRecord finished(const TaskRecord &task)
    {
        TaskQueue &queue = world.services->resolve<TaskQueue>();
        EXPECT_TRUE(spinUntil([&] { return queue.findTaskById(task.id)->isFinished(); }, std::chrono::seconds(120)));
        return *queue.findTaskById(task.id);
    }

    StartDraftListingTaskUseCase start() { return *world.services->make<StartDraftListingTaskUseCase>(); }
};

TEST_F(DraftTaskTest, MarketsDoneAndFailed)
{
    struct Row
    {
        const char *name;
        QStringList markets;
        ETaskState state;
        int done;
        int failed;
        QString issue;
        QString error;
    };
    // Built from the same function that gives the market's name, so the check does not depend on
    // how an unknown code is displayed.
    const QString zz = countryDisplayName(QStringLiteral("zz")) + QStringLiteral(": Unsupported market: zz");
    // One market that succeeds is enough for done: us and gb count 2, and zz becomes the one
    // issue. With no success the task is failed, its error is the first market's text, and both
    // counts stay 0.
    const std::vector<Row> rows{
        {"the second of three fails", {"us", "zz", "gb"}, ETaskState::done, 2, 1, zz, {}},
        {"all fail: the first one's text", {"zz", "yy"}, ETaskState::failed, 0, 0, {}, zz},
    };
    const TrackedApp app = world.addApp({us, QStringLiteral("gb")});
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const std::optional<TaskRecord> queued = start()(app, row.markets, std::nullopt, std::nullopt, {});
        ASSERT_TRUE(queued.has_value());
        // Queueing takes the unknown market as it is; it is refused when its turn comes in the
        // task.
        EXPECT_EQ(queued->markets, row.markets);
        EXPECT_EQ(queued->kind, ETaskKind::draftListing);
        const TaskRecord task = finished(*queued);
        EXPECT_EQ(task.state, row.state);
        EXPECT_EQ(task.count, row.done);
        EXPECT_EQ(task.issues, row.failed);
        EXPECT_EQ(task.issue.value_or(QString()), row.issue);
        EXPECT_EQ(task.error.value_or(QString()), row.error);
    }
    DraftStore &store = world.services->resolve<DraftStore>();
    // The market after the failed one was still drafted, so one failure does not end the task.
    EXPECT_TRUE(awaitTask(store.readSavedDraft(app.id, QStringLiteral("gb"))).has_value());
}

TEST_F(DraftTaskTest, QueueingLeavesBusyLanguagesOut)
{
    const TrackedApp app = world.addApp({us, QStringLiteral("gb"), QStringLiteral("ca")});
    TaskQueue &queue = world.services->resolve<TaskQueue>();
    struct Row
    {
        const char *name;
        QStringList markets;
        std::optional<QStringList> queued; // none: nothing queued
    };
    // The rows build on each other and their order matters: the first makes the language of us
    // busy, the third that of gb, and the last then finds both taken. A market left out is dropped
    // without an error, and with none left there is no task.
    const std::vector<Row> rows{
        {"the first ask", {"us"}, QStringList{"us"}},
        {"the same again: its language is busy", {"us"}, std::nullopt},
        {"us and gb while us runs: gb alone", {"us", "gb"}, QStringList{"gb"}},
        {"every language busy", {"gb", "us"}, std::nullopt},
    };
    std::vector<TaskRecord> tasks;
    for (const Row &row : rows) {
        const std::optional<TaskRecord> task = start()(app, row.markets, std::nullopt, std::nullopt, {});
        EXPECT_EQ(task.has_value(), row.queued.has_value()) << row.name;
        if (task) {
            EXPECT_EQ(task->markets, *row.queued) << row.name;
            tasks.push_back(*task);
        }
    }
    // A task asked to stop no longer holds its language.
    queue.stopTask(tasks.front().id);
    const std::optional<TaskRecord> again = start()(app, {us}, std::nullopt, std::nullopt, {});
    ASSERT_TRUE(again.has_value());
    // A new id shows that a new task was queued, not the stopped one handed out again.
    EXPECT_NE(again->id, tasks.front().id);
    for (const TaskRecord &task : queue.currentTaskList())
        queue.stopTask(task.id);
    // Waits for the tasks to end, because their work uses the world that goes away with the test.
    EXPECT_TRUE(spinUntil([&] { return queue.runningCount() == 0; }));
}

TEST_F(DraftTaskTest, AFullQueueRefuses)
{
    const TrackedApp app = world.addApp({us});
    TaskQueue &queue = world.services->resolve<TaskQueue>();
    // Ends only when it is told to stop, so the queue stays full for as long as the test needs it.
    const TaskWork waitForStop = [](TaskHandle handle) -> QCoro::Task<TaskOutcome> {
        co_await handle.stopped();
        co_return TaskOutcome{};
    };
    for (int i = 0; i < TaskQueue::limit; ++i) {
        TaskParams params;
        // Each filler has a market and a kind that no draft uses. The language of us therefore
        // stays free, and the refusal can come from the full queue alone; a busy language would
        // give an empty result and no exception.
        params.markets = {QStringLiteral("m%1").arg(i)};
        queue.enqueueTask(ETaskKind::charts, app, waitForStop, params);
    }
    const int before = queue.currentTaskList().size();
    EXPECT_THROW(start()(app, {us}, std::nullopt, std::nullopt, {}), TaskQueueFullError);
    // The task for one more variant is refused in the same way. Its draft was not stored, which
    // does not matter, as the work never starts.
    EXPECT_THROW(world.services->make<StartDraftVariantTaskUseCase>()->operator()(app, earlierDraft(app.id, us),
                                                                                  EDraftGoal::free, {}),
                 TaskQueueFullError);
    // A refused task must not stay in the list.
    EXPECT_EQ(queue.currentTaskList().size(), before);
    // The fillers wait for this; without it the count would never reach 0.
    queue.stopAllTasks();
    EXPECT_TRUE(spinUntil([&] { return queue.runningCount() == 0; }));
}

} // namespace
} // namespace quorvel::test
