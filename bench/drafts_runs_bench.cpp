// Listing draft runs: the writing and review requests of 70 phrases and three goals built
// and an answer of 20 variants read, noted and scored, beside nlohmann dumping the same
// lines and parsing the same answer; and a whole listing draft run against the AI
// stand-in answering at once and the fake store, beside the same three requests and the
// measuring sent in a plain loop of askAiJson and probePhrases. The reference matches the plan's
// phrases against the variants with plain word sets; before timing, both sides' matches are
// counted once and must agree.
// Goals: the requests and answers within 3x of the reference, the run within 1.3x.
#include "app/ai/clients/ai_gateway.h"
#include "app/core/db/local_database.h"
#include "app/core/db/sqlite_session.h"
#include "app/keywords/drafts/draft_records.h"
#include "app/keywords/drafts/draft_run_rows.h"
#include "app/keywords/drafts/variant_notes.h"
#include "app/keywords/drafts/variant_writing.h"
#include "app/keywords/drafts/variants_answer.h"
#include "app/keywords/matching/phrase_matching.h"
#include "app/keywords/scans/scan_engine.h"
#include "app/sources/markets/market_tables.h"
#include "tests/app/keywords/drafts/draft_run_world.h"
#include "tests/support/await_task.h"

#include "bench/bench_reporter.h"

#include <QApplication>
#include <QRegularExpression>
#include <QSet>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>

using namespace quorvel;
using Json = nlohmann::ordered_json;

namespace {

// The first pair's title in main spells out 70 and 20 as plain text, so a change to either
// constant has to be made there too. The whole-run benchmarks do not use them and bring ten
// phrases of their own.
constexpr int phraseCount = 70;
constexpr int answeredVariants = 20;
// Both the plan's phrases and the answer's names and subtitles draw on these sixteen words, which
// is what gives the matching something to find. Indexes wrap around at 16.
const QStringList words = {"habit",   "tracker", "daily", "planner",  "goals", "streak", "routine", "mood",
                           "journal", "focus",   "timer", "reminder", "water", "sleep",  "fitness", "garden"};

// The limits sit inside the plan's spread rather than beyond it: difficulties run from 20 to 79,
// with phrases 40 to 59 at 60 or above, and ranks run from 1 to 14, four of them past 10.
VerdictRules benchRules()
{
    VerdictRules rules;
    rules.topRank = 10;
    rules.hardDifficulty = 60;
    rules.calibration.nearDifficulty = 20;
    rules.calibration.reachNear = 1.0;
    rules.calibration.reachFar = 0.25;
    return rules;
}

// Builds the context by hand, without a database or a store. The listing carries the same app id
// and market as the context, so the three must be changed together.
DraftRunContext benchContext()
{
    DraftRunContext context;
    context.app.id = QStringLiteral("app-1");
    context.app.store = EStore::appStore;
    context.app.name = QStringLiteral("Habit Garden");
    context.app.developer = QStringLiteral("Green Leaf");
    context.app.about = QStringLiteral("Grow habits as plants.");
    context.market = marketOrFail(QStringLiteral("us"));
    StoreListing listing;
    listing.appId = context.app.id;
    listing.marketCode = QStringLiteral("us");
    listing.name = QStringLiteral("Habit Garden: Daily Tracker");
    listing.subtitle = QStringLiteral("Build routines that stick");
    listing.keywords = QStringLiteral("streak,goals,mood,journal");
    context.listing = listing;
    for (int i = 0; i < phraseCount; ++i) {
        PhrasePlanRow phrase;
        // The two words of a phrase always differ: they would be equal only if 6i + 3 were
        // divisible by 16, and that sum is odd. Phrase 0 is "habit planner", phrase 1 "tracker
        // timer".
        phrase.phrase = words[i % words.size()] + QLatin1Char(' ') + words[(i * 7 + 3) % words.size()];
        // From index 16 on the word pairs repeat, and the number keeps the phrases distinct:
        // phrase 16 has the words of phrase 0 and becomes "habit planner 16".
        if (i >= words.size())
            phrase.phrase += QLatin1Char(' ') + QString::number(i);
        // Volumes fall from 90 to 21. They must stay at 1 or more, because oursMatches skips
        // phrases below that while referenceMatches looks at no volume; a plan of more than 90
        // phrases would reach 0.
        phrase.volume = 90 - i;
        // Difficulty climbs from 20 to 79 and starts again at 20 with phrase 60.
        phrase.difficulty = 20 + i % 60;
        // Each fifth phrase has a rank, from 1 for phrase 0 to 14 for phrase 65; the others have
        // none.
        phrase.rank = i % 5 == 0 ? std::optional<int>(i / 5 + 1) : std::nullopt;
        phrase.stance = EStance::target;
        context.plan.push_back(phrase);
    }
    context.brandWords = DraftBrandWords{{"garden"}, {"streaks"}, {}};
    context.rules = benchRules();
    context.renameMargin = 0.1;
    return context;
}

std::string benchAnswer()
{
    // The answer cycles through four goals, five variants each, while the benchmarks pass only
    // reach, top and brand to the prompt and the reader.
    const char *goals[] = {"reach", "top", "brand", "free"};
    Json variants = Json::array();
    // The index as last keyword lets a numbered phrase be held as well. Variant 16 has "habit" in
    // its name, "planner" in its subtitle and 16 among its keywords, which together are all the
    // words of phrase 16.
    for (int i = 0; i < answeredVariants; ++i)
        variants.push_back({{"goal", goals[i % 4]},
                            {"rationale", "why " + std::to_string(i)},
                            {"name", "Habit Garden: " + words[i % words.size()].toStdString()},
                            {"subtitle", "Daily " + words[(i + 3) % words.size()].toStdString() + " planner"},
                            {"keywords", "streak,mood,journal,focus,timer,water,sleep," + std::to_string(i)}});
    return Json{{"variants", variants}}.dump();
}

// The inputs both request benchmarks share. The context and the answer are filled by their
// initializers before the constructor body reads them; assessments runs parallel to written, so
// index i means the same variant in both.
struct RequestsFixture
{
    DraftRunContext context = benchContext();
    std::string answer = benchAnswer();
    std::vector<DraftVariant> written;
    std::vector<VariantAssessment> assessments;
    ListingDraft draft;

    RequestsFixture()
    {
        const Json parsed = Json::parse(answer);
        int i = 0;
        for (const Json &element : parsed.at("variants")) {
            AnsweredVariant answered;
            answered.name = answerText(element, "name");
            answered.subtitle = answerText(element, "subtitle");
            answered.keywords = answerText(element, "keywords");
            // Ids are the positions "0", "1" and so on, unique within the draft, and the
            // evaluation's results are looked up by them below. Each variant is stored under the
            // reach goal, whatever goal its answer names.
            written.push_back(variantFromAnswer(EStore::appStore, QString::number(i++), EDraftGoal::reach, answered));
        }
        draft = draftOfVariants(context, written);
        const DraftEvaluation evaluation = evaluateRunDraft(context, draft);
        for (const DraftVariant &v : written)
            assessments.push_back(evaluation.variants.at(v.id));
    }
};

// Built on the first call and then shared. main makes that call while counting matches, so the
// building falls into no benchmark's time.
RequestsFixture &requestsFixture()
{
    static RequestsFixture fixture;
    return fixture;
}

// The matching ours does to score, counted: the plan's phrases each variant's listing text holds
// every word of, through the phrase matcher.
int oursMatches(const RequestsFixture &f)
{
    // The cache is shared by all variants of this one count. Each pair of variant and phrase adds
    // 0 or 1, and a phrase without a volume counts as volume 0 and is skipped before the matcher
    // is called.
    PhraseMatchCache cache;
    int held = 0;
    for (const DraftVariant &variant : f.written) {
        const QString text = listingSearchText(listingForCoverage(variant, f.draft.appId, f.draft.marketCode));
        for (const PhrasePlanRow &phrase : f.draft.evidence)
            held += phrase.volume.value_or(0) >= 1 && textHasAllWords(text, phrase.phrase, cache);
    }
    return held;
}

// The reference's matching: which of the plan's phrases each variant's fields hold, every word
// of a phrase among the fields' words, with plain sets of lowercased words.
int referenceMatches(const std::vector<DraftVariant> &variants, const std::vector<PhrasePlanRow> &plan)
{
    // Static, so the pattern is compiled once, in main's count, and not in each timed pass. Digits
    // belong to \w, so the index among the keywords stays a word of its own.
    static const QRegularExpression notWord(QStringLiteral("[^\\w]+"));
    int held = 0;
    for (const DraftVariant &variant : variants) {
        const QString fields =
            (variant.name + QLatin1Char(' ') + variant.subtitle + QLatin1Char(' ') + variant.keywords).toLower();
        const QStringList split = fields.split(notWord, Qt::SkipEmptyParts);
        // Words are compared whole, with no stemming. Variant 0 yields habit, garden, daily,
        // planner, streak and so on, and therefore holds phrase 0, "habit planner".
        const QSet<QString> fieldWords(split.begin(), split.end());
        for (const PhrasePlanRow &phrase : plan) {
            const QStringList phraseWords = phrase.phrase.toLower().split(QLatin1Char(' '), Qt::SkipEmptyParts);
            // all_of is true for an empty range, so a phrase without words would count as held by
            // each variant; the plan's phrases have at least two.
            held += std::all_of(phraseWords.begin(), phraseWords.end(),
                                [&](const QString &word) { return fieldWords.contains(word); });
        }
    }
    return held;
}

void BM_Requests_Ours(benchmark::State &state)
{
    RequestsFixture &f = requestsFixture();
    const DraftWriter writer{{}, f.context, QStringLiteral("calm"), nullptr};
    const std::vector<EDraftGoal> goals{EDraftGoal::reach, EDraftGoal::top, EDraftGoal::brand};
    // Evaluated once before the loop, since the review prompt needs it as input; its cost is not
    // part of the figure.
    const DraftEvaluation evaluation = evaluateRunDraft(f.context, f.draft);
    for (auto _ : state) {
        benchmark::DoNotOptimize(buildVariantsPrompt(variantsPromptInput(writer, goals, {}, true, {})));
        benchmark::DoNotOptimize(buildReviewPrompt(reviewPromptInput(writer, f.written, f.draft, evaluation)));
        const Json answer = Json::parse(f.answer);
        // What is read here is only kept from being optimized away. The scoring below takes the
        // fixture's variants, so it does the same work whatever the reader returns.
        benchmark::DoNotOptimize(readVariantsAnswer(answer, goals));
        // A cache declared outside the loop could carry matches from one iteration into the next,
        // while the reference matches afresh each time.
        PhraseMatchCache cache; // one pass over the answer
        for (size_t i = 0; i < f.written.size(); ++i)
            benchmark::DoNotOptimize(scoreVariant(f.written[i], f.assessments[i], f.draft, f.context.rules, cache));
    }
}

void BM_Requests_Reference(benchmark::State &state)
{
    RequestsFixture &f = requestsFixture();
    const DraftWriter writer{{}, f.context, QStringLiteral("calm"), nullptr};
    const std::vector<EDraftGoal> goals{EDraftGoal::reach, EDraftGoal::top, EDraftGoal::brand};
    const DraftEvaluation evaluation = evaluateRunDraft(f.context, f.draft);
    const AiJsonRequest variants = buildVariantsPrompt(variantsPromptInput(writer, goals, {}, true, {}));
    const AiJsonRequest review = buildReviewPrompt(reviewPromptInput(writer, f.written, f.draft, evaluation));
    // Both prompts are built and converted to UTF-8 lines before timing, so the loop measures the
    // dumping alone. The schemas are not part of these lines and are dumped separately.
    Json lines = Json::array();
    for (const AiJsonRequest *request : {&variants, &review})
        for (const QString &line : (request->systemText + QLatin1Char('\n') + request->userText).split('\n'))
            lines.push_back(line.toStdString());
    for (auto _ : state) {
        benchmark::DoNotOptimize(lines.dump());
        benchmark::DoNotOptimize(variants.schema.dump());
        benchmark::DoNotOptimize(review.schema.dump());
        benchmark::DoNotOptimize(Json::parse(f.answer));
        // The matching ours does to score (main checks once that both find the same matches).
        benchmark::DoNotOptimize(referenceMatches(f.written, f.context.plan));
    }
}

// One world for both run benchmarks: a home, the fake store, the stand-in and the services.
struct RunFixture
{
    std::unique_ptr<test::DraftRunWorld> world;
    TrackedApp app;
    std::vector<AiJsonRequest> requests; // as the first run sent them
    QStringList measured;

    RunFixture()
    {
        Json phrases = Json::object();
        Json scoutPhrases = Json::array();
        // The same ten phrases go to three places: the store's search results, the scout's answer
        // and the list the reference probes. Keeping them in one loop keeps the measuring of both
        // sides on the same phrases.
        for (const char *phrase :
             {"budget planner", "money tracker", "monthly budget", "expense report", "spending journal", "savings goal",
              "bill reminder", "debt payoff", "income log", "receipt scanner"}) {
            phrases[phrase] = Json::array({"1007", "1006", "1009"});
            scoutPhrases.push_back(phrase);
            measured << QString::fromLatin1(phrase);
        }
        const Json apps{{"1007", {{"name", "Budget Planner Pro"}, {"ratings", 40000}}},
                        {"1009", {{"name", "Money Tracker Plus"}, {"ratings", 90000}}},
                        {"1010", {{"name", "Monthly Budget Book"}, {"ratings", 30000}}}};
        world = std::make_unique<test::DraftRunWorld>(
            test::DraftRunWorld::Start{true, Json{{"apps", apps}, {"phrases", phrases}}});
        app = world->addApp({QStringLiteral("us")});
        const auto variant = [](const char *goal, const char *name, const char *subtitle, const char *keywords) {
            return Json{
                {"goal", goal}, {"rationale", "r"}, {"name", name}, {"subtitle", subtitle}, {"keywords", keywords}};
        };
        // The texts fit the App Store's limits of 30 characters for a name or subtitle and 100 for
        // keywords: this field has 97, and the longest name and subtitle have 29.
        const char *field =
            "expense,report,spending,journal,savings,goal,bill,reminder,debt,payoff,income,log,receipt,scanner";
        world->answer("draft_scout",
                      {Json{{"phrases", scoutPhrases}, {"ownBrand", {"buddy"}}, {"otherNames", Json::array()}}});
        world->answer("listing_variants",
                      {Json{{"variants",
                             {variant("reach", "Budget Planner: Budget Buddy", "Money Tracker, Monthly Budget", field),
                              variant("top", "Budget Planner - Budget Buddy", "Monthly Budget, Money Tracker", field),
                              variant("brand", "Budget Buddy", "Budget Planner, Money Tracker",
                                      "monthly,expense,report,spending,journal,savings,goal,bill,reminder,debt,"
                                      "payoff,income,log")}},
                            {"critique", ""}}});
        world->answer("listing_review", {Json{{"variants", Json::array()}}});
    }

    // The delete has no condition, so rows of all days go. Both run benchmarks call it with the
    // timer paused before each iteration, and the wait ensures the table is empty before timing
    // resumes.
    void forgetTodaysSearches()
    {
        world->services->resolve<LocalDatabase>()
            .run([](SqliteSession &s) { s.execute(QStringLiteral("DELETE FROM d_b_snapshot_items")); })
            .waitForFinished();
    }

    // Returns a copy of the use case whose ask function notes a request and then passes it on to
    // the original. The lambda holds a pointer to this fixture, so the returned run must not
    // outlive it.
    ListingDraftUseCase recordingRun()
    {
        ListingDraftUseCase run = *world->services->make<ListingDraftUseCase>();
        // The original function is copied before the member is replaced, so the wrapper has
        // something to forward to.
        const DraftAi::Ask ask = run.services.ai.ask;
        run.services.ai.ask = [this, ask](AiJsonRequest request, std::shared_ptr<CancelToken> stop) {
            // Stops at three, so later runs add nothing and the reference can rely on indexes 0 to
            // 2 being the first run's requests in the order sent.
            if (requests.size() < 3)
                requests.push_back(request);
            return ask(std::move(request), std::move(stop));
        };
        return run;
    }
};

// A pointer rather than a function's static, so that main can destroy the world at a chosen
// moment. It is filled only when a run benchmark first needs it.
std::unique_ptr<RunFixture> theRunFixture;

RunFixture &runFixture()
{
    if (!theRunFixture)
        theRunFixture = std::make_unique<RunFixture>();
    return *theRunFixture;
}

void BM_Run_Ours(benchmark::State &state)
{
    RunFixture &f = runFixture();
    const ListingDraftUseCase run = f.recordingRun();
    for (auto _ : state) {
        state.PauseTiming();
        f.forgetTodaysSearches();
        state.ResumeTiming();
        benchmark::DoNotOptimize(test::awaitTask(run(f.app, QStringLiteral("us"), {})));
    }
    if (f.world->asked().size() % 3 != 0)
        state.SkipWithError(
            ("the run asked more than the three requests: " + f.world->asked().join(QLatin1Char(' ')).toStdString())
                .c_str());
}

void BM_Run_Reference(benchmark::State &state)
{
    RunFixture &f = runFixture();
    // When the command line leaves out BM_Run_Ours, nothing has been recorded yet; one untimed run
    // then supplies the requests.
    if (f.requests.size() < 3) {
        test::awaitTask(f.recordingRun()(f.app, QStringLiteral("us"), {}));
    }
    AiGateway &gateway = f.world->services->resolve<AiGateway>();
    ScanEngine &scans = f.world->services->resolve<ScanEngine>();
    for (auto _ : state) {
        state.PauseTiming();
        f.forgetTodaysSearches();
        state.ResumeTiming();
        auto cancel = std::make_shared<CancelToken>();
        // The steps are awaited one after another: the first request, the measuring of the ten
        // phrases, then the other two requests. The token is new in each iteration and is never
        // cancelled here.
        benchmark::DoNotOptimize(test::awaitTask(askAiJson(gateway, f.requests[0], cancel)));
        std::vector<ScanPair> pairs;
        for (const QString &phrase : f.measured)
            pairs.push_back({QStringLiteral("us"), phrase});
        test::awaitTask(scans.probePhrases(pairs, cancel));
        benchmark::DoNotOptimize(test::awaitTask(askAiJson(gateway, f.requests[1], cancel)));
        benchmark::DoNotOptimize(test::awaitTask(askAiJson(gateway, f.requests[2], cancel)));
    }
}

} // namespace

BENCHMARK(BM_Requests_Ours)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Requests_Reference)->Unit(benchmark::kMicrosecond);
// Wall time is used because the thread mostly waits for tasks, which its CPU time would miss. The
// iterations are fixed at 3, so with the default 15 repetitions each side makes 45 timed passes.
BENCHMARK(BM_Run_Ours)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_Run_Reference)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    using bench::Pair;
    using bench::Ratio;
    // The names must equal those of the registered functions, since the pairs refer to the
    // benchmarks by string.
    const std::vector<Pair> pairs{
        {"requests of 70 phrases and 3 goals, an answer of 20 variants read and scored (goal <= 3)", "BM_Requests_Ours",
         "BM_Requests_Reference", Ratio::Time},
        {"a whole listing draft run beside its requests and measuring in a loop (goal <= 1.3)", "BM_Run_Ours",
         "BM_Run_Reference", Ratio::Time},
    };
    // The reference must match what ours matches, or the first pair compares different work.
    const int ours = oursMatches(requestsFixture());
    const int reference = referenceMatches(requestsFixture().written, requestsFixture().context.plan);
    std::printf("Phrases the %zu variants hold: ours %d, the reference %d\n", requestsFixture().written.size(), ours,
                reference);
    // Two counts of zero would agree without having compared anything, so that case fails as well,
    // before any benchmark starts.
    if (ours != reference || ours == 0) {
        std::fprintf(stderr, "the reference's matching finds %d matches where ours finds %d: fix its phrases\n",
                     reference, ours);
        return 1;
    }
    // Ours and the reference in turn, 15 times each, unless the command line says otherwise.
    std::vector<char *> args(argv, argv + argc);
    // args will hold a pointer into this string, so it has to live until runPairs returns.
    std::string repetitions = "--benchmark_repetitions=15";
    bool given = false;
    // rfind with position 0 tests for a prefix, so "--benchmark_repetitions=5" counts as given and
    // the default is not added.
    for (int i = 1; i < argc; ++i)
        given = given || std::string(argv[i]).rfind("--benchmark_repetitions", 0) == 0;
    if (!given)
        args.push_back(repetitions.data());
    const int code = bench::runPairs(int(args.size()), args.data(), pairs);
    // The world and its services are destroyed here, while the QApplication still exists; left to
    // static destruction, they would go after it.
    theRunFixture.reset();
    return code;
}
