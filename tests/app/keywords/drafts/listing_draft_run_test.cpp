// The listing draft run, the one-more-variant run and the description run against the
// AI stand-in and the fake store, in a fresh home with real SQLite files.
#include "app/core/tasks/task_queue.h"
#include "app/keywords/drafts/draft_changes.h"
#include "app/keywords/drafts/draft_state_error.h"
#include "app/keywords/drafts/draft_store.h"
#include "tests/app/keywords/drafts/draft_run_world.h"
#include "tests/support/await_task.h"

#include "app/ai/clients/ai_error.h"

#include <gtest/gtest.h>

namespace quorvel::test {
namespace {

using Json = nlohmann::ordered_json;

const QString us = QStringLiteral("us");

// The phrases the scout offers, each with the apps the store shows for it.
const std::vector<std::pair<const char *, std::vector<const char *>>> &storePhrases()
{
    static const std::vector<std::pair<const char *, std::vector<const char *>>> phrases{
        {"budget planner", {"1007", "1006", "1009"}}, {"money tracker", {"1009", "1006", "1010"}},
        {"monthly budget", {"1010", "1006"}},         {"expense report", {"1008", "1006"}},
        {"spending journal", {"1006", "1007"}},       {"savings goal", {"1009", "1006"}},
        {"bill reminder", {"1008", "1007"}},          {"debt payoff", {"1009", "1008"}},
        {"income log", {"1010", "1006"}},             {"receipt scanner", {"1008", "1010"}},
    };
    return phrases;
}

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

Json scoutAnswer()
{
    Json phrases = Json::array();
    for (const auto &[phrase, apps] : storePhrases())
        phrases.push_back(phrase);
    return Json{{"phrases", phrases}, {"ownBrand", {"buddy"}}, {"otherNames", Json::array()}};
}

const char *fullField = "expense,report,spending,journal,savings,goal,bill,reminder,debt,payoff,income,log,receipt,scanner";

Json variant(const char *goal, const char *name, const char *subtitle, const char *keywords = fullField)
{
    return Json{{"goal", goal},
                {"rationale", std::string("for ") + goal},
                {"name", name},
                {"subtitle", subtitle},
                {"keywords", keywords}};
}

const Json reachVariant = variant("reach", "Budget Planner: Budget Buddy", "Money Tracker, Monthly Budget");
const Json topVariant = variant("top", "Budget Planner - Budget Buddy", "Monthly Budget, Money Tracker");
const Json brandVariant = variant("brand", "Budget Buddy", "Budget Planner, Money Tracker",
                                  "monthly,expense,report,spending,journal,savings,goal,bill,reminder,debt,payoff,"
                                  "income,log");

Json variantsAnswer(std::vector<Json> variants)
{
    return Json{{"variants", variants}};
}

Json reviewAnswer()
{
    return Json{{"variants", {{{"id", "v1"}, {"fixes", Json::array()}, {"remarks", {"reads well"}}}}}};
}

std::vector<EDraftGoal> goalsOf(const std::vector<DraftVariant> &variants)
{
    std::vector<EDraftGoal> goals;
    for (const DraftVariant &v : variants)
        goals.push_back(v.goal);
    return goals;
}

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

class ListingDraftRunTest : public ::testing::Test
{
protected:
    ListingDraftRunTest() : world(DraftRunWorld::Start{true, storeAnswers()}) {}

    std::optional<ListingDraft> runDraft(const TrackedApp &app, const QString &market, ListingDraftOptions options = {})
    {
        const ListingDraftUseCase run = *world.services->make<ListingDraftUseCase>();
        return awaitTask(run(app, market, std::move(options)));
    }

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
    world.answer("listing_variants", {variantsAnswer({topVariant, reachVariant, brandVariant})});
    world.answer("listing_review", {reviewAnswer()});
    std::vector<EDraftStep> steps;
    ListingDraftOptions options;
    options.progress = [&](EDraftStep step, int, int) {
        if (steps.empty() || steps.back() != step)
            steps.push_back(step);
    };
    const std::optional<ListingDraft> draft = runDraft(app, us, options);
    ASSERT_TRUE(draft.has_value());
    EXPECT_EQ(world.asked(), QStringList({"draft_scout", "listing_variants", "listing_review"}));
    EXPECT_EQ(steps, (std::vector<EDraftStep>{EDraftStep::reading, EDraftStep::choosing, EDraftStep::measuring,
                                              EDraftStep::writing, EDraftStep::checking}));
    EXPECT_EQ(goalsOf(draft->variants), (std::vector<EDraftGoal>{EDraftGoal::reach, EDraftGoal::top, EDraftGoal::brand}));
    EXPECT_EQ(draft->evidence.size(), 10u);
    EXPECT_TRUE(draft->unmeasured.isEmpty());
    EXPECT_EQ(draft->baseName, "Budget Buddy");
    EXPECT_EQ(draft->variants[0].review, EDraftReview::done);
    EXPECT_EQ(draft->variants[0].remarks, QStringList{"reads well"});
    EXPECT_EQ(draft->createdAt.time().msec(), 0);
    // The row holds what the run gave, and a change right after the save passes its check.
    EXPECT_EQ(awaitTask(world.services->resolve<DraftStore>().readSavedDraft(app.id, us)), draft);
    const ListingDraft chosen =
        awaitTask(chooseVariant(world.services->resolve<DraftStore>(), *draft, draft->variants[1].id));
    EXPECT_EQ(chosen.chosen, draft->variants[1].id);
}

} // namespace
} // namespace quorvel::test
