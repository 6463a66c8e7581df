// The keyword finder, its task and the bring job under the real services: the store is
// the python store module over the fake store, the AI an OpenAI-style service played
// on loopback behind the real client, the keywords a real SQLite file.
#include "app/ai/actions/keyword_bring.h"
#include "app/ai/actions/run_action.h"
#include "app/ai/actions/keyword_finder.h"
#include "app/ai/actions/keyword_finder_rows.h"
#include "app/ai/actions/keyword_finder_task.h"
#include "app/ai/registration/ai_service_rows.h"
#include "app/core/db/apps_repository.h"
#include "app/core/db/folders_repository.h"
#include "app/core/db/keyword_stores.h"
#include "app/core/lifecycle/desktop_shell.h"
#include "app/core/secrets/credential_store.h"
#include "app/core/services/service_registration.h"
#include "app/core/settings/module_setting.h"
#include "app/core/settings/settings_json.h"
#include "app/core/tasks/task_queue.h"
#include "app/keywords/apps/tracked_app_rows.h"
#include "app/keywords/meanings/keyword_task_rows.h"
#include "app/keywords/ops/keyword_service_rows.h"
#include "app/keywords/scans/keywords_and_scan.h"
#include "app/keywords/scans/scan_request_rows.h"
#include "app/keywords/scans/scan_services.h"
#include "app/sources/routing/source_routing.h"
#include "app/sources/routing/source_service_rows.h"
#include "app/sources/runtime/module_manager.h"
#include "tests/app/ai/clients/ai_standin.h"
#include "tests/app/sources/fake_store.h"
#include "tests/support/await_task.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonDocument>

using namespace quorvel;
using namespace quorvel::test;
using Json = nlohmann::ordered_json;

namespace {

// The key of the one row start() adds to areaRows itself. Assigning by index replaces what already
// sits under a key, so this number has to differ from the keys that the add…Rows functions use.
constexpr int foldersStoreRow = 101;

// Which of the finder's questions a request is, by the words of its task.
QString questionOf(const AiStandIn::Request &request)
{
    // messages[0] holds the system text, which names the task, and messages[1] holds the user text
    // that userTextOf reads. The checks run from top to bottom and the first match wins. The match
    // is on the wording of the real prompts, so rewording a prompt means changing the words here
    // too.
    const std::string system = request.json().at("messages").at(0).at("content").get<std::string>();
    if (system.find("Task: propose search keywords") != std::string::npos)
        return QStringLiteral("ideas");
    if (system.find("search box suggests") != std::string::npos)
        return QStringLiteral("choice");
    if (system.find("type when they look for the same thing") != std::string::npos)
        return QStringLiteral("adapted");
    // An unknown question is still given a name, so it shows up in questionsAsked() and breaks an
    // expected order instead of vanishing from it.
    return QStringLiteral("other");
}

QString userTextOf(const AiStandIn::Request &request)
{
    return QString::fromStdString(request.json().at("messages").at(1).at("content").get<std::string>());
}

// The model's answer is JSON inside JSON: content is dumped to text and placed as a string in
// choices[0].message.content, so the real client has to parse twice. Json::array keeps the outer
// list an array, because nested braces alone could be read as an object.
AiStandIn::Reply modelSays(const Json &content)
{
    return AiStandIn::json(Json{{"choices", Json::array({{{"message", {{"content", content.dump()}}}}})}});
}

// One keyword as the tests compare it.
struct Kept
{
    // The phrase as stored, which is not always as the AI wrote it: "Budget  Buddy" comes back as
    // "budget buddy".
    QString phrase;
    EKeywordOrigin origin;
    EKeywordProof proof;
    bool brand;
    // No meaning and an empty meaning are different values here, so a row that expects nullopt
    // fails on "".
    std::optional<QString> meaning;
    // All five fields count in the comparison. The uid, the market and the time of a keyword are
    // not part of Kept, so they cannot make two lists differ.
    bool operator==(const Kept &) const = default;
};

// GoogleTest finds this by argument-dependent lookup when it prints a failed comparison, so it has
// to stay in the same namespace as Kept. A missing meaning prints as "-".
std::ostream &operator<<(std::ostream &out, const Kept &kept)
{
    return out << kept.phrase.toStdString() << " " << enumName(kept.origin).toStdString() << " "
               << enumName(kept.proof).toStdString() << (kept.brand ? " brand" : "") << " "
               << kept.meaning.value_or(QStringLiteral("-")).toStdString();
}

class KeywordFinderTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { setDesktopShell(nullptr); }

    // This body runs before the members are destroyed, so the services shut down while the store,
    // the AI and the home folder are still there. The check on the pointer covers a test where
    // start() stopped at a failed ASSERT and left services empty.
    ~KeywordFinderTest() override
    {
        if (services)
            awaitTask(services->disposeAll());
    }

    // Tests fill this by position, as in start({budgetHints(), false}) for a store with hints and
    // no AI, so the order of the fields matters. A field left out keeps the default written here.
    struct Start
    {
        Json store = Json::object(); // the fake store's answers
        bool ai = true;
        EAiService service = EAiService::otherService;
        QString meaningLanguage = QStringLiteral("en");
    };

    // The store module (unpaced), its routes and the AI connection in the home's
    // settings, then the services over them.
    void start(const Start &how)
    {
        // The ASSERT macros leave the function with a plain return, so start() has to return void
        // and hands nothing back to the test.
        ASSERT_TRUE(store.isRunning());
        // The tests write JSON with nlohmann while the fake store takes Qt's type, so the answers
        // pass from one to the other as text.
        store.setAnswers(QJsonDocument::fromJson(QByteArray::fromStdString(how.store.dump())).object());
        const QDir fixture(fixtureModule(QStringLiteral("python-store")));
        const QString folder = home.filePath(QStringLiteral("python-store"));
        // The module is copied into the test's home so that its manifest can be changed below
        // without touching the shared fixture.
        QDir().mkpath(folder);
        ASSERT_TRUE(QFile::copy(fixture.filePath(QStringLiteral("store_module.py")),
                                QDir(folder).filePath(QStringLiteral("store_module.py"))));
        QFile manifestIn(fixture.filePath(QStringLiteral("quorvel-module.json")));
        ASSERT_TRUE(manifestIn.open(QIODevice::ReadOnly));
        Json manifest = Json::parse(manifestIn.readAll().toStdString());
        // This replaces the whole "limit" value of the manifest, while the other keys are written
        // back as they were read.
        manifest["limit"] = Json{{"every", 0.001}};
        QFile manifestOut(QDir(folder).filePath(QStringLiteral("quorvel-module.json")));
        ASSERT_TRUE(manifestOut.open(QIODevice::WriteOnly));
        manifestOut.write(QByteArray::fromStdString(manifest.dump()));
        // QFile buffers its writes, so the file has to be closed before readModuleFolder reads the
        // folder a few lines below, or it could meet an unfinished manifest.
        manifestOut.close();

        AppSettings settings;
        settings = settingsWithModule(settings, {QStringLiteral("python-store"), folder, {}, std::nullopt},
                                      readModuleFolder(folder), QDateTime::currentDateTimeUtc());
        // The map's key is derived from the setting by moduleSettingKey, not typed by hand. Its
        // value, the fake store's address, is what points the module at loopback.
        ModuleSetting storeUrl;
        storeUrl.key = QStringLiteral("storeUrl");
        settings.moduleSettings = ModuleSettingsMap{{moduleSettingKey(storeUrl), store.address()}};
        settings.meaningLanguage = how.meaningLanguage;
        // With ai off, neither the mode, the connections nor the role choice is touched, so the
        // settings keep their defaults. With it on, aiSmart refers to the connection by its id, so
        // the two "main" strings have to stay equal.
        if (how.ai) {
            AiConnection connection;
            connection.id = QStringLiteral("main");
            connection.service = how.service;
            connection.name = QStringLiteral("Stand-in");
            connection.address = ai.address();
            connection.context = 16384;
            settings.aiMode = EAiMode::ai;
            settings.aiConnections = {connection};
            settings.aiSmart = AiRoleChoice{QStringLiteral("main"), QStringLiteral("m1"), EAiEffort::auto_};
        }
        // The services take their settings from this file, so it is written and closed before
        // registerServices runs. Settings changed after that point in the local variable would
        // have no effect.
        QFile file(home.filePath(QStringLiteral("settings.json")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray::fromStdString(settingsToJson(settings).dump()));
        file.close();

        ServiceSeeds seeds;
        addKeywordServiceRows(seeds);
        addSourceSeeds(seeds);
        addTrackedAppRows(seeds);
        addKeywordTaskRows(seeds);
        addScanRows(seeds);
        addScanRequestRows(seeds);
        addAiRows(seeds);
        addKeywordFinderRows(seeds);
        // These operations keep the tests away from the credentials of the machine: a read finds
        // no entry, a write is dropped and a remove reports that nothing was removed.
        seeds.makeCredentialStore = [] {
            CredentialEntryOps ops;
            ops.read = [](const QString &) { return std::optional<CredentialEntryOps::Entry>(); };
            ops.write = [](const QString &, const QByteArray &, const QString &) {};
            ops.remove = [](const QString &) { return false; };
            return std::make_shared<CredentialStore>(ops);
        };
        // The inner factory has its own container parameter, which hides the outer one, so the
        // database is resolved from the container that asks for the repository.
        seeds.areaRows[foldersStoreRow] = [](ServiceContainer &c) {
            c.registerSingleton<FoldersRepository>(
                [](ServiceContainer &c) { return std::make_shared<FoldersRepository>(c.resolve<LocalDatabase>()); });
        };
        // The seeds are moved in here, so each row has to be added above this line.
        services = awaitTask(registerServices(std::move(seeds)));
        // The module loads from the settings; its hints are served once it has.
        ASSERT_TRUE(spinUntil([this] {
            // The manager and the current settings are resolved anew on each poll, because both
            // can change while the module loads. A test that began earlier could run its finder
            // while the store has no hints to serve.
            return canServeHints(services->resolve<ModuleManager>(),
                                 services->resolve<SettingsStore>().current().sourceRoles, EStore::appStore);
        }));
    }

    // The defaults match the fake store: app 1006 is its "Budget Buddy", as the pattern test
    // shows. The action tests find the app by this same name, and the brand rows treat it as the
    // owner's own brand.
    TrackedApp addApp(const QString &id, EAppKind kind, QStringList markets, const QString &name = "Budget Buddy",
                      std::optional<QString> storeId = QStringLiteral("1006"))
    {
        TrackedApp app;
        app.id = id;
        // An idea has no store entry, so it drops the id even when the default supplies one, and
        // it carries a description instead. For example, "i1" gets no id and the budget text,
        // while "a1" gets 1006 and an empty text.
        app.storeId = kind == EAppKind::idea ? std::nullopt : storeId;
        app.name = name;
        app.developer = QStringLiteral("Money Mind");
        app.kind = kind;
        app.markets = std::move(markets);
        app.about = kind == EAppKind::idea ? QStringLiteral("Plan a monthly budget and track spending") : QString();
        app.since = QDateTime(QDate(2026, 3, 1), QTime(9, 0), Qt::UTC);
        awaitTask(services->resolve<AppsRepository>().addApp(app));
        return app;
    }

    // The origin is left at its default, which the tests see as typed. The uid is made of market
    // and phrase, as in "k-us-budget", so one phrase can be seeded in several markets. The app's
    // id is not in it, so two apps in one test cannot share a market and a phrase.
    void addKeyword(const TrackedApp &app, const QString &market, const QString &phrase,
                    EKeywordProof proof = EKeywordProof::unchecked, bool muted = false)
    {
        TrackedKeyword keyword;
        keyword.uid = QStringLiteral("k-") + market + QLatin1Char('-') + phrase;
        keyword.appId = app.id;
        keyword.marketCode = market;
        keyword.phrase = phrase;
        keyword.proof = proof;
        keyword.muted = muted;
        keyword.since = QDateTime(QDate(2026, 3, 1), QTime(9, 0), Qt::UTC);
        std::vector<TrackedKeyword> rows{keyword};
        awaitTask(services->resolve<KeywordsStore>().addKeywordRows(std::move(rows)));
    }

    std::vector<Kept> keywordsOf(const TrackedApp &app, const QString &market)
    {
        std::vector<Kept> kept;
        // The store answers with the keywords of all the app's markets, so the one asked for is
        // picked out here.
        for (const TrackedKeyword &keyword : awaitTask(services->resolve<KeywordsStore>().loadAppKeywords(app.id)))
            if (keyword.marketCode == market)
                kept.push_back({keyword.phrase, keyword.origin, keyword.proof, keyword.brand, keyword.meaning});
        // Expected lists are compared element by element, so they have to be written in phrase
        // order: "budget", "budget buddy", "budget planner", "mint budget", "monthly budget",
        // "spending log".
        std::sort(kept.begin(), kept.end(), [](const Kept &a, const Kept &b) { return a.phrase < b.phrase; });
        return kept;
    }

    // The run gets a token that nobody else holds, so it cannot be cancelled. A test about
    // cancelling calls findKeywordsInMarket itself with its own token.
    MarketFindResult find(const TrackedApp &app, const QString &market, BrandAllowance brands,
                          MarketFindOptions options = {})
    {
        return awaitTask(findKeywordsInMarket(finderServicesOf(*services), app, market, brands,
                                              std::make_shared<CancelToken>(), std::move(options)));
    }

    QStringList questionsAsked() const
    {
        QStringList asked;
        for (const auto &request : ai.requests())
            asked << questionOf(request);
        return asked;
    }

    void runThreeMarkets(EAiService service, const QString &expectedOrder);

    ScopedHome home;
    FakeStore store; // its refusals outlast a test, so each test has its own
    AiStandIn ai;
    std::shared_ptr<ServiceContainer> services;
};

// The store's hints for the finder's seeds: "budget" gives the budget phrases, the
// AI's phrases are heard or not as each row says.
Json budgetHints(const Json &extra = Json::object())
{
    // Each key is a text the store is asked about and its array is what the store suggests for it.
    // "monthly budget" is reached only through "budget planner", a suggestion for "budget" as well
    // as a phrase of the AI. "budget: best app" is there to be refused as a title. Rows without
    // hints need Json::array(), since empty braces would not make an array.
    Json hints = Json{{"budget", {"budget planner", "budget buddy", "money tracker", "budget: best app"}},
                      {"budget buddy", {"budget buddy", "budget buddy pro"}},
                      {"budget planner", {"budget planner", "monthly budget"}},
                      // Not the built-in hints of "bu…": "budget" itself is asked, never heard.
                      {"buddy", Json::array()},
                      {"budget buddy pro", Json::array()}};
    // An extra row whose key exists above replaces that list whole; it is not merged into it.
    for (const auto &[key, value] : extra.items())
        hints[key] = value;
    return Json{{"hints", hints}};
}

} // namespace

// Brands, confirmedOnly and the owner's steer decide what comes in; each row states the
// AI's answers and the keywords of the market afterwards.
TEST_F(KeywordFinderTest, FinderTable)
{
    struct Row
    {
        const char *name;
        // The first value allows the app's own brand and the second allows other brands, as the
        // first and third rows show.
        BrandAllowance brands;
        bool confirmedOnly;
        // The owner's steer for the search. When it is empty, the prompt must not carry the
        // steering sentence at all.
        QString hint;
        Json ideas;
        Json choice;
        std::vector<Kept> expected;
    };
    // Each phrase tries one rule. "Budget  Buddy" has capitals and a double space to be tidied,
    // and "held" marks a phrase of the listing. "spending log" is unheard by the store, "mint
    // budget" is another brand, and "budget planner" is also a store suggestion. The phrase of six
    // words comes in nowhere, not even in the third row, where unheard phrases are let in.
    const Json ideas =
        Json{{"keywords",
              Json::array({{{"phrase", "Budget  Buddy"}, {"kind", "held"}, {"brand", "own"}, {"meaning", "the app"}},
                           {{"phrase", "spending log"}, {"kind", "new"}, {"brand", "none"}, {"meaning", "a log"}},
                           {{"phrase", "mint budget"}, {"kind", "new"}, {"brand", "other"}, {"meaning", "rival"}},
                           {{"phrase", "budget planner"}, {"kind", "new"}, {"brand", "none"}, {"meaning", "planning"}},
                           {{"phrase", "one two three four five six"},
                            {"kind", "new"},
                            {"brand", "none"},
                            {"meaning", "too long"}}})}};
    // "budget planner" comes here with an empty meaning, yet the tests expect "planning", so the
    // meaning given in the ideas answer fills the gap. "not offered" was never among the store's
    // suggestions and is dropped, although the AI chose it.
    const Json choice =
        Json{{"keywords",
              Json::array({{{"phrase", "budget planner"}, {"brand", "none"}, {"meaning", ""}},
                           {{"phrase", "budget buddy pro"}, {"brand", "own"}, {"meaning", "the paid app"}},
                           {{"phrase", "not offered"}, {"brand", "none"}, {"meaning", "x"}},
                           {{"phrase", "monthly budget"}, {"brand", "none"}, {"meaning", "each month"}}})}};
    const auto kept = [](const char *phrase, EKeywordOrigin origin, EKeywordProof proof, bool brand,
                         std::optional<QString> meaning) {
        return Kept{phrase, origin, proof, brand, meaning};
    };
    using O = EKeywordOrigin;
    using P = EKeywordProof;
    // Each expected list begins with the "budget" that the test adds itself. "money tracker" is
    // suggested by the store but chosen by no answer, so its absence from the lists shows that
    // with the AI a suggestion alone is not enough.
    const std::vector<Row> rows = {
        {"own brand allowed: the held name comes at once, the own-brand choice too",
         {true, false},
         true,
         {},
         ideas,
         choice,
         {kept("budget", O::typed, P::unconfirmed, false, std::nullopt),
          kept("budget buddy", O::listing, P::confirmed, true, "the app"),
          kept("budget buddy pro", O::suggested, P::confirmed, true, "the paid app"),
          kept("budget planner", O::suggested, P::confirmed, false, "planning"),
          kept("monthly budget", O::suggested, P::confirmed, false, "each month")}},
        {"own brand refused: neither the held name nor the own-brand choice",
         {false, false},
         true,
         {},
         ideas,
         choice,
         {kept("budget", O::typed, P::unconfirmed, false, std::nullopt),
          kept("budget planner", O::suggested, P::confirmed, false, "planning"),
          kept("monthly budget", O::suggested, P::confirmed, false, "each month")}},
        {"confirmedOnly off: the AI's unheard phrases follow, the other brand too when allowed",
         {false, true},
         false,
         {},
         ideas,
         choice,
         {kept("budget", O::typed, P::unconfirmed, false, std::nullopt),
          kept("budget planner", O::suggested, P::confirmed, false, "planning"),
          kept("mint budget", O::suggested, P::unconfirmed, true, "rival"),
          kept("monthly budget", O::suggested, P::confirmed, false, "each month"),
          kept("spending log", O::suggested, P::unconfirmed, false, "a log")}},
        {"the owner's steer reaches the AI; confirmedOnly keeps unheard phrases out",
         {false, false},
         true,
         QStringLiteral("  envelope budgeting "),
         ideas,
         choice,
         {kept("budget", O::typed, P::unconfirmed, false, std::nullopt),
          kept("budget planner", O::suggested, P::confirmed, false, "planning"),
          kept("monthly budget", O::suggested, P::confirmed, false, "each month")}},
    };
    start({budgetHints()});
    // One English market of the app per row: the same listing and hints, nothing shared.
    const QStringList markets{QStringLiteral("us"), QStringLiteral("gb"), QStringLiteral("ca"), QStringLiteral("au")};
    // Row i runs in market i, so a new row needs a new market code in the list above. The check
    // stops the test before markets.at() could be asked for one that is not there.
    ASSERT_EQ(rows.size(), std::size_t(markets.size()));
    const TrackedApp app = addApp(QStringLiteral("a1"), EAppKind::mine, markets);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const Row &row = rows[i];
        const QString market = markets.at(qsizetype(i));
        SCOPED_TRACE(row.name);
        // The keyword goes in as confirmed but is expected back as unconfirmed: the run asks the
        // store about "budget", and the answer lists "budget planner" and others but not "budget"
        // itself. This shows that a run also updates the proof of keywords already tracked.
        addKeyword(app, market, QStringLiteral("budget"), EKeywordProof::confirmed);
        // The scenario stays installed after this pass of the loop, so it owns copies of the
        // answers instead of referring to the row.
        const Json ideasAnswer = row.ideas;
        const Json choiceAnswer = row.choice;
        ai.setScenario([ideasAnswer, choiceAnswer](const AiStandIn::Request &request) {
            return modelSays(questionOf(request) == QStringLiteral("ideas") ? ideasAnswer : choiceAnswer);
        });
        const int asked = int(ai.requests().size());
        MarketFindOptions options;
        options.confirmedOnly = row.confirmedOnly;
        options.hint = row.hint;
        const MarketFindResult result = find(app, market, row.brands, options);
        const std::vector<Kept> found = keywordsOf(app, market);
        EXPECT_EQ(found, row.expected);
        // The seeded "budget" is in the expected list but was not added by the run. The first row
        // expects five keywords, so added has to be 4; the second expects three, so 2.
        EXPECT_EQ(result.added, int(row.expected.size()) - 1);
        EXPECT_EQ(result.aiTrouble, std::nullopt);
        // One run asks exactly two questions, ideas and then choice. This is an ASSERT because the
        // lines below index both requests.
        ASSERT_EQ(int(ai.requests().size()), asked + 2);
        const QString ideasPrompt = userTextOf(ai.requests().at(asked));
        EXPECT_EQ(questionOf(ai.requests().at(asked)), QStringLiteral("ideas"));
        EXPECT_TRUE(ideasPrompt.contains(QStringLiteral("Already tracked:\n- budget"))) << ideasPrompt.toStdString();
        // One comparison checks both directions: the sentence is there with a steer and absent
        // without one. The steer is given with spaces around it and has to reach the prompt
        // trimmed, directly followed by the full stop.
        EXPECT_EQ(ideasPrompt.contains(QStringLiteral("The owner steers this search: envelope budgeting.")),
                  !row.hint.isEmpty());
        // Only the store's suggestions are offered, never a hint that reads like a title.
        const QString choicePrompt = userTextOf(ai.requests().at(asked + 1));
        EXPECT_TRUE(choicePrompt.contains(QStringLiteral("Suggested by the store:\n- ")));
        EXPECT_FALSE(choicePrompt.contains(QStringLiteral("best app")));
    }
}

// Without the AI the best ranked phrases come in, without meanings; a store with no
// hints source at all takes the AI's new phrases as they are.
TEST_F(KeywordFinderTest, WithoutAiTheRankedPhrasesComeIn)
{
    start({budgetHints(), false});
    const TrackedApp app = addApp(QStringLiteral("a1"), EAppKind::mine, {QStringLiteral("us")});
    addKeyword(app, QStringLiteral("us"), QStringLiteral("budget"));
    // The own brand is allowed, but nobody is there to judge brands without the AI. The loop below
    // therefore expects the brand mark to be off on each phrase that comes in.
    const MarketFindResult result = find(app, QStringLiteral("us"), {true, false});
    const std::vector<Kept> found = keywordsOf(app, QStringLiteral("us"));
    QStringList phrases;
    for (const Kept &keyword : found) {
        phrases << keyword.phrase;
        if (keyword.phrase != QStringLiteral("budget")) {
            EXPECT_EQ(keyword.origin, EKeywordOrigin::suggested);
            EXPECT_EQ(keyword.meaning, std::nullopt);
            EXPECT_FALSE(keyword.brand);
        }
    }
    EXPECT_TRUE(phrases.contains(QStringLiteral("budget planner"))) << phrases.join(", ").toStdString();
    EXPECT_TRUE(phrases.contains(QStringLiteral("monthly budget"))) << phrases.join(", ").toStdString();
    EXPECT_FALSE(phrases.contains(QStringLiteral("budget: best app")));
    // All stored phrases except the seeded "budget" have to be counted as added, whatever their
    // number.
    EXPECT_EQ(result.added, phrases.size() - 1);
    EXPECT_TRUE(ai.requests().isEmpty());
}

// Every hints request is refused: with nothing found the refusal is raised; a held
// phrase of the AI is kept and the run ends normally.
TEST_F(KeywordFinderTest, RefusedHintsRaiseOnlyWhenNothingCameIn)
{
    start({budgetHints(), false});
    const TrackedApp app = addApp(QStringLiteral("a1"), EAppKind::mine, {QStringLiteral("us")});
    addKeyword(app, QStringLiteral("us"), QStringLiteral("budget"));
    // The refusals are planned after start() and the seeding, so that they meet only the run. The
    // count is far above what one run asks, so retries do not get past them.
    store.plan(QJsonObject{{"status", 429}, {"count", 1000}});
    // A catch is used because the kind of the error is checked too: status 429 has to arrive as
    // limited. An exception of another type leaves the test and GoogleTest reports it as a
    // failure.
    try {
        find(app, QStringLiteral("us"), {true, false});
        ADD_FAILURE() << "the refusal was not raised";
    } catch (const OperationError &error) {
        EXPECT_EQ(error.kind(), EActionFailure::limited) << error.message().toStdString();
    }
    // The proof stays unchecked. A refused question says nothing about the phrase, unlike an
    // answer that leaves it out, which would make it unconfirmed.
    EXPECT_EQ(keywordsOf(app, QStringLiteral("us")),
              (std::vector<Kept>{{"budget", EKeywordOrigin::typed, EKeywordProof::unchecked, false, std::nullopt}}));
}

TEST_F(KeywordFinderTest, RefusedHintsKeepTheHeldPhrases)
{
    start({budgetHints()});
    const TrackedApp app = addApp(QStringLiteral("a1"), EAppKind::mine, {QStringLiteral("us")});
    // The scenario gives this same answer to whatever is asked, so a choice question would also
    // get a reply. That none was asked is checked at the end through questionsAsked().
    ai.setScenario([](const AiStandIn::Request &) {
        return modelSays(Json{
            {"keywords",
             Json::array({{{"phrase", "budget buddy"}, {"kind", "held"}, {"brand", "none"}, {"meaning", "name"}}})}});
    });
    store.plan(QJsonObject{{"status", 429}, {"count", 1000}});
    const MarketFindResult result = find(app, QStringLiteral("us"), {true, false});
    // No exception is raised although each hints request was refused, because one held phrase came
    // in. Its proof is unchecked, as the store never answered about it.
    EXPECT_EQ(result.added, 1);
    EXPECT_EQ(keywordsOf(app, QStringLiteral("us")),
              (std::vector<Kept>{{"budget buddy", EKeywordOrigin::listing, EKeywordProof::unchecked, false, "name"}}));
    // The ideas question was asked once; nothing was ranked, so no choice.
    EXPECT_EQ(questionsAsked(), QStringList{QStringLiteral("ideas")});
}

// A cancel while the AI thinks ends the run at once: nothing is written, nothing more is
// asked of the AI or the store, and nothing is raised.
TEST_F(KeywordFinderTest, ACancelWhileTheAiThinksEndsTheRunQuietly)
{
    start({budgetHints()});
    const TrackedApp app = addApp(QStringLiteral("a1"), EAppKind::mine, {QStringLiteral("us")});
    addKeyword(app, QStringLiteral("us"), QStringLiteral("budget"), EKeywordProof::confirmed);
    // The token is shared between the scenario and the run, so the cancel comes while the question
    // is being answered.
    auto cancel = std::make_shared<CancelToken>();
    ai.setScenario([cancel](const AiStandIn::Request &) {
        cancel->cancel();
        // A full and valid answer is still sent after the cancel. Had the run gone on with it,
        // "budget buddy" would appear among the keywords below.
        return modelSays(Json{
            {"keywords",
             Json::array({{{"phrase", "budget buddy"}, {"kind", "held"}, {"brand", "none"}, {"meaning", "name"}}})}});
    });
    // The announcement of the seeded keyword may still be queued. It is delivered before the
    // counter is connected; otherwise it would count as a write and the expected 0 would fail.
    QCoreApplication::sendPostedEvents();
    int writes = 0;
    QObject::connect(&services->resolve<KeywordsStore>(), &KeywordsStore::keywordsChanged,
                     [&writes](const QString &, bool) { ++writes; });
    const int storeAsked = int(store.requests().size());
    const MarketFindResult result = awaitTask(findKeywordsInMarket(
        finderServicesOf(*services), app, QStringLiteral("us"), {true, false}, cancel, MarketFindOptions{}));
    // An announcement the run had queued would reach the counter only now, so this comes before
    // the check on writes.
    QCoreApplication::sendPostedEvents();
    // A cancelled run gives back the default result, with nothing added and no trouble reported.
    EXPECT_EQ(result, MarketFindResult{});
    EXPECT_EQ(questionsAsked(), QStringList{QStringLiteral("ideas")});
    EXPECT_EQ(keywordsOf(app, QStringLiteral("us")),
              (std::vector<Kept>{{"budget", EKeywordOrigin::typed, EKeywordProof::confirmed, false, std::nullopt}}));
    EXPECT_EQ(writes, 0);
    // Only the listing was read, before the AI was asked.
    EXPECT_LE(int(store.requests().size()) - storeAsked, 1);
}

// 60 phrases into a market of another language: three questions of 25, 25 and 10 phrases
// and three writes; the variant the hints weigh most is the one added.
TEST_F(KeywordFinderTest, BringsInBatchesOfTwentyFive)
{
    // Asked about "haushaltsbuch 7", the store answers only with "haushaltsplan 7", so the first
    // variant is not heard. Asked about "haushaltsplan 7", it names that phrase itself. No other
    // number has hints, which makes 8 the case without weights.
    Json hints = Json::object();
    hints["haushaltsbuch 7"] = Json::array({"haushaltsplan 7"});
    hints["haushaltsplan 7"] = Json::array({"haushaltsplan 7", "haushaltsplan 7 app"});
    start({Json{{"hints", hints}}});
    const TrackedApp app = addApp(QStringLiteral("a1"), EAppKind::mine, {QStringLiteral("us"), QStringLiteral("de")});
    std::vector<TrackedKeyword> rows;
    for (int i = 0; i < 60; ++i) {
        TrackedKeyword keyword;
        keyword.uid = QStringLiteral("u%1").arg(i);
        keyword.appId = app.id;
        keyword.marketCode = QStringLiteral("us");
        keyword.phrase = QStringLiteral("budget %1").arg(i);
        keyword.brand = i == 3;
        // The times lie one second apart, so their order is the order of i and no two keywords
        // tie.
        keyword.since = QDateTime(QDate(2026, 3, 1), QTime(9, 0), Qt::UTC).addSecs(i);
        rows.push_back(keyword);
    }
    awaitTask(services->resolve<KeywordsStore>().addKeywordRows(std::move(rows)));
    std::vector<int> batchSizes;
    ai.setScenario([&batchSizes](const AiStandIn::Request &request) {
        Json items = Json::array();
        int count = 0;
        // The phrases are read back from the prompt. "- budget " has 9 characters, so "- budget 7"
        // gives the number "7" through mid(9) and the source "budget 7" through mid(2). The source
        // has to repeat the phrase as it was asked, since it ties the variants to their keyword.
        for (const QString &line : userTextOf(request).split(QLatin1Char('\n'))) {
            if (!line.startsWith(QStringLiteral("- budget ")))
                continue;
            ++count;
            const QString number = line.mid(9);
            // The variant starts with a capital but is looked up below as "haushaltsbuch 8", so
            // the stored phrase has to be in lower case.
            Json variants =
                Json::array({{{"phrase", ("Haushaltsbuch " + number).toStdString()}, {"meaning", "household book"}}});
            // Two variants only where the choice between them is looked at: fewer hints asked.
            if (number == QStringLiteral("7") || number == QStringLiteral("8"))
                variants.push_back(
                    {{"phrase", ("haushaltsplan " + number).toStdString()}, {"meaning", "household plan"}});
            items.push_back({{"source", line.mid(2).toStdString()}, {"variants", variants}});
        }
        batchSizes.push_back(count);
        return modelSays(Json{{"keywords", items}});
    });
    // The seed's own announcement is delivered before the writes are counted.
    QCoreApplication::sendPostedEvents();
    int writes = 0;
    // Only announcements whose second argument is true are counted, so that those with other
    // changes do not add to the expected three.
    QObject::connect(&services->resolve<KeywordsStore>(), &KeywordsStore::keywordsChanged,
                     [&writes](const QString &, bool phrases) { writes += phrases ? 1 : 0; });
    // The source market is also given as a target. It brings nothing into itself, so 60 phrases
    // are written and not 120. The last argument is the progress callback, which may be null.
    const int written =
        awaitTask(runBringTask(finderServicesOf(*services), app, {QStringLiteral("us"), QStringLiteral("de")},
                               BringChoice(QStringLiteral("us")), std::make_shared<CancelToken>(), nullptr));
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(batchSizes, (std::vector<int>{25, 25, 10}));
    EXPECT_EQ(written, 60);
    EXPECT_EQ(writes, 3);
    const std::vector<Kept> de = keywordsOf(app, QStringLiteral("de"));
    // byPhrase takes the found element without looking whether there is one, so it needs a phrase
    // that is in the list. The size is therefore asserted first.
    ASSERT_EQ(de.size(), 60u);
    const auto byPhrase = [&de](const QString &phrase) {
        return *std::find_if(de.begin(), de.end(), [&](const Kept &k) { return k.phrase == phrase; });
    };
    // "haushaltsplan 7" was heard: it outweighs the first variant.
    EXPECT_EQ(byPhrase(QStringLiteral("haushaltsplan 7")).proof, EKeywordProof::confirmed);
    // Equal (no) weights keep the first variant; asked and never heard is unconfirmed.
    EXPECT_EQ(byPhrase(QStringLiteral("haushaltsbuch 8")).proof, EKeywordProof::unconfirmed);
    EXPECT_EQ(byPhrase(QStringLiteral("haushaltsbuch 8")).meaning, QStringLiteral("household book"));
    // Only "budget 3" was seeded as a brand. The mark follows the source keyword to its variant,
    // as the AI's answer to this question has no brand field.
    EXPECT_TRUE(byPhrase(QStringLiteral("haushaltsbuch 3")).brand);
    EXPECT_FALSE(byPhrase(QStringLiteral("haushaltsbuch 4")).brand);
}

// The same language copies the phrases as they are, in one write, proof unchecked; a
// hidden keyword stays behind; without the AI another language gets nothing.
TEST_F(KeywordFinderTest, SameLanguageCopiesWithoutTheAi)
{
    start({Json::object(), false});
    const TrackedApp app = addApp(QStringLiteral("a1"), EAppKind::mine,
                                  {QStringLiteral("us"), QStringLiteral("gb"), QStringLiteral("de")});
    addKeyword(app, QStringLiteral("us"), QStringLiteral("budget"), EKeywordProof::confirmed);
    // The last argument hides "tax", so of two keywords only "budget" may be copied.
    addKeyword(app, QStringLiteral("us"), QStringLiteral("tax"), EKeywordProof::unchecked, true);
    std::vector<std::pair<int, int>> progress;
    const int written =
        awaitTask(runBringTask(finderServicesOf(*services), app, {QStringLiteral("gb"), QStringLiteral("de")},
                               BringChoice(QStringLiteral("us")), std::make_shared<CancelToken>(),
                               [&progress](int done, int total) { progress.emplace_back(done, total); }));
    EXPECT_EQ(written, 1);
    // The source is confirmed in "us" but the copy is unchecked, because a proof belongs to the
    // market it was found in. The origin is kept.
    EXPECT_EQ(keywordsOf(app, QStringLiteral("gb")),
              (std::vector<Kept>{{"budget", EKeywordOrigin::typed, EKeywordProof::unchecked, false, std::nullopt}}));
    EXPECT_TRUE(keywordsOf(app, QStringLiteral("de")).empty());
    // Progress counts target markets, not phrases. "de" counts as done although nothing was
    // written there, so the task still ends at 2 of 2.
    EXPECT_EQ(progress, (std::vector<std::pair<int, int>>{{0, 2}, {1, 2}, {2, 2}}));
}

// Three markets of one find task: every market's ideas question in the order the AI
// hears them; the task counts 3 steps a market.
void KeywordFinderTest::runThreeMarkets(EAiService service, const QString &expectedOrder)
{
    // The service is the only thing that differs between the two tests calling this, so it alone
    // decides whether the markets run together.
    start({budgetHints(), true, service});
    const QStringList markets{QStringLiteral("us"), QStringLiteral("gb"), QStringLiteral("ca")};
    const TrackedApp app = addApp(QStringLiteral("a1"), EAppKind::mine, markets);
    for (const QString &market : markets)
        addKeyword(app, market, QStringLiteral("budget"));
    // The ideas answer is empty but valid, so the one new phrase comes from the store's
    // suggestions through the choice question. Each market ends with "budget" and "budget
    // planner", which gives 2 stored, 1 added, and a task count of 3.
    ai.setScenario([](const AiStandIn::Request &request) {
        if (questionOf(request) == QStringLiteral("ideas"))
            return modelSays(Json{{"keywords", Json::array()}});
        return modelSays(Json{
            {"keywords", Json::array({{{"phrase", "budget planner"}, {"brand", "none"}, {"meaning", "planning"}}})}});
    });
    // Each announced list is kept as a copy of its records, so the checks at the end see the
    // states in between and not just the last one.
    TaskQueue &queue = services->resolve<TaskQueue>();
    std::vector<TaskRecord> seen;
    QObject::connect(&queue, &TaskQueue::taskListChanged, [&seen](const QList<TaskRecord> &tasks) {
        for (const TaskRecord &task : tasks)
            if (task.kind == ETaskKind::findKeywords)
                seen.push_back(task);
    });
    // Through the keyword side's use case: the finder it makes is the one registered.
    const auto startFind = services->make<StartFindKeywordsTaskUseCase>();
    const auto queued = (*startFind)(app, markets, FindKeywordsOptions{});
    ASSERT_TRUE(queued);
    ASSERT_TRUE(spinUntil([&] { return queue.findTaskById(queued->id)->isFinished(); }, std::chrono::seconds(90)));
    // List changes may still be queued when the task has finished, so they are delivered before
    // the collected records are examined.
    QCoreApplication::sendPostedEvents();
    const TaskRecord ended = *queue.findTaskById(queued->id);
    EXPECT_EQ(ended.state, ETaskState::done) << ended.error.value_or("").toStdString();
    EXPECT_EQ(ended.count, 3);
    // Three markets at 3 steps each make a total of 9.
    EXPECT_EQ(ended.total, 9);
    EXPECT_EQ(questionsAsked().join(','), expectedOrder);
    for (const QString &market : markets)
        EXPECT_EQ(keywordsOf(app, market).size(), 2u) << market.toStdString();
    // The running task showed its steps and markets done, never past its total.
    ASSERT_FALSE(seen.empty());
    for (const TaskRecord &task : seen) {
        EXPECT_LE(task.done, task.total);
        EXPECT_LE(task.marketIndex, 3);
    }
}

// With a remote model the three markets run at once: all three ideas questions come
// before any choice.
TEST_F(KeywordFinderTest, RemoteModelRunsThreeMarketsAtOnce)
{
    // The expected string names kinds of questions, not markets, because which of the parallel
    // markets asks first is not fixed.
    runThreeMarkets(EAiService::otherService, QStringLiteral("ideas,ideas,ideas,choice,choice,choice"));
}

// A local model serves one question at a time: the markets run one after another.
TEST_F(KeywordFinderTest, LocalModelRunsMarketsOneByOne)
{
    runThreeMarkets(EAiService::otherLocal, QStringLiteral("ideas,choice,ideas,choice,ideas,choice"));
}

// The actions answer with the tasks at work: a second find or bring of the same markets
// queues nothing and shows the first; a find with scan over markets a find covers queues
// only the scan. The AI never answers here, so the first tasks stay at work; a cancelled
// call answers at once.
TEST_F(KeywordFinderTest, ActionsShowTheTasksAlreadyAtWork)
{
    start({budgetHints()});
    // A held reply keeps the connection waiting, so a task that asks the AI stays at work until it
    // is stopped.
    ai.setScenario([](const AiStandIn::Request &) {
        AiStandIn::Reply reply;
        reply.hold = true;
        return reply;
    });
    const TrackedApp app = addApp(QStringLiteral("a1"), EAppKind::mine,
                                  {QStringLiteral("us"), QStringLiteral("gb"), QStringLiteral("de")});
    addKeyword(app, QStringLiteral("us"), QStringLiteral("budget"));
    const ActionRegistry registry(services);
    // The context's token is cancelled before the action runs, so the call does not wait for its
    // tasks. The cancel applies to the call and not to the tasks it queues: the find started first
    // is still at work when the later calls look for it.
    const auto call = [&registry](const char *action, Json args) {
        ActionCallContext context;
        context.token->cancel();
        return awaitTask(runAction(registry, QString::fromLatin1(action), std::move(args), context));
    };
    // Comparing kind and id shows that the same task came back. A newly queued one would differ in
    // its id.
    const auto kindsAndIds = [](const Json &answer) {
        std::vector<std::pair<std::string, std::string>> tasks;
        for (const Json &task : answer.at("tasks"))
            tasks.emplace_back(task.at("kind").get<std::string>(), task.at("id").get<std::string>());
        return tasks;
    };

    const Json first = call("keywords_find", Json{{"app", "Budget Buddy"}, {"markets", {"us"}}, {"scan", false}});
    ASSERT_EQ(first.at("tasks").size(), 1u) << first.dump();
    const std::string findId = first.at("tasks").at(0).at("id").get<std::string>();
    EXPECT_TRUE(first.contains("hint")) << first.dump();
    const Json again = call("keywords_find", Json{{"app", "Budget Buddy"}, {"markets", {"us"}}, {"scan", false}});
    EXPECT_EQ(kindsAndIds(again), (std::vector<std::pair<std::string, std::string>>{{"findKeywords", findId}}));
    // "scan" is left out here, which means a find with a scan; the two calls above had to turn it
    // off.
    const Json withScan = call("keywords_find", Json{{"app", "Budget Buddy"}, {"markets", {"us"}}});
    const auto scanned = kindsAndIds(withScan);
    // The answer lists the new scan first, then the find at work that it joins.
    ASSERT_EQ(scanned.size(), 2u) << withScan.dump();
    EXPECT_EQ(scanned[0].first, "scan");
    EXPECT_EQ(scanned[1], std::make_pair(std::string("findKeywords"), findId));

    const Json bring = call("keywords_bring", Json{{"app", "Budget Buddy"}, {"from", "us"}, {"to", {"de"}}});
    ASSERT_EQ(bring.at("tasks").size(), 1u) << bring.dump();
    EXPECT_EQ(bring.at("tasks").at(0).at("markets"), Json({"de"}));
    const Json bringAgain = call("keywords_bring", Json{{"app", "Budget Buddy"}, {"from", "us"}, {"to", {"de"}}});
    EXPECT_EQ(kindsAndIds(bringAgain), kindsAndIds(bring));
    // With the AI, "to" [] is every other market of the app; gb is new, de is at work.
    const Json everywhere =
        call("keywords_bring", Json{{"app", "Budget Buddy"}, {"from", "us"}, {"to", Json::array()}});
    ASSERT_EQ(everywhere.at("tasks").size(), 1u) << everywhere.dump();
    // "us" is the source and "de" is already being brought by the first task, so only "gb" is left
    // for the new one.
    EXPECT_EQ(everywhere.at("tasks").at(0).at("markets"), Json({"gb"}));
    // The held tasks would not finish by themselves, so they are stopped before the fixture shuts
    // the services down.
    services->resolve<TaskQueue>().stopAllTasks();
}

// One market: the task shows its stages and steps 1 to 3; an idea's pattern app is read
// from the store and told to the AI; a pattern the store cannot read is left out.
TEST_F(KeywordFinderTest, OneMarketShowsItsStagesAndThePatternApp)
{
    start({budgetHints()});
    const TrackedApp idea = addApp(QStringLiteral("i1"), EAppKind::idea, {QStringLiteral("us")}, "Budget idea");
    ai.setScenario([](const AiStandIn::Request &request) {
        if (questionOf(request) == QStringLiteral("ideas"))
            return modelSays(Json{
                {"keywords",
                 Json::array(
                     {{{"phrase", "budget planner"}, {"kind", "new"}, {"brand", "none"}, {"meaning", "planning"}}})}});
        return modelSays(
            Json{{"keywords", Json::array({{{"phrase", "budget planner"}, {"brand", "none"}, {"meaning", ""}}})}});
    });
    // The fake store knows 1006 and not 9999. Both runs use the same idea and market, so the
    // second finds "budget planner" already stored. The checks therefore look at steps, stages and
    // the prompt, not at how many keywords were added.
    for (const QString &patternId : {QStringLiteral("1006"), QStringLiteral("9999")}) {
        SCOPED_TRACE(patternId.toStdString());
        TaskRecord record;
        std::vector<std::optional<ESearchStep>> stages;
        std::vector<int> done;
        // The task runs without a queue, so the test plays the queue's part: a change is a
        // function from the old record to the next. Comparing the two logs only real changes, so a
        // stage or a step reported twice in a row appears once.
        TaskHandle handle(std::make_shared<CancelToken>(), std::make_shared<TaskGate>(),
                          [&](TaskHandle::Change change) {
                              const TaskRecord next = change(record);
                              if (next.searchStep != record.searchStep)
                                  stages.push_back(next.searchStep);
                              if (next.done != record.done)
                                  done.push_back(next.done);
                              record = next;
                          });
        FindTaskInput input;
        input.app = idea;
        input.markets = {QStringLiteral("us")};
        input.pattern = PatternApp{patternId, QStringLiteral("us")};
        const int asked = int(ai.requests().size());
        const TaskOutcome outcome = awaitTask(runFindKeywordsTask(finderServicesOf(*services), input, handle));
        // The unreadable pattern 9999 must not fail the task either, so this holds in both passes.
        EXPECT_EQ(outcome.error, std::nullopt);
        EXPECT_EQ(record.total, 3);
        // The task has one market of 3 steps, and each step is reported singly, without a jump.
        EXPECT_EQ(done, (std::vector<int>{1, 2, 3}));
        // An idea reads no listing: thinking, asking the store, choosing.
        EXPECT_EQ(stages,
                  (std::vector<std::optional<ESearchStep>>{ESearchStep::thinking, ESearchStep::asking,
                                                           ESearchStep::choosing}));
        ASSERT_GT(ai.requests().size(), asked);
        const QString prompt = userTextOf(ai.requests().at(asked));
        EXPECT_EQ(prompt.contains(QStringLiteral("A store app the idea is patterned on: name=\"Budget Buddy\" "
                                                 "subtitle=\"Track spending\" description starts with \"Plan every "
                                                 "coin.\"")),
                  patternId == QStringLiteral("1006"))
            << prompt.toStdString();
        // The shorter text makes sure that for 9999 not even a part of the sentence, such as one
        // with empty fields, is left in the prompt.
        EXPECT_EQ(prompt.contains(QStringLiteral("patterned on")), patternId == QStringLiteral("1006"));
    }
}

// The first work of a new app, as the add flow queues it through the services'
// requester: the registered finder finds the store's phrases, then the scan follows.
TEST_F(KeywordFinderTest, TheFirstWorkOfANewAppFindsKeywords)
{
    start({budgetHints(), false});
    const TrackedApp app = addApp(QStringLiteral("a1"), EAppKind::mine, {QStringLiteral("us")});
    KeywordsAndScanRequest request;
    request.app = app;
    request.markets = {QStringLiteral("us")};
    request.find.brands = {true, false};
    const auto requester = services->make<KeywordsAndScanRequester>();
    const std::optional<ScanRequestOutcome> outcome = (*requester)(request);
    // Both tasks have to be queued by the one request. The lines below read their ids, so this is
    // an ASSERT.
    ASSERT_TRUE(outcome && outcome->findTask && outcome->scanTask);
    TaskQueue &queue = services->resolve<TaskQueue>();
    ASSERT_TRUE(spinUntil(
        [&] {
            return queue.findTaskById(outcome->findTask->id)->isFinished() &&
                queue.findTaskById(outcome->scanTask->id)->isFinished();
        },
        std::chrono::seconds(60)));
    const TaskRecord found = *queue.findTaskById(outcome->findTask->id);
    EXPECT_EQ(found.state, ETaskState::done) << found.error.value_or("").toStdString();
    EXPECT_GT(found.count, 0);
    // The market was empty before, so the number of stored keywords has to equal what the task
    // counted.
    EXPECT_EQ(int(keywordsOf(app, QStringLiteral("us")).size()), found.count);
}

// A reply of another shape than the one asked for is the find's failure, never a search
// that found nothing: the task fails with the reason, so the list offers Retry.
TEST_F(KeywordFinderTest, AnAnswerOfAnotherShapeFailsTheFind)
{
    struct Row
    {
        const char *name;
        // Raw text and not Json, because modelSays could send only well-formed JSON and the last
        // row needs words around it.
        QString content; // what the model says, as it says it
        // When this is empty, the task still has to fail with some error, but its wording is not
        // compared.
        QString error;
    };
    const QString misfit = QStringLiteral("The AI's answer did not fit what was asked.");
    const std::vector<Row> rows = {
        {"the required field missing", QStringLiteral(R"({"phrases": [{"phrase": "budget planner"}]})"), misfit},
        {"a wrong type", QStringLiteral(R"({"keywords": "budget planner, monthly budget"})"), misfit},
        {"an item of a wrong type", QStringLiteral(R"({"keywords": [{"phrase": 42}]})"), misfit},
        {"extra text around two answers", QStringLiteral(R"(Sure! {"keywords": []} or maybe {"keywords": 1})"),
         QString()},
    };
    start({budgetHints()});
    const TrackedApp app = addApp(QStringLiteral("a1"), EAppKind::mine, {QStringLiteral("us")});
    addKeyword(app, QStringLiteral("us"), QStringLiteral("budget"));
    // One snapshot serves all rows, since no row may change the stored keywords. It includes the
    // proof, so "budget" has to remain unchecked.
    const std::vector<Kept> before = keywordsOf(app, QStringLiteral("us"));
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const QString content = row.content;
        ai.setScenario([content](const AiStandIn::Request &) {
            return AiStandIn::json(
                Json{{"choices", Json::array({{{"message", {{"content", content.toStdString()}}}}})}});
        });
        KeywordsAndScanRequest request;
        request.app = app;
        request.markets = {QStringLiteral("us")};
        request.find.brands = {true, false};
        const auto requester = services->make<KeywordsAndScanRequester>();
        const std::optional<ScanRequestOutcome> outcome = (*requester)(request);
        ASSERT_TRUE(outcome && outcome->findTask);
        TaskQueue &queue = services->resolve<TaskQueue>();
        ASSERT_TRUE(spinUntil([&] { return queue.findTaskById(outcome->findTask->id)->isFinished(); }));
        const TaskRecord found = *queue.findTaskById(outcome->findTask->id);
        EXPECT_EQ(found.state, ETaskState::failed);
        // The text is read only after it is known to be there, and a failed task without a reason
        // is itself a failure of this test.
        ASSERT_TRUE(found.error);
        if (!row.error.isEmpty()) {
            EXPECT_EQ(*found.error, row.error);
        }
        // Trouble with the AI is also how a search that went on without it would be marked. It has
        // to be empty here, as the find failed instead of falling back.
        EXPECT_FALSE(found.aiTrouble) << "not a search without the AI";
        EXPECT_EQ(keywordsOf(app, QStringLiteral("us")), before) << "nothing stored changes";
        // The scan is optional in the outcome. If there is one, it is waited for, so that the next
        // row's request does not meet a scan still at work.
        if (outcome->scanTask) {
            ASSERT_TRUE(spinUntil([&] { return queue.findTaskById(outcome->scanTask->id)->isFinished(); }));
        }
    }
}

// The workers over the markets: failures counted, a bad key stops new markets, all
// failing fails the task, and every market counts exactly its steps.
TEST(MarketWorkers, OutcomesOfTheMarkets)
{
    struct Row
    {
        const char *name;
        int workers;
        // A market that is missing from the map, or present with no value, succeeds.
        std::map<QString, std::optional<EActionFailure>> failures; // by market
        QStringList markets;
        TaskOutcome expected;
        QStringList started;
    };
    const auto outcome = [](int count, int issues, std::optional<QString> issue, std::optional<QString> error) {
        TaskOutcome out;
        out.count = count;
        out.issues = issues;
        out.issue = std::move(issue);
        out.error = std::move(error);
        return out;
    };
    const QStringList three{QStringLiteral("us"), QStringLiteral("gb"), QStringLiteral("ca")};
    // One worker makes the failure rows exact. With "gb" offline, "us" and "ca" give a count of 2
    // and one issue. When both markets fail, the error is the first one, "us failed", and the
    // issues are 0. With a bad key at "gb" the count keeps the 1 from "us", and "ca" is never
    // started.
    const std::vector<Row> rows = {
        {"all good", 4, {}, three, outcome(3, 0, std::nullopt, std::nullopt), three},
        {"the second fails offline",
         1,
         {{QStringLiteral("gb"), EActionFailure::offline}},
         three,
         outcome(2, 1, QStringLiteral("gb failed"), std::nullopt),
         three},
        {"every market fails: the first failure fails the task",
         1,
         {{QStringLiteral("us"), EActionFailure::offline}, {QStringLiteral("gb"), EActionFailure::limited}},
         {QStringLiteral("us"), QStringLiteral("gb")},
         outcome(0, 0, std::nullopt, QStringLiteral("us failed")),
         {QStringLiteral("us"), QStringLiteral("gb")}},
        {"a bad key stops new markets and keeps the rows",
         1,
         {{QStringLiteral("gb"), EActionFailure::badKey}},
         three,
         outcome(1, 0, std::nullopt, QStringLiteral("gb failed")),
         {QStringLiteral("us"), QStringLiteral("gb")}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        QStringList started;
        std::vector<std::pair<int, int>> reports;
        // The market and the step function are taken by value because this is a coroutine: its
        // frame keeps copies, while references could outlive what they point to. The captured row
        // and list are locals that stay alive until awaitTask returns.
        MarketWork work = [&row, &started](QString market, bool,
                                           std::function<void()> step) -> QCoro::Task<MarketFindResult> {
            started << market;
            step(); // one of three; the rest are topped up when it ends
            const auto failure = row.failures.find(market);
            // The exception is stored in the coroutine's task and reaches the workers when they
            // await it. The message holds the market's name, which tells the rows whose failure
            // was reported.
            if (failure != row.failures.end() && failure->second)
                throw OperationError(*failure->second, market + QStringLiteral(" failed"));
            // Each successful market adds 1, so the count of the outcome equals the number of
            // markets that succeeded.
            co_return MarketFindResult{1, std::nullopt, std::nullopt};
        };
        const TaskOutcome got = awaitTask(runMarketWorkers(
            row.workers, row.markets, work, 3,
            [&reports](int done, int marketsDone) { reports.emplace_back(done, marketsDone); },
            std::make_shared<CancelToken>()));
        EXPECT_EQ(got, row.expected);
        EXPECT_EQ(started, row.started);
        ASSERT_FALSE(reports.empty());
        // The count of steps done may stand still between two reports but must not fall, even
        // where a market fails after its first step.
        for (std::size_t i = 1; i < reports.size(); ++i)
            EXPECT_GE(reports[i].first, reports[i - 1].first);
    }
}
