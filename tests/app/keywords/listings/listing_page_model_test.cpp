/*
 * Checks the rules behind a page that edits a store listing: length limits per store, which texts
 * the editors start from, which fields an edit reaches, how tracked phrases are covered, and which
 * markets share one listing. Small builders make listings and keyword rows with known values, and
 * the tests pass them to the functions of the page model and compare plain results. Most tests
 * loop over a table of cases and name the current one in a trace, so a failure tells which row
 * broke. The market's language ties the later tests together: it decides whether a variant counts,
 * which market is selected and when two listings have the same view key. The fixture therefore
 * installs the language lookup before each test body.
 */
#include "app/keywords/listings/listing_limits.h"
#include "app/keywords/listings/listing_markets.h"
#include "app/keywords/listings/listing_page_model.h"
#include "app/sources/markets/listing_locales.h"

#include <gtest/gtest.h>

#include <functional>

using namespace quorvel;

namespace {

// n code points, every other one beyond the basic plane.
QString astralText(int n)
{
    // Even positions take the emoji, which needs two UTF-16 units, and odd ones the letter. For n
    // = 30 that is 15 of each: 30 code points but a QString size of 45. A count based on size()
    // would therefore fail the limit checks.
    QString text;
    for (int i = 0; i < n; ++i)
        text += i % 2 ? QStringLiteral("a") : QStringLiteral("\U0001F600");
    return text;
}

// Builds a row with just the fields these tests need. An unscanned row keeps its search day unset,
// and a volume of nullopt stands for an unmeasured phrase, which is not the same as a volume of 0.
KeywordRow row(const QString &phrase, std::optional<int> volume, bool scanned = true, bool muted = false,
               bool starred = false)
{
    KeywordRow r;
    r.keyword.phrase = phrase;
    r.keyword.muted = muted;
    r.keyword.favorite = starred;
    r.builtIn.volume = volume;
    if (scanned)
        r.editSearch().day = QStringLiteral("2026-12-01");
    return r;
}

// Reduces rows to their phrases in the same order, so one comparison checks both the selection and
// the sorting.
QStringList phrasesOf(const std::vector<KeywordRow> &rows)
{
    QStringList phrases;
    for (const KeywordRow &r : rows)
        phrases << r.keyword.phrase;
    return phrases;
}

// Each text differs from the others, so a result that takes the wrong field shows up at once. The
// initialisation is positional and depends on the member order of StoreListing; the two nullopt
// values are optional members left unset.
StoreListing listingIn(const QString &market)
{
    return StoreListing{"a1",           market,       "Stored name", "Stored sub",
                        "stored,words", std::nullopt, "Stored text", std::nullopt};
}

class ListingPageModel : public ::testing::Test
{
protected:
    // Runs before every test in the fixture, so cases that compare markets by language do not
    // depend on which test ran earlier or on being run together.
    void SetUp() override { installMarketLanguageLookup(); }
};

} // namespace

TEST_F(ListingPageModel, EachFieldCountsCodePointsAgainstItsStoresLimit)
{
    struct Case
    {
        EStore store;
        QString market;
        StoreFieldLimits limits;
    };
    const std::vector<Case> cases{
        {EStore::appStore, "us", {30, 30, 100, 4000}},
        {EStore::googlePlay, "gp-us", {30, 80, 0, 4000}},
        {EStore::ruStore, "rs-ru", {50, 80, 0, 4000}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(enumName(c.store).toStdString());
        const StoreFieldLimits limits = fieldLimitsOfStore(c.store);
        EXPECT_EQ(limits.name, c.limits.name);
        EXPECT_EQ(limits.subtitle, c.limits.subtitle);
        EXPECT_EQ(limits.keywords, c.limits.keywords);
        EXPECT_EQ(limits.description, c.limits.description);
        for (const int limit : {limits.name, limits.subtitle, limits.keywords, limits.description}) {
            // A limit of 0, as for the keyword field on Google Play and RuStore, gives no boundary
            // to test, so the field is passed over.
            if (limit == 0)
                continue;
            // The limit itself is still allowed: with 30, a text of 30 code points is not over and
            // one of 31 is. Testing both sides catches an off-by-one comparison.
            const FieldCount atLimit = fieldCount(astralText(limit), limit);
            EXPECT_EQ(atLimit.length, limit);
            EXPECT_FALSE(atLimit.overLimit());
            const FieldCount over = fieldCount(astralText(limit + 1), limit);
            EXPECT_EQ(over.length, limit + 1);
            EXPECT_TRUE(over.overLimit());
        }
        // A name one past the limit gives one over-limit finding with its length and limit.
        StoreListing listing = listingIn(c.market);
        listing.name = astralText(limits.name + 1);
        // The typed texts are the listing's own, so the long name reaches the check by both
        // arguments. The last argument stays empty because this case concerns length alone.
        const ListingPageNumbers numbers =
            listingPageNumbers(listing, {listing.name, listing.subtitle, listing.keywords, listing.description}, {});
        // Matches are counted instead of stopping at the first, so a finding reported twice fails
        // as well as a missing one. Findings of other kinds or fields are ignored.
        int overName = 0;
        for (const ListingFinding &finding : numbers.findings)
            if (finding.kind == EListingIssueKind::overLimit && finding.field == EListingField::name) {
                ++overName;
                EXPECT_EQ(finding.length, limits.name + 1);
                EXPECT_EQ(finding.limit, limits.name);
            }
        EXPECT_EQ(overName, 1);
    }
}

TEST_F(ListingPageModel, TheEditorsStartFromTheCountingVariantByTheStoresRules)
{
    DraftVariant variant;
    variant.name = "Variant name";
    variant.subtitle = "Variant sub";
    variant.keywords = "variant,words";
    variant.description = QStringLiteral("Variant text");
    // Same variant with its optional description unset, which differs from an empty text: the
    // editor must then fall back to the stored description.
    DraftVariant withoutText = variant;
    withoutText.description.reset();
    struct Case
    {
        const char *name;
        QString market;
        std::optional<ShownListingVariant> shown;
        TypedListingTexts start;
    };
    // Two decisions are covered here. First, the variant's market must share the listing's
    // language: "ie" counts for "gb", "de" does not count for "us". Then the store picks the
    // fields: on the App Store the variant gives keywords but no description, on Google Play the
    // reverse.
    const std::vector<Case> cases{
        {"no variant", "us", std::nullopt, {"Stored name", "Stored sub", "stored,words", "Stored text"}},
        {"App Store: the variant's keywords, never its description",
         "us",
         ShownListingVariant{"us", variant},
         {"Variant name", "Variant sub", "variant,words", "Stored text"}},
        {"a market of the same language counts",
         "gb",
         ShownListingVariant{"ie", variant},
         {"Variant name", "Variant sub", "variant,words", "Stored text"}},
        {"another language does not count",
         "us",
         ShownListingVariant{"de", variant},
         {"Stored name", "Stored sub", "stored,words", "Stored text"}},
        {"Google Play: the variant's description, the stored keyword field",
         "gp-us",
         ShownListingVariant{"gp-us", variant},
         {"Variant name", "Variant sub", "stored,words", "Variant text"}},
        {"Google Play: a variant without a description keeps the stored one",
         "gp-us",
         ShownListingVariant{"gp-us", withoutText},
         {"Variant name", "Variant sub", "stored,words", "Stored text"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(editorStartTexts(listingIn(c.market), c.shown), c.start);
        // In this table a variant that counts always supplies the name, so the expected name
        // doubles as the expected answer. The test on c.shown keeps the case without a variant
        // false.
        EXPECT_EQ(variantCountingFor(listingIn(c.market), c.shown).has_value(),
                  c.shown && c.start.name == QStringLiteral("Variant name"));
    }
}

TEST_F(ListingPageModel, TheEditedListingTakesOnlyTheFieldsTheStoreEdits)
{
    // The same typed texts go to both stores, so any difference between the results comes from the
    // store's rules. A field the store does not edit keeps its stored value instead of being
    // cleared.
    const TypedListingTexts typed{"N", "S", "k,w", "D"};
    const StoreListing appStore = editedListing(listingIn("us"), typed);
    EXPECT_EQ(appStore.keywords, QStringLiteral("k,w"));
    EXPECT_EQ(appStore.description, QStringLiteral("Stored text"));
    const StoreListing googlePlay = editedListing(listingIn("gp-us"), typed);
    EXPECT_EQ(googlePlay.keywords, QStringLiteral("stored,words"));
    EXPECT_EQ(googlePlay.description, QStringLiteral("D"));
    EXPECT_EQ(googlePlay.name, QStringLiteral("N"));
    EXPECT_EQ(googlePlay.subtitle, QStringLiteral("S"));
}

TEST_F(ListingPageModel, RowsByDemandMeasuredPhrasesAndCoverage)
{
    // The order is deliberately not by volume. The muted row has the highest volume, 90, so it
    // would lead the list if it were not filtered out, and the starred row sits in the middle to
    // show that a star does not lift it here.
    const std::vector<KeywordRow> rows{
        row("budget planner", 20),
        row("money", std::nullopt, false),
        row("hidden phrase", 90, true, true),
        row("savings goal", 70, true, false, false),
        row("expense tracker", 50, true, false, true),
        row("budget", 80),
    };
    const std::vector<KeywordRow> visible = visibleListingRows(rows);
    // Volumes fall 80, 70, 50, 20, and the row without a volume comes last. It remains visible but
    // drops out of the measured phrases below.
    EXPECT_EQ(phrasesOf(visible),
              (QStringList{"budget", "savings goal", "expense tracker", "budget planner", "money"}));
    const QList<MeasuredPhrase> measured = measuredPhrasesOf(visible);
    EXPECT_EQ(
        measured,
        (QList<MeasuredPhrase>{{"budget", 80}, {"savings goal", 70}, {"expense tracker", 50}, {"budget planner", 20}}));

    StoreListing listing = listingIn("us");
    listing.name = "Budget Planner";
    listing.subtitle = "Money";
    listing.keywords = "savings,goal";
    // Held means the words are found in the listing; whole is the stricter count. "savings goal"
    // is held through the separate keywords "savings" and "goal" but is not whole, so 4 of 5 are
    // held and 3 are whole.
    const TrackedKeywordCoverage coverage = listingCoverage(listing, visible);
    EXPECT_EQ(coverage.visible, 5);
    // "savings goal" stands in the keyword field; "expense tracker" nowhere.
    EXPECT_EQ(phrasesOf(coverage.notHeld), QStringList{"expense tracker"});
    EXPECT_EQ(coverage.held, 4);
    EXPECT_EQ(coverage.whole, 3); // budget, budget planner, money
    EXPECT_FALSE(coverage.allHeld());

    // Starred rows lead the not-held ones; each group keeps the rows' order.
    listing.keywords.clear();
    // Without keywords "savings goal" is lost too. It precedes "expense tracker" in the rows, 70
    // against 50, yet the starred phrase comes first, so this order proves the grouping.
    const TrackedKeywordCoverage fewer = listingCoverage(listing, visible);
    EXPECT_EQ(phrasesOf(fewer.notHeld), (QStringList{"expense tracker", "savings goal"}));

    listing.keywords = "savings,goal,expense,tracker";
    EXPECT_TRUE(listingCoverage(listing, visible).allHeld());
    EXPECT_FALSE(listingCoverage(listing, {}).allHeld()) << "no rows is not all held";
}

TEST_F(ListingPageModel, TheListingMarketsOfAnApp)
{
    TrackedApp app;
    app.id = "a1";
    app.name = "Budget Buddy";
    app.kind = EAppKind::mine;
    TrackedApp idea = app;
    idea.kind = EAppKind::idea;
    EXPECT_FALSE(listingOrEmpty(idea, listingIn("us"), "us")) << "an idea has no listing, stored or not";
    EXPECT_EQ(listingOrEmpty(app, listingIn("us"), "us"), listingIn("us"));
    // An app of one's own without a stored listing gets an empty one for the asked market, with
    // the app's name already filled in.
    const std::optional<StoreListing> empty = listingOrEmpty(app, std::nullopt, "gb");
    ASSERT_TRUE(empty);
    EXPECT_EQ(*empty, (StoreListing{"a1", "gb", "Budget Buddy", {}, {}, std::nullopt, {}, std::nullopt}));
    // The expected copy differs from its source in the market code alone, so the comparison also
    // proves that the texts are carried over.
    StoreListing moved = listingIn("gb");
    moved.marketCode = "ie";
    EXPECT_EQ(copyListingToMarket(listingIn("gb"), "ie"), moved);

    EXPECT_EQ(listingKeyOfMarket("gb"), listingKeyOfMarket("ie")) << "Britain and Ireland share en-GB";
    EXPECT_EQ(listingKeyOfMarket("zz"), QStringLiteral("market:zz"));
    struct Case
    {
        const char *name;
        QStringList appMarkets;
        QString workspaceMarket;
        std::optional<QString> chosen;
        QString selected;
        QStringList sharing;
    };
    // The app's own market order decides, not the workspace market: with us, ie, gb and workspace
    // gb, the en-GB group is ie, gb and ie is selected. A choice overrides this when it belongs to
    // that group, so gb is taken and us is ignored. A workspace market outside the app's list
    // forms a group of its own.
    const std::vector<Case> cases{
        {"one market of its language", {"us", "gb", "de"}, "us", std::nullopt, "us", {"us"}},
        {"the first of the language", {"us", "ie", "gb"}, "gb", std::nullopt, "ie", {"ie", "gb"}},
        {"the chosen one of the language", {"us", "ie", "gb"}, "gb", QStringLiteral("gb"), "gb", {"ie", "gb"}},
        {"a chosen one of another language is not taken",
         {"us", "ie", "gb"},
         "gb",
         QStringLiteral("us"),
         "ie",
         {"ie", "gb"}},
        {"a market the app lacks stands alone", {"us"}, "de", std::nullopt, "de", {"de"}},
        {"an unknown market stands alone", {"us", "gb"}, "zz", std::nullopt, "zz", {"zz"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(selectedListingMarket(c.appMarkets, c.workspaceMarket, c.chosen), c.selected);
        EXPECT_EQ(marketsOfListingKey(c.appMarkets, c.workspaceMarket), c.sharing);
    }

    // The first check must come before the remember call, since the instructions are kept between
    // calls. They are kept per app id, so another id still reads back empty.
    EXPECT_EQ(lastDraftInstructions("a-new-app"), QString());
    rememberDraftInstructions("a-new-app", "Keep the brand first");
    EXPECT_EQ(lastDraftInstructions("a-new-app"), QStringLiteral("Keep the brand first"));
    EXPECT_EQ(lastDraftInstructions("another-app"), QString());
}

TEST_F(ListingPageModel, TheViewKeyTakesAHandOverOfTheListingsLanguageOnly)
{
    DraftVariant tried;
    tried.id = "v1";
    tried.name = "Tried name";
    const auto handOver = [&](const char *market) { return ShownListingVariant{market, tried}; };
    struct Case
    {
        const char *name;
        QString listingMarket;
        std::optional<ShownListingVariant> handOver;
        bool taken;
    };
    // Markets without a locale fall back to a key made from their own code. "zz" and "zy"
    // therefore do not match, although both lack a language; treating two unknown languages as
    // equal would break the last case.
    const std::vector<Case> cases{
        {"none handed over", "gb", std::nullopt, false},
        {"the listing's own market", "gb", handOver("gb"), true},
        {"another market of the same listing key", "gb", handOver("ie"), true},
        {"a market of another listing language", "gb", handOver("de"), false},
        {"a market without a locale: its own code", "zz", handOver("zz"), true},
        {"a market without a locale: another code", "zz", handOver("zy"), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const StoreListing listing = listingIn(c.listingMarket);
        const ListingViewKey key = listingViewKey(listing, c.handOver);
        EXPECT_EQ(key.listingKey, listingKeyOfMarket(c.listingMarket));
        // The key, the counting variant and the editor's starting name must agree on whether the
        // hand-over is taken. If they differed, the view could be keyed to a variant whose texts
        // it does not show.
        EXPECT_EQ(key.variant, c.taken ? std::optional<DraftVariant>(tried) : std::nullopt);
        EXPECT_EQ(variantCountingFor(listing, c.handOver).has_value(), c.taken);
        EXPECT_EQ(editorStartTexts(listing, c.handOver).name, c.taken ? tried.name : listing.name);
    }

    // Any part of the stored listing, or another listing language, makes another view; the
    // same listing under another market of its language is the same view.
    const StoreListing base = listingIn("gb");
    const ListingViewKey baseKey = listingViewKey(base, std::nullopt);
    EXPECT_EQ(listingViewKey(copyListingToMarket(base, "ie"), std::nullopt), baseKey);
    // Each entry alters one part of the listing, so a part left out of the key's comparison fails
    // under its own name. A member added to the stored listing needs an entry here to be covered.
    const std::vector<std::pair<const char *, std::function<void(StoreListing &)>>> changes{
        {"another language", [](StoreListing &l) { l.marketCode = "de"; }},
        {"name", [](StoreListing &l) { l.name += "!"; }},
        {"subtitle", [](StoreListing &l) { l.subtitle += "!"; }},
        {"keywords", [](StoreListing &l) { l.keywords += ",x"; }},
        {"keywords from", [](StoreListing &l) { l.keywordsFrom = QStringLiteral("python-store"); }},
        {"description", [](StoreListing &l) { l.description += "!"; }},
        {"read time", [](StoreListing &l) { l.readAt = QDateTime(QDate(2026, 12, 1), QTime(9, 0), Qt::UTC); }},
    };
    for (const auto &[name, change] : changes) {
        SCOPED_TRACE(name);
        // A fresh copy for each change keeps the changes from piling up; otherwise an earlier
        // difference would hide a part that the key ignores.
        StoreListing changed = base;
        change(changed);
        EXPECT_NE(listingViewKey(changed, std::nullopt), baseKey);
    }
    EXPECT_NE(listingViewKey(base, handOver("gb")), baseKey) << "a variant handed over starts afresh";
}
