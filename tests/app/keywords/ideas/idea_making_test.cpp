/*
 * Exercises createIdea, which turns a draft into an idea app with its keywords and rivals, on a
 * real database file. The fixture puts the app and rival stores beside the keyword store of the
 * same file and records what they announce. The tests follow one full draft into its rows and
 * announcements, then the choice of markets when the draft names none, and last a refused insert,
 * after which neither rows nor announcements may remain.
 */
#include "app/keywords/ideas/idea_making.h"
#include "tests/app/keywords/ops/ops_fixture.h"

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::test;

namespace {

// The keyword fixture with the apps and rivals of the same file, and every
// announcement of the three stores.
struct IdeaFixture : KeywordOpsFixture
{
    AppsRepository apps{db};
    RivalsStore rivals{db};
    // Built from the two stores above and the base fixture's keyword store, so it has to be
    // declared after them.
    IdeaStores stores{apps, keywords, rivals};
    std::vector<AppChangeEvent> appEvents;
    QStringList rivalEvents;

    IdeaFixture()
    {
        QObject::connect(&apps, &AppsRepository::changed,
                         [this](const AppChangeEvent &event) { appEvents.push_back(event); });
        QObject::connect(&rivals, &RivalsStore::rivalsChanged, [this](const QString &id) { rivalEvents << id; });
    }

    // Puts an app in place before the idea is made. Its own announcement is dropped again, so that
    // appEvents holds only what createIdea causes.
    void seedApp(const QString &id, EAppKind kind, qint64 order)
    {
        TrackedApp app;
        app.id = id;
        app.name = id;
        app.kind = kind;
        app.order = order;
        app.markets = {QStringLiteral("us")};
        app.since = clock->now();
        await(apps.addApp(app));
        // Settling comes before the clear: an announcement still on its way would otherwise land
        // in the emptied list and be counted as the idea's.
        settle();
        appEvents.clear();
    }
};

AppCard rivalCard()
{
    AppCard card;
    card.id = QStringLiteral("1444383602");
    card.name = QStringLiteral("Shift Days");
    card.subtitle = QStringLiteral("Rota & rest");
    card.developer = QStringLiteral("Rota Works");
    card.ratings = 812;
    return card;
}

// Fills every part of a draft with untidy input: outer blanks, a phrase given twice in different
// spelling, a copied keyword that repeats a phrase, and one from a market the idea lacks.
IdeaDraft fullDraft()
{
    // Carries a brand mark and a confirmed proof, yet "nurse rota" is also among the draft's
    // phrases. The stored "us" row is expected unmarked and unchecked, which shows that the phrase
    // is kept and the copy skipped.
    TrackedKeyword usKeyword = storedKeyword("k1", "other", "us", "nurse rota");
    usKeyword.brand = true;
    usKeyword.proof = EKeywordProof::confirmed;
    IdeaDraft draft;
    draft.name = QStringLiteral("  Nurse Shift Planner ");
    // The outer tab and space are to go, while the markup, the ampersand and the emoji inside must
    // be stored unchanged.
    draft.about = QStringLiteral("\tPlans <b>night</b> shifts & swaps 🩺 ");
    draft.store = EStore::appStore;
    draft.markets = {QStringLiteral("us"), QStringLiteral("de")};
    draft.category = QStringLiteral("6013");
    // The first two become the same phrase once case and the double space are evened out, so three
    // entries give two keywords in each market.
    draft.phrases = {QStringLiteral("Shift  Planner"), QStringLiteral("shift planner"), QStringLiteral("nurse rota")};
    // The "fr" keyword has no market of the idea to go to.
    draft.keywordsToCopy = {usKeyword, storedKeyword("k2", "other", "fr", "planning infirmier"),
                            storedKeyword("k3", "other", "de", "dienstplan")};
    draft.rivalCards = {rivalCard()};
    return draft;
}

} // namespace

TEST(CreateIdea, WritesTheIdeaItsPhrasesCopiesAndRivalsOnce)
{
    IdeaFixture f;
    // The orders 3 and 9 tell the groups apart: a new idea goes after the last idea and gets 4,
    // while counting across all kinds would give 10.
    f.seedApp("old-idea", EAppKind::idea, 3);
    f.seedApp("mine", EAppKind::mine, 9);
    // Seeding wrote to the log too; emptied here, it counts only the transactions of createIdea.
    f.log.clear();

    const TrackedApp idea = await(createIdea(f.stores, fullDraft(), {}));
    f.settle();
    // The idea, its keywords and its rival share one transaction, which is what lets a refused
    // insert take everything back.
    EXPECT_EQ(f.log.count("BEGIN"), 1);

    const auto rows = pythonRows(f.path,
                                 QStringLiteral("SELECT id, store_id, store, name, developer, categories, "
                                                "kind, folder_id, markets, about, \"order\" FROM "
                                                "d_b_app_items WHERE id = '%1'")
                                     .arg(idea.id));
    ASSERT_EQ(rows.size(), 1u);
    // An idea has no store app yet and starts outside the folders, so both columns must be NULL
    // and not empty text.
    EXPECT_TRUE(rows[0]["store_id"].is_null());
    EXPECT_TRUE(rows[0]["folder_id"].is_null());
    EXPECT_EQ(rows[0]["store"], "appStore");
    EXPECT_EQ(rows[0]["name"], "Nurse Shift Planner");
    EXPECT_EQ(rows[0]["developer"], "");
    EXPECT_EQ(rows[0]["kind"], "idea");
    EXPECT_EQ(rows[0]["about"], "Plans <b>night</b> shifts & swaps 🩺");
    EXPECT_EQ(rows[0]["order"], 4);
    // Looks only for the category inside the stored text; its exact value is checked on the
    // returned idea below.
    EXPECT_NE(rows[0]["categories"].get<std::string>().find("6013"), std::string::npos) << rows[0];
    EXPECT_EQ(idea.markets, (QStringList{"us", "de"}));
    EXPECT_EQ(idea.categories, QStringList{"6013"});

    // Phrases in each market, then the copies; a phrase the market got already is not doubled.
    const auto keywords = pythonRows(f.path,
                                     QStringLiteral("SELECT market_code, phrase, brand, proof FROM "
                                                    "d_b_keyword_items WHERE app_id = '%1' ORDER BY rowid")
                                         .arg(idea.id));
    // Rows come in the order they were inserted, and the comparison holds that order. Two phrases
    // in two markets give four rows and "dienstplan" the fifth; the "us" copy repeats a phrase and
    // the "fr" one has no market here.
    EXPECT_EQ(keywords, nlohmann::json::parse(R"([
        {"market_code": "us", "phrase": "shift planner", "brand": 0, "proof": "unchecked"},
        {"market_code": "us", "phrase": "nurse rota", "brand": 0, "proof": "unchecked"},
        {"market_code": "de", "phrase": "shift planner", "brand": 0, "proof": "unchecked"},
        {"market_code": "de", "phrase": "nurse rota", "brand": 0, "proof": "unchecked"},
        {"market_code": "de", "phrase": "dienstplan", "brand": 0, "proof": "unchecked"}])"));

    const auto rivals = pythonRows(f.path,
                                   QStringLiteral("SELECT for_app_id, app_id, name, subtitle, developer, "
                                                  "ratings FROM d_b_rival_items"));
    ASSERT_EQ(rivals.size(), 1u);
    EXPECT_EQ(rivals[0]["for_app_id"], idea.id.toStdString());
    EXPECT_EQ(rivals[0]["app_id"], "1444383602");
    EXPECT_EQ(rivals[0]["subtitle"], "Rota & rest");
    EXPECT_EQ(rivals[0]["ratings"], 812);

    // Each store announces once for the whole idea: the five keyword rows give a single entry in
    // changes, not five.
    ASSERT_EQ(f.appEvents.size(), 1u);
    EXPECT_EQ(f.appEvents[0].kind, ChangeKind::added);
    EXPECT_EQ(f.changes, (std::vector<KeywordOpsFixture::Change>{{idea.id, true}}));
    EXPECT_EQ(f.rivalEvents, QStringList{idea.id});
    // The cached app must equal the returned one, so a later reader of the cache sees the same
    // markets, order and texts.
    EXPECT_EQ(f.apps.cached(idea.id), idea);
}

TEST(CreateIdea, TakesTheStoresStarterMarketsWhenNoneAreGiven)
{
    struct Case
    {
        const char *name;
        EStore store;
        QStringList starter;
        QStringList expected;
    };
    // The App Store case names "de" twice and expects it once, in first place. Google Play's
    // markets take the "gp-" prefix. An empty starter list is allowed and leaves the idea without
    // markets.
    const std::vector<Case> cases = {
        {"app store", EStore::appStore, {"de", "us", "de"}, {"de", "us"}},
        {"google play", EStore::googlePlay, {"de", "us"}, {"gp-de", "gp-us"}},
        {"no starter market", EStore::ruStore, {}, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        IdeaFixture f;
        IdeaDraft draft;
        draft.about = QStringLiteral("a tiny habit tracker");
        draft.store = c.store;
        draft.phrases = {QStringLiteral("habit")};
        const TrackedApp idea = await(createIdea(f.stores, draft, c.starter));
        EXPECT_EQ(idea.markets, c.expected);
        const auto keywords = pythonRows(f.path, "SELECT market_code FROM d_b_keyword_items ORDER BY rowid");
        // With one phrase, each market gets one keyword, so the counts are 2, 2 and 0. No filter
        // by app is needed, as every case has a fresh file.
        EXPECT_EQ(keywords.size(), size_t(c.expected.size()));
    }
}

TEST(CreateIdea, ARefusedWriteLeavesNothingAndAnnouncesNothing)
{
    // Each entry refuses the insert into another of the three tables, so the failure falls at a
    // different step of the same creation.
    const std::vector<std::pair<const char *, const char *>> refusals = {
        {"the idea row", "d_b_app_items"},
        {"a phrase", "d_b_keyword_items"},
        {"the rival", "d_b_rival_items"},
    };
    for (const auto &[name, table] : refusals) {
        SCOPED_TRACE(name);
        IdeaFixture f;
        // Seeded before the trigger exists, since a trigger on the apps table would refuse this
        // row as well.
        f.seedApp("mine", EAppKind::mine, 0);
        RawDatabase raw(f.path);
        // RAISE(ABORT) undoes only the statement that failed. Rows written earlier in the
        // transaction go only when createIdea's transaction is rolled back, which the counts below
        // check.
        raw.exec(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON %1 BEGIN SELECT RAISE(ABORT, 'refused'); END")
                     .arg(QLatin1String(table)));

        EXPECT_THROW(await(createIdea(f.stores, fullDraft(), {})), DatabaseError);
        // Gives a late announcement the time to arrive, so that the empty lists below mean
        // something.
        f.settle();

        // The one app left is the seeded "mine".
        EXPECT_EQ(raw.integer("SELECT count(*) FROM d_b_app_items"), 1);
        EXPECT_EQ(raw.integer("SELECT count(*) FROM d_b_keyword_items"), 0);
        EXPECT_EQ(raw.integer("SELECT count(*) FROM d_b_rival_items"), 0);
        EXPECT_EQ(raw.column("PRAGMA integrity_check"), QStringList{"ok"});
        EXPECT_TRUE(f.appEvents.empty());
        EXPECT_TRUE(f.changes.empty());
        EXPECT_TRUE(f.rivalEvents.empty());
        // Read through the repository and not the raw file: it must still answer after the failure
        // and know only the seeded app.
        EXPECT_EQ(await(f.apps.loadAllApps()).size(), 1u);
    }
}
