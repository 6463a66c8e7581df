/*
 * Checks the mapping between records used in memory and the rows and JSON texts kept in the
 * database. Most tests turn a record into a row and read it back, then spoil one column and expect
 * the reader to throw. Enum values are stored by their exact names, lists as JSON texts, and app
 * cards in a compact form with short keys. Other tests cover the copy helpers, where leaving a
 * value out means keeping it, and the memory held by decoded lists. The market language lookup is
 * shared state that one test sets and clears again.
 */
#include "app/core/records/domain_records.h"
#include "app/core/records/number_records.h"
#include "tests/app/core/records/row_samples.h"

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::test;
using json = nlohmann::ordered_json;

namespace {

// Lists with more than one entry are used on purpose, because their order has to survive; a later
// test swaps the two markets and expects a different record.
TrackedApp sampleApp()
{
    TrackedApp app;
    app.id = trickyText(1);
    app.storeId = QStringLiteral("com.example.run");
    app.store = EStore::googlePlay;
    app.name = trickyText(2);
    app.developer = QStringLiteral("Dev");
    app.categories = {trickyText(3), QStringLiteral("Health")};
    app.kind = EAppKind::competitor;
    app.markets = {QStringLiteral("gp-us"), QStringLiteral("gp-gb")};
    app.about = QStringLiteral("about");
    app.since = QDateTime::fromSecsSinceEpoch(1'700'000'000);
    app.order = 3;
    return app;
}

// The number runs through id, name, rating count and icon, so a card in a wrong place is easy to
// recognise. Without the icon flag iconUrl stays unset, which is not the same as empty.
AppCard card(int n, bool icon = true)
{
    AppCard c;
    c.id = QStringLiteral("id%1").arg(n);
    c.name = QStringLiteral("App %1").arg(n);
    c.ratings = n;
    if (icon)
        c.iconUrl = QStringLiteral("https://icons/%1.png").arg(n);
    return c;
}

} // namespace

TEST(TrackedAppMapping, RoundTripsThroughItsRow)
{
    const TrackedApp app = sampleApp();
    EXPECT_EQ(trackedAppFromRow(trackedAppToRow(app)), app);
    EXPECT_EQ(trackedAppToRow(app).store, QStringLiteral("googlePlay"));

    // An idea has no store id and may have no categories. An empty list is stored as "[]" because
    // the list reader refuses an empty text, while a missing store id stays unset in the row.
    TrackedApp idea = app;
    idea.storeId.reset();
    idea.categories.clear();
    idea.kind = EAppKind::idea;
    const auto row = trackedAppToRow(idea);
    EXPECT_EQ(row.categories, QStringLiteral("[]"));
    EXPECT_FALSE(row.storeId.has_value());
    EXPECT_EQ(trackedAppFromRow(row), idea);
}

TEST(TrackedAppMapping, StoredNamesAndListsThatDoNotReadAreErrors)
{
    // Every case damages one column of a row that is otherwise good, so the exception can come
    // from that column alone.
    struct Case
    {
        const char *what;
        std::function<void(DBAppItem &)> spoil;
    };
    const std::vector<Case> cases = {
        {"capitalised store", [](DBAppItem &r) { r.store = "GooglePlay"; }},
        {"empty store", [](DBAppItem &r) { r.store = ""; }},
        {"unknown kind", [](DBAppItem &r) { r.kind = "rival"; }},
        {"categories not JSON", [](DBAppItem &r) { r.categories = "[\"a\""; }},
        {"categories not a list", [](DBAppItem &r) { r.categories = "{}"; }},
        {"markets with a number", [](DBAppItem &r) { r.markets = "[\"us\", 1]"; }},
    };
    for (const auto &c : cases) {
        // The row is built anew for each case; otherwise damage from an earlier case would still
        // be there and hide a column that is not checked.
        DBAppItem row = trackedAppToRow(sampleApp());
        c.spoil(row);
        EXPECT_ANY_THROW(trackedAppFromRow(row)) << c.what;
    }
    // The loop accepts any exception. For a wrong enum name the type is fixed here, since callers
    // may catch ArgumentError.
    DBAppItem row = trackedAppToRow(sampleApp());
    row.store = "GooglePlay";
    EXPECT_THROW(trackedAppFromRow(row), ArgumentError);
}

// Stored lists of texts, plain ones and ones that need the JSON reader, read to the same
// texts; what is not a list of texts fails either way.
TEST(TextListMapping, ReadsPlainAndEscapedTextsAlike)
{
    const std::vector<std::pair<const char *, QStringList>> reads{
        {R"(["1","22","333"])", {"1", "22", "333"}},
        {" \t[ \"a\" ,\r\n\"b\" ] \n", {"a", "b"}},
        {"[]", {}},
        {" [ ] ", {}},
        {R"([""])", {""}},
        {R"(["a\"b", "c\\d", "\u00e9"])", {"a\"b", "c\\d", QStringLiteral("\u00e9")}},
        {"[\"\xc3\xa9t\xc3\xa9\", \"\xe6\x97\xa5\xe6\x9c\xac\"]",
         {QStringLiteral("\u00e9t\u00e9"), QStringLiteral("\u65e5\u672c")}},
        {"[\"\xf0\x9f\x98\x80\"]", {QString::fromUtf8("\xf0\x9f\x98\x80")}},
        {R"(["\ud83d\ude00 x"])", {QString::fromUtf8("\xf0\x9f\x98\x80 x")}},
    };
    for (const auto &[text, expected] : reads)
        EXPECT_EQ(stringListFromJson(QString::fromUtf8(text)), expected) << text;

    // These are near misses: a comma too many or too few, a bracket missing or doubled, text after
    // the list, a raw tab inside a text (JSON wants control characters escaped), and values that
    // are not lists of texts. A lenient reader would let some of them through.
    const std::vector<const char *> failures{
        "",           " ",         "[",          R"(["a",])",     R"(["a")", R"(["a" "b"])", R"([1])", R"(["a", 1])",
        R"(["a"] x)", R"(["a"]])", "[\"a\tb\"]", R"({"a": "b"})", R"("a")",  R"([,"a"])",
    };
    // Texts can take either of two readers, so the check asks for std::exception and not for one
    // exact type.
    for (const char *text : failures)
        EXPECT_THROW(stringListFromJson(QString::fromUtf8(text)), std::exception) << text;
}

TEST(TrackedAppMapping, CopyReplacesOnlyWhatIsGiven)
{
    const TrackedApp app = sampleApp();
    EXPECT_EQ(copyTrackedApp(app), app);
    // Arguments go by position and nullopt means "keep", so the three before the text leave their
    // fields alone.
    const auto copy = copyTrackedApp(app, std::nullopt, std::nullopt, std::nullopt, QStringLiteral("new"));
    EXPECT_EQ(copy.about, QStringLiteral("new"));
    // Putting the old text back must give the original again, which shows that the copy changed
    // nothing besides about.
    EXPECT_EQ(copy.withAbout(app.about), app);
    // Market order counts.
    EXPECT_NE(app.withMarkets({QStringLiteral("gp-gb"), QStringLiteral("gp-us")}), app);
}

TEST(TrackedKeywordMapping, RoundTripsAndRefusesUnknownNames)
{
    DBKeywordItem row = fullRow<DBKeywordItem>();
    // These two columns hold enum names, so they need names that exist before the row can be read
    // at all.
    row.origin = "listing";
    row.proof = "confirmed";
    const auto keyword = trackedKeywordFromRow(row);
    EXPECT_EQ(keyword.origin, EKeywordOrigin::listing);
    EXPECT_EQ(keyword.proof, EKeywordProof::confirmed);
    EXPECT_EQ(trackedKeywordToRow(keyword), row);
    // One capital letter is enough for refusal: stored names are matched exactly, case included.
    row.proof = "Confirmed";
    EXPECT_THROW(trackedKeywordFromRow(row), ArgumentError);
}

TEST(CompactAppCard, WritesKeysOnlyUnderTheirConditions)
{
    struct Case
    {
        AppCard card;
        bool withIcon;
        std::string expected;
    };
    // This card has every optional field set, so the last case shows the full set of keys and the
    // order they are written in.
    AppCard full = card(7);
    full.subtitle = "Sub";
    full.developer = "Dev";
    full.stars = 4.5;
    full.installs = 1000;
    full.installsBelow = 5000;
    full.storeUrl = "https://store";
    full.genre = "Health";
    // The icon key needs both an address and the flag: card 1 has no address, card 2 has one but
    // the flag is off, card 3 has both. Subtitle and developer are left out when empty. The dumped
    // texts are compared, so the order of the keys is part of the format.
    const std::vector<Case> cases = {
        {card(1, false), true, R"({"id":"id1","n":"App 1","r":1})"},
        {card(2), false, R"({"id":"id2","n":"App 2","r":2})"},
        {card(3), true, R"({"id":"id3","n":"App 3","r":3,"i":"https://icons/3.png"})"},
        {full, true,
         R"({"id":"id7","n":"App 7","s":"Sub","d":"Dev","r":7,"st":4.5,"in":1000,"ib":5000,"i":"https://icons/7.png"})"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(compactAppCardJson(c.card, c.withIcon).dump(), c.expected);

    // Store address and genre do not survive the compact form.
    AppCard expected = full;
    expected.storeUrl.reset();
    expected.genre.reset();
    // The icon flag is left at its default here, and the icon is expected back, so cards carry
    // their icons unless the caller says otherwise.
    EXPECT_EQ(appCardFromCompactJson(compactAppCardJson(full)), expected);
}

TEST(CompactAppCard, ReadsLenientlyOnlyWhereAllowed)
{
    // A whole number is accepted for the stars and read as 4.0. The missing subtitle reads as an
    // empty text, but the missing icon stays unset.
    const auto plain = appCardFromCompactJson(json::parse(R"({"id":"a","n":"A","r":0,"st":4})"));
    EXPECT_EQ(plain.stars, 4.0);
    EXPECT_EQ(plain.subtitle, QString());
    EXPECT_FALSE(plain.iconUrl.has_value());
    // A null subtitle is treated like one that is not there.
    EXPECT_EQ(appCardFromCompactJson(json::parse(R"({"id":"a","n":"A","r":0,"s":null})")).subtitle, QString());
    // Id, name and rating count are required and must have the right type. Counts must be whole
    // (1.5 and 2.5 fail), a number in quotes is not a number, and a card must be an object.
    for (const char *bad : {R"({"n":"A","r":0})", R"({"id":1,"n":"A","r":0})", R"({"id":"a","n":"A"})",
                            R"({"id":"a","n":"A","r":1.5})", R"({"id":"a","n":"A","r":0,"st":"4"})",
                            R"({"id":"a","n":"A","r":0,"in":2.5})", R"({"id":"a","n":"A","r":0,"i":3})", R"([1])"})
        EXPECT_THROW(appCardFromCompactJson(json::parse(bad)), RowReadError) << bad;
}

// A stored ranking or set of leaders decodes into exactly the room it needs: tables hold
// thousands of them, and room to grow in each adds up to tens of megabytes.
TEST(SnapshotMapping, DecodedListsHoldNoRoomToGrow)
{
    SearchSnapshot snapshot;
    snapshot.phrase = "chess";
    snapshot.marketCode = "us";
    snapshot.day = "2024-05-01";
    snapshot.source = "builtin";
    // A hundred ids and ten leaders are enough for a list that grows step by step to end with more
    // room than it needs.
    for (int i = 1; i <= 100; ++i) {
        snapshot.ranking << QStringLiteral("id%1").arg(i);
        if (i <= 10)
            snapshot.leaders.push_back(card(i));
    }
    const DBSnapshotItem row = snapshotToRow(snapshot);
    // The plain texts' own reader and the JSON reader (an escaped text).
    DBSnapshotItem escaped = row;
    escaped.ranking.replace(QStringLiteral("\"id1\""), QStringLiteral("\"id\\u0031\""));
    for (const DBSnapshotItem &stored : {row, escaped}) {
        SCOPED_TRACE(stored.ranking.left(20).toStdString());
        const SearchSnapshot back = snapshotFromRow(stored);
        EXPECT_EQ(back.ranking, snapshot.ranking);
        // Equal capacity and size means that no spare room was left. A reader that appends without
        // reserving the exact count would fail here.
        EXPECT_EQ(back.ranking.capacity(), back.ranking.size());
        EXPECT_EQ(stringListFromJson(stored.ranking).capacity(), 100);
        EXPECT_EQ(back.leaders.size(), 10u);
        EXPECT_EQ(back.leaders.capacity(), back.leaders.size());
    }
}

TEST(SnapshotMapping, IconsOfTheFirstTenLeadersOnlyAndRecencyZero)
{
    SearchSnapshot snapshot;
    snapshot.phrase = trickyText(1);
    snapshot.marketCode = "us";
    snapshot.day = "2024-05-01";
    snapshot.source = "builtin";
    snapshot.takenAt = QDateTime::fromSecsSinceEpoch(1'714'550'400);
    // Twelve leaders, all with icons, put two beyond the tenth place, where icons are dropped on
    // the way to the row.
    for (int i = 1; i <= 12; ++i) {
        snapshot.leaders.push_back(card(i));
        snapshot.ranking << QStringLiteral("id%1").arg(i);
    }
    const auto row = snapshotToRow(snapshot);
    // The mapping itself writes 0 here; the snapshot has nothing set for it.
    EXPECT_EQ(row.recency, 0);
    const auto back = snapshotFromRow(row);
    ASSERT_EQ(back.leaders.size(), 12u);
    // The index starts at 0, so places 0 to 9 keep their icon and 10 and 11 come back without one.
    // The leaders themselves are all kept.
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(back.leaders[size_t(i)].iconUrl.has_value(), i < 10) << i;
    EXPECT_EQ(back.ranking, snapshot.ranking);
    EXPECT_EQ(back.phrase, snapshot.phrase);

    // Both texts are valid JSON. The first is a list whose entry is not a card, the second is not
    // a list, and either must stop the whole row from being read.
    DBSnapshotItem broken = row;
    broken.leaders = "[1]";
    EXPECT_THROW(snapshotFromRow(broken), RowReadError);
    broken.leaders = "{}";
    EXPECT_THROW(snapshotFromRow(broken), RowReadError);
}

TEST(ListingMapping, ListingKeyFollowsTheMarketLocale)
{
    // The lookup is global, so it is in force for everything up to the reset below. Two markets
    // share en-US here, which lets one listing serve both; a market it does not know gets a key of
    // its own.
    setMarketLanguageLookup([](const QString &code) -> std::optional<QString> {
        if (code == "us" || code == "ca")
            return QStringLiteral("en-US");
        if (code == "gb")
            return QStringLiteral("en-GB");
        return std::nullopt;
    });
    EXPECT_EQ(listingKeyOfMarket("us"), "en-US");
    EXPECT_EQ(listingKeyOfMarket("zz"), "market:zz");
    StoreListing listing{"app", "us", "Name", "Sub", "a,b", QStringLiteral("src"), "Desc", std::nullopt};
    const auto row = storeListingToRow(listing);
    EXPECT_EQ(row.listing, "en-US");
    // The market comes from the argument and not from the row: the row was written for "us" and is
    // read for "ca", which share the key en-US.
    EXPECT_EQ(storeListingFromRow(row, "ca").marketCode, "ca");
    // An empty function takes the lookup away, so tests that run later in the same process do not
    // see these markets.
    setMarketLanguageLookup({});

    StoreListingChanges changes;
    // Both a new value and the clear flag are given, and the flag has to win. It is needed because
    // an unset value in the changes means "keep", so it cannot also mean "remove".
    changes.keywordsFrom = QStringLiteral("other");
    changes.clearKeywordsFrom = true;
    changes.name = QStringLiteral("New");
    const auto copy = copyStoreListing(listing, changes);
    EXPECT_FALSE(copy.keywordsFrom.has_value());
    EXPECT_EQ(copy.name, "New");
    EXPECT_EQ(copy.appId, listing.appId);
}

TEST(NumberMapping, FormulaResultsKeepVerdictAndReachByName)
{
    // The fields are filled by position, so this list has to follow the order in which
    // FormulaResult declares them.
    FormulaResult result{"mod",
                         "1",
                         "app",
                         "us",
                         "run",
                         "2024-05-01",
                         10,
                         std::nullopt,
                         QStringLiteral("why"),
                         EStance::noData,
                         EReach::stretch,
                         QDateTime::fromSecsSinceEpoch(5)};
    const auto row = formulaResultToRow(result);
    EXPECT_EQ(row.verdict, QStringLiteral("noData"));
    EXPECT_EQ(row.reach, QStringLiteral("stretch"));
    EXPECT_EQ(formulaResultFromRow(row), result);
    // A result without a verdict must leave the column unset, not fall back to the name of some
    // default.
    result.verdict.reset();
    EXPECT_FALSE(formulaResultToRow(result).verdict.has_value());
    // The copy was taken from the good row, so the lower-case name is the one thing wrong with it.
    auto bad = row;
    bad.verdict = "nodata";
    EXPECT_THROW(formulaResultFromRow(bad), ArgumentError);
    EXPECT_EQ(phraseMarketKey("run tracker", "us"), "run tracker|us");
}
