// The limits of each store's listing fields, one table over store and field: what
// fieldLimitsOfStore gives, what the "listing_check" action answers, and what the check
// finds in a text of the limit in code points (astral characters among them) and in one
// character more.
#include "app/ai/actions/handlers/listing_actions.h"
#include "app/core/util/enum_names.h"
#include "app/keywords/listings/listing_check.h"
#include "app/keywords/listings/listing_limits.h"

#include <gtest/gtest.h>

using namespace quorvel;

namespace {

// n code points, every third one beyond the basic plane.
QString textOf(int n)
{
    QString text;
    // The remainder is 0 at 0, 3, 6 and so on, so any text that is not empty starts with a
    // character of two UTF-16 units. textOf(30) holds 10 of these and 20 plain letters: 30 code
    // points in 40 units.
    for (int i = 0; i < n; ++i)
        text += i % 3 ? QStringLiteral("w") : QStringLiteral("\U0001F4B8");
    return text;
}

// Puts the text into one field of an otherwise bare listing. The name starts as "Name" so that it
// is not empty while another field is tested.
StoreListing withField(const QString &market, EListingField field, const QString &text)
{
    StoreListing listing{QStringLiteral("a1"), market, QStringLiteral("Name"), {}, {}, {}, {}, {}};
    // Names each of the four fields and has no default, so a compiler that checks switches can
    // point out a field added later.
    switch (field) {
    case EListingField::name:
        listing.name = text;
        break;
    case EListingField::subtitle:
        listing.subtitle = text;
        break;
    case EListingField::keywords:
        listing.keywords = text;
        break;
    case EListingField::description:
        listing.description = text;
        break;
    }
    return listing;
}

// Keeps the length findings of one field. The emoji in the test texts can raise findings of other
// kinds, which do not matter here.
QList<ListingFinding> overLimitOf(const QList<ListingFinding> &findings, EListingField field)
{
    QList<ListingFinding> found;
    for (const ListingFinding &finding : findings)
        if (finding.kind == EListingIssueKind::overLimit && finding.field == field)
            found.append(finding);
    return found;
}

} // namespace

// Holds three places to the same number: the limits themselves, the action's answer and the check.
TEST(ListingLimits, EachStoreAndFieldHasItsLimitInCodePoints)
{
    struct Case
    {
        EStore store;
        QString market;
        EListingField field;
        const char *key; // of the action's "limits"
        int limit; // 0: the store has no such field
    };
    const std::vector<Case> cases{
        {EStore::appStore, "us", EListingField::name, "name", 30},
        {EStore::appStore, "us", EListingField::subtitle, "subtitle", 30},
        {EStore::appStore, "us", EListingField::keywords, "keywords", 100},
        {EStore::appStore, "us", EListingField::description, "description", 4000},
        {EStore::googlePlay, "gp-us", EListingField::name, "name", 30},
        {EStore::googlePlay, "gp-us", EListingField::subtitle, "subtitle", 80},
        {EStore::googlePlay, "gp-us", EListingField::keywords, "keywords", 0},
        {EStore::googlePlay, "gp-us", EListingField::description, "description", 4000},
        {EStore::ruStore, "rs-ru", EListingField::name, "name", 50},
        {EStore::ruStore, "rs-ru", EListingField::subtitle, "subtitle", 80},
        {EStore::ruStore, "rs-ru", EListingField::keywords, "keywords", 0},
        {EStore::ruStore, "rs-ru", EListingField::description, "description", 4000},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(enumName(c.store).toStdString() + " " + c.key);
        const StoreFieldLimits limits = fieldLimitsOfStore(c.store);
        // Turns the field into the matching member; the last branch is the description.
        const int limit = c.field == EListingField::name ? limits.name
            : c.field == EListingField::subtitle         ? limits.subtitle
            : c.field == EListingField::keywords         ? limits.keywords
                                                         : limits.description;
        EXPECT_EQ(limit, c.limit);
        const ActionAnswer answered = listingLimitsJson(c.store);
        if (c.limit == 0) {
            // The key is left out altogether rather than answered as 0, which a reader could take
            // for a field that must stay empty.
            EXPECT_FALSE(answered.contains(c.key)) << "no such field, no limit in the answer";
            // The keyword field of another store is not the listing's: nothing is counted.
            const QList<ListingFinding> none =
                checkListing(withField(c.market, c.field, textOf(500)), ListingCheckInput{});
            // 500 characters exceed even the App Store's 100 for keywords, so silence here means
            // that the field is not measured at all.
            EXPECT_TRUE(overLimitOf(none, c.field).isEmpty());
            // The checks below need a limit and a key in the answer, and this field has neither.
            continue;
        }
        ASSERT_TRUE(answered.contains(c.key));
        EXPECT_EQ(answered[c.key].get<int>(), c.limit);

        const QString atLimit = textOf(c.limit);
        EXPECT_EQ(codePointLength(atLimit), c.limit);
        // Makes sure the text can tell the two ways of counting apart. At a limit of 30 it has 40
        // UTF-16 units, so a check that used size() would report it.
        EXPECT_GT(atLimit.size(), c.limit) << "the text holds surrogate pairs";
        EXPECT_TRUE(overLimitOf(checkListing(withField(c.market, c.field, atLimit), {}), c.field).isEmpty());
        const QList<ListingFinding> over =
            overLimitOf(checkListing(withField(c.market, c.field, textOf(c.limit + 1)), {}), c.field);
        // An ASSERT, since the next checks read the first element.
        ASSERT_EQ(over.size(), 1);
        // The reported length is in code points as well: 31 for a name one over the limit, though
        // the text has 42 units.
        EXPECT_EQ(over[0].length, c.limit + 1);
        EXPECT_EQ(over[0].limit, c.limit);
        EXPECT_EQ(over[0].severity, EListingSeverity::violation);
    }
}
