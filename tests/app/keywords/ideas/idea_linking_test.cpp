// Linking an idea to the store app it became, over a real database file read back by
// python3's sqlite3.

#include "app/core/db/sqlite_session.h"
#include "app/core/util/enum_names.h"
#include "app/core/util/failures.h"
#include "app/keywords/ideas/idea_linking.h"
#include "tests/app/keywords/ops/ops_fixture.h"

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::test;

namespace {

TrackedApp storedApp(const QString &id, EAppKind kind, qint64 order, std::optional<QString> storeId = {})
{
    TrackedApp app;
    app.id = id;
    app.name = id;
    app.kind = kind;
    app.order = order;
    app.storeId = std::move(storeId);
    app.markets = {QStringLiteral("us"), QStringLiteral("de")};
    app.since = QDateTime(QDate(2026, 1, 5), QTime(8, 0), Qt::UTC);
    return app;
}

AppCard foundCard()
{
    AppCard card;
    card.id = QStringLiteral("1444383602");
    card.name = QStringLiteral("Shift Days");
    card.developer = QStringLiteral("Rota Works");
    return card;
}

// Two own apps, a competitor, and two ideas; the first idea ("idea") watches a chart
// category, lives in no folder and has idea reports in two markets.
struct LinkFixture : KeywordOpsFixture
{
    AppsRepository apps{db};
    std::vector<AppChangeEvent> events;
    QStringList asked; // what the card reader and the listing reader were asked

    LinkFixture()
    {
        TrackedApp idea = storedApp("idea", EAppKind::idea, 0);
        idea.categories = {QStringLiteral("6013")};
        idea.about = QStringLiteral("Plans nurses' shifts");
        for (const auto &app : {storedApp("mine-1", EAppKind::mine, 0, QStringLiteral("111111")),
                                storedApp("mine-2", EAppKind::mine, 1, QStringLiteral("222222")),
                                storedApp("rival", EAppKind::competitor, 0, QStringLiteral("333333")), idea,
                                storedApp("idea-2", EAppKind::idea, 1)})
            await(apps.addApp(app));
        seed({storedKeyword("k1", "idea", "us", "nurse rota")});
        RawDatabase raw(path);
        raw.exec("INSERT INTO d_b_idea_report_items VALUES ('idea', 'us', '{}', '2026-01-06T08:00:00.000'), "
                 "('idea', 'de', '{}', '2026-01-06T08:00:00.000'), "
                 "('idea-2', 'us', '{}', '2026-01-06T08:00:00.000')");
        settle();
        QObject::connect(&apps, &AppsRepository::changed,
                         [this](const AppChangeEvent &event) { events.push_back(event); });
    }

    IdeaLinkServices services()
    {
        IdeaLinkServices services{apps, {}, {}};
        services.readFullCard = [this](AppCard card, QString market) -> QCoro::Task<FullCard> {
            asked << "card " + card.id + " " + market;
            card.genre = QStringLiteral("Medical");
            card.iconUrl = QStringLiteral("https://icons.example/1.png");
            co_return FullCard{card, std::nullopt};
        };
        services.fetchListings = [this](TrackedApp app, QString market) -> QCoro::Task<void> {
            asked << "listings " + app.id + " " + market;
            co_return;
        };
        return services;
    }

    std::optional<LinkedIdea> link(EAppKind kind, IdeaLinkServices with)
    {
        return await(linkIdeaToStoreApp(with, *apps.cached("idea"), foundCard(), QStringLiteral("de"), kind));
    }

    nlohmann::json appRows()
    {
        return pythonRows(path,
                          "SELECT id, store_id, name, developer, genre, icon_url, store_url, categories, kind, "
                          "folder_id, markets, about, since, \"order\" FROM d_b_app_items ORDER BY id");
    }

    nlohmann::json row(const char *id)
    {
        for (const auto &row : appRows())
            if (row["id"] == id)
                return row;
        return nullptr;
    }

    QStringList reportsOf() const
    {
        return RawDatabase(path).column(
            "SELECT app_id || ' ' || market_code FROM d_b_idea_report_items ORDER BY app_id, market_code");
    }
};

} // namespace

// The idea keeps its id, keywords, markets, category, about and since; takes the card's
// facts and store id; goes to the end of the chosen kind's group while the ideas close
// up; loses its idea reports (the other idea keeps its own).
TEST(LinkIdeaToStoreApp, TheIdeaBecomesTheStoreAppUnderItsId)
{
    struct Case
    {
        const char *name;
        EAppKind kind;
        qint64 order;
        std::optional<QString> storeUrl; // on the read card
        const char *storedUrl;
    };
    const std::vector<Case> cases = {
        {"mine, link of the market", EAppKind::mine, 2, std::nullopt, "https://apps.apple.com/de/app/id1444383602"},
        {"competitor, card's own link", EAppKind::competitor, 1, QStringLiteral("https://apps.apple.com/x/id1"),
         "https://apps.apple.com/x/id1"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        LinkFixture f;
        auto with = f.services();
        if (c.storeUrl) {
            auto read = with.readFullCard;
            with.readFullCard = [read, url = *c.storeUrl](AppCard card, QString market) -> QCoro::Task<FullCard> {
                card.storeUrl = url;
                auto reading = read(std::move(card), std::move(market));
                co_return co_await reading;
            };
        }
        const auto linked = f.link(c.kind, with);
        ASSERT_TRUE(linked);
        EXPECT_EQ(linked->note, std::nullopt);
        EXPECT_EQ(linked->app.id, "idea");
        EXPECT_EQ(linked->app.kind, c.kind);

        const auto row = f.row("idea");
        EXPECT_EQ(row["store_id"], "1444383602");
        EXPECT_EQ(row["name"], "Shift Days");
        EXPECT_EQ(row["developer"], "Rota Works");
        EXPECT_EQ(row["genre"], "Medical");
        EXPECT_EQ(row["icon_url"], "https://icons.example/1.png");
        EXPECT_EQ(row["store_url"], c.storedUrl);
        EXPECT_EQ(row["categories"], R"(["6013"])");
        EXPECT_EQ(row["kind"], enumName(c.kind).toStdString());
        EXPECT_EQ(row["order"], c.order);
        EXPECT_EQ(row["markets"], R"(["us","de"])");
        EXPECT_EQ(row["about"], "Plans nurses' shifts");
        EXPECT_EQ(row["since"], f.row("mine-1")["since"]);
        EXPECT_EQ(f.row("idea-2")["order"], 0) << "the ideas close up";
        EXPECT_EQ(f.reportsOf(), QStringList{"idea-2 us"});
        EXPECT_EQ(RawDatabase(f.path).integer("SELECT count(*) FROM d_b_keyword_items WHERE app_id = 'idea'"), 1);
        EXPECT_EQ(f.asked, QStringList({"card 1444383602 de", "listings idea de"}));

        // The cache and the announcement carry the row as stored.
        EXPECT_EQ(f.apps.cached("idea")->storeId, QStringLiteral("1444383602"));
        EXPECT_EQ(f.apps.cached("idea-2")->order, 0);
        f.settle();
        ASSERT_FALSE(f.events.empty());
        EXPECT_EQ(f.events.front().kind, ChangeKind::updated);
        EXPECT_EQ(f.events.front().value, *f.apps.cached("idea"));
    }
}

// A card tracked already gives none and changes nothing, whether it was tracked before
// the link began or got tracked while its card was read (the apps' unique store id
// refuses the write). A card that could not be read links with the note; a listing
// read that fails is ignored.
TEST(LinkIdeaToStoreApp, TrackedCardsGiveNoneAndReadFailuresStayNotes)
{
    {
        SCOPED_TRACE("tracked before");
        LinkFixture f;
        TrackedApp tracked = storedApp("other", EAppKind::competitor, 1, foundCard().id);
        await(f.apps.addApp(tracked));
        const auto before = f.appRows();
        EXPECT_EQ(f.link(EAppKind::mine, f.services()), std::nullopt);
        EXPECT_EQ(f.appRows(), before);
        EXPECT_TRUE(f.asked.isEmpty()) << "no card is read";
        EXPECT_EQ(f.reportsOf().size(), 3);
    }
    {
        SCOPED_TRACE("tracked while the card was read");
        LinkFixture f;
        auto with = f.services();
        with.readFullCard = [&f](AppCard card, QString) -> QCoro::Task<FullCard> {
            auto adding = f.apps.addApp(storedApp("raced", EAppKind::competitor, 1, card.id));
            co_await adding;
            co_return FullCard{card, std::nullopt};
        };
        const auto idea = f.row("idea");
        EXPECT_EQ(f.link(EAppKind::mine, with), std::nullopt);
        EXPECT_EQ(f.row("idea"), idea);
        EXPECT_EQ(f.row("raced")["store_id"], "1444383602");
        EXPECT_EQ(f.apps.cached("idea")->kind, EAppKind::idea);
        EXPECT_EQ(f.reportsOf().size(), 3);
    }
    {
        SCOPED_TRACE("card unread, listings failing");
        LinkFixture f;
        auto with = f.services();
        with.readFullCard = [](AppCard card, QString) -> QCoro::Task<FullCard> {
            co_return FullCard{card, QStringLiteral("offline")};
        };
        with.fetchListings = [](TrackedApp, QString) -> QCoro::Task<void> {
            throw SourceError(StoreFailure::offline, QStringLiteral("no connection"));
            co_return;
        };
        const auto linked = f.link(EAppKind::competitor, with);
        ASSERT_TRUE(linked);
        EXPECT_EQ(linked->note, QStringLiteral("offline"));
        EXPECT_EQ(f.row("idea")["genre"], nullptr) << "the found card's values";
        EXPECT_EQ(f.row("idea")["store_id"], "1444383602");
    }
}

// A write that fails (a trigger refusing the row, or the reports' delete) throws one
// error and leaves the file, the orders and the cache as they were.
TEST(LinkIdeaToStoreApp, AFailedWriteLeavesEverythingAsItWas)
{
    const char *triggers[] = {
        "CREATE TRIGGER refuse BEFORE UPDATE OF store_id ON d_b_app_items BEGIN SELECT RAISE(ABORT, 'refused'); END",
        "CREATE TRIGGER refuse BEFORE DELETE ON d_b_idea_report_items BEGIN SELECT RAISE(ABORT, 'refused'); END",
        "CREATE TRIGGER refuse BEFORE UPDATE OF \"order\" ON d_b_app_items WHEN OLD.id = 'idea-2' "
        "BEGIN SELECT RAISE(ABORT, 'refused'); END",
    };
    for (const char *trigger : triggers) {
        SCOPED_TRACE(trigger);
        LinkFixture f;
        RawDatabase raw(f.path);
        raw.exec(trigger);
        const auto before = f.appRows();
        const auto cachedIdea = *f.apps.cached("idea");
        EXPECT_THROW(f.link(EAppKind::mine, f.services()), DatabaseError);
        EXPECT_EQ(f.appRows(), before);
        EXPECT_EQ(f.reportsOf().size(), 3);
        EXPECT_EQ(raw.column("PRAGMA integrity_check"), QStringList{"ok"});
        EXPECT_EQ(*f.apps.cached("idea"), cachedIdea);
        EXPECT_EQ(f.apps.cached("idea-2")->order, 1);
        f.settle();
        EXPECT_TRUE(f.events.empty());
    }
}
