/*
 * Merges an idea into a tracked app over a database file and checks what the merge returns, what
 * the app tracks afterwards and what is left of the idea. A test builds a fixture that stores both
 * apps with their keywords, runs the merge through it and reads the tables back from the file by
 * path. The second test blocks the delete with a trigger, so that the merge stops halfway and has
 * to be repeated.
 */
#include "app/core/util/enum_names.h"
#include "app/keywords/ideas/idea_merging.h"
#include "tests/app/keywords/ops/ops_fixture.h"

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::test;

namespace {

// The id doubles as the name, and the fixed UTC time keeps the stored rows the same on every run.
TrackedApp storedApp(const QString &id, EAppKind kind, QStringList markets)
{
    TrackedApp app;
    app.id = id;
    app.name = id;
    app.kind = kind;
    app.markets = std::move(markets);
    app.since = QDateTime(QDate(2026, 1, 5), QTime(8, 0), Qt::UTC);
    return app;
}

TrackedKeyword hidden(TrackedKeyword keyword)
{
    keyword.muted = true;
    return keyword;
}

// An idea with shown keywords in "us" and "de", hidden ones in "us" and "jp", and an
// app that tracks "a" in "us" already.
struct MergeFixture : KeywordOpsFixture
{
    AppsRepository apps{db};
    TrackedApp idea = storedApp("idea", EAppKind::idea, {"us", "de", "jp"});
    QStringList stopped;

    explicit MergeFixture(const QStringList &appMarkets)
    {
        await(apps.addApp(idea));
        await(apps.addApp(storedApp("app", EAppKind::mine, appMarkets)));
        // Keywords i1 and a1 hold the same phrase in "us", so copying i1 would be a duplicate. i3
        // and i5 are muted, and "jp" has no other keyword.
        seed({storedKeyword("i1", "idea", "us", "a"), storedKeyword("i2", "idea", "us", "b"),
              hidden(storedKeyword("i3", "idea", "us", "e")), storedKeyword("i4", "idea", "de", "c"),
              hidden(storedKeyword("i5", "idea", "jp", "f")), storedKeyword("a1", "app", "us", "a")});
        settle();
        changes.clear();
    }

    // The callback only notes the id it is given, so a test can check for which app tasks were to
    // be stopped.
    IdeaMerge merge()
    {
        return await(
            mergeIdeaIntoApp(apps, keywords, idea, *apps.cached("app"), [this](const QString &id) { stopped << id; }));
    }

    nlohmann::json appPhrases()
    {
        return pythonRows(path,
                          "SELECT market_code, phrase FROM d_b_keyword_items WHERE app_id = 'app' "
                          "ORDER BY market_code, phrase");
    }

    // Adds the idea's own row to its keyword rows: 1 + 5 = 6 while untouched, 0 once both are
    // gone.
    qint64 ideaRows()
    {
        RawDatabase raw(path);
        return raw.integer("SELECT count(*) FROM d_b_app_items WHERE id = 'idea'") +
            raw.integer("SELECT count(*) FROM d_b_keyword_items WHERE app_id = 'idea'");
    }
};

} // namespace

TEST(MergeIdeaIntoApp, CopiesShownKeywordsOfTrackedMarketsAndDeletesTheIdea)
{
    struct Case
    {
        const char *name;
        QStringList appMarkets;
        IdeaMerge expected;
        const char *phrases;
    };
    // The first number counts copied keywords: with "us" and "de" tracked these are "b" and "c",
    // as "a" is already there. The second is 1 when "de" is left out and 2 when "us" is left out
    // too. "jp" never adds to it, because its one keyword is hidden.
    const std::vector<Case> cases = {
        {"only us tracked", {"us"}, {1, 1}, R"([["us", "a"], ["us", "b"]])"},
        {"us and de tracked", {"us", "de"}, {2, 0}, R"([["de", "c"], ["us", "a"], ["us", "b"]])"},
        {"no market tracked", {}, {0, 2}, R"([["us", "a"]])"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        MergeFixture f(c.appMarkets);
        EXPECT_EQ(f.merge(), c.expected);
        nlohmann::json pairs = nlohmann::json::array();
        for (const auto &row : f.appPhrases())
            pairs.push_back({row["market_code"], row["phrase"]});
        EXPECT_EQ(pairs, nlohmann::json::parse(c.phrases));
        EXPECT_EQ(f.ideaRows(), 0);
        EXPECT_EQ(f.stopped, QStringList{"idea"});
        EXPECT_FALSE(f.apps.cached("idea"));
    }
}

TEST(MergeIdeaIntoApp, RefusesItselfAndCopiesNothingTwiceAfterAFailedDelete)
{
    MergeFixture f({"us", "de"});
    // An idea given as its own target must be refused before anything is deleted, so all six rows
    // remain.
    EXPECT_THROW(await(mergeIdeaIntoApp(f.apps, f.keywords, f.idea, f.idea)), ArgumentError);
    EXPECT_EQ(f.ideaRows(), 6);

    RawDatabase raw(f.path);
    // The trigger aborts only deletes of the idea's keywords, so the copying goes through and the
    // failure comes afterwards.
    raw.exec("CREATE TRIGGER refuse BEFORE DELETE ON d_b_keyword_items WHEN OLD.app_id = 'idea' "
             "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    EXPECT_THROW(f.merge(), DatabaseError);
    EXPECT_EQ(f.ideaRows(), 6);
    EXPECT_EQ(raw.column("PRAGMA integrity_check"), QStringList{"ok"});
    const auto copied = f.appPhrases();
    // "a", "b" and "c": the copies outlive the failed delete, while the idea keeps all its rows.
    EXPECT_EQ(copied.size(), 3u);

    raw.exec("DROP TRIGGER refuse");
    // The repeated merge finds each shown phrase in the app already, so it counts nothing and only
    // deletes the idea.
    EXPECT_EQ(f.merge(), (IdeaMerge{0, 0}));
    EXPECT_EQ(f.appPhrases(), copied);
    EXPECT_EQ(f.ideaRows(), 0);
}
