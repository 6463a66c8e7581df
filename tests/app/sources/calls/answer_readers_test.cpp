/*
 * Feeds JSON answers to the answer readers and checks two things: the exact path and problem of
 * each rejected answer, and the typed values of accepted ones. The case tables run through
 * faultOf, which turns a reader's exception into one comparable text, so the wording of the faults
 * is pinned as well. After each table come full reads that check what a fault text cannot show,
 * such as order, numbers turned into text and values that become empty. The JSON alias is the
 * ordered kind, because several checks depend on keys staying in the order they were written.
 */
#include "app/core/util/json_reader.h"
#include "app/sources/calls/answer_readers.h"

#include <gtest/gtest.h>

#include <functional>

using namespace quorvel;
using json = nlohmann::ordered_json;

namespace {

// The fault of reading an answer, "path: problem", or "" when it reads.
QString faultOf(const std::function<void(const json &)> &reader, const char *answer)
{
    // Catches read faults and nothing else. A mistyped literal makes json::parse throw its own
    // exception type, which escapes and fails the test instead of passing for a fault.
    try {
        reader(json::parse(answer));
        return {};
    } catch (const JsonReadError &error) {
        // A fault at the root has an empty path, so its text starts with the colon, as in ": not
        // an object".
        return error.path() + ": " + error.problem();
    }
}

// Every card in the table is filed under the id 42, which is why the expected paths start with
// "cards.42" and why an "id" of 42 reads while "43" does not.
TEST(AnswerReaders, CardChecks)
{
    // The result is dropped because the table compares faults; values are checked in the full read
    // at the end.
    auto cards = [](const json &answer) { readCardsAnswer(answer); };
    struct Case
    {
        const char *card;
        QString fault;
    };
    // The rows sit on the edges of each rule. Stars may be 0 and 5 but not 5.1 or -0.1; 12.0
    // counts as a whole number and 12.5 does not; installsBelow must be strictly above installs,
    // so 1000 over 1000 fails and 5000 reads. A number is accepted where a text is expected, but
    // false, a list or an object is not, and a null name counts as missing.
    const Case cases[] = {
        {R"({"name": "A"})", ""},
        {R"({"name": "A", "stars": 0})", ""},
        {R"({"name": "A", "stars": 5})", ""},
        {R"({"name": "A", "stars": 5.1})", "cards.42.stars: 0 to 5"},
        {R"({"name": "A", "stars": -0.1})", "cards.42.stars: 0 to 5"},
        {R"({"name": "A", "ratings": 12.0})", ""},
        {R"({"name": "A", "ratings": 12.5})", "cards.42.ratings: not a whole number"},
        {R"({"name": "A", "ratings": -1})", "cards.42.ratings: less than 0"},
        {R"({"name": "A", "installsBelow": 0})", "cards.42.installsBelow: not above 0"},
        {R"({"name": "A", "installs": 1000, "installsBelow": 1000})", "cards.42.installsBelow: not above installs"},
        {R"({"name": "A", "installs": 1000, "installsBelow": 5000})", ""},
        {R"({"name": "A", "id": 42})", ""},
        {R"({"name": "A", "id": "43"})", "cards.42.id: not the id it is filed under"},
        {R"({"name": 7})", ""},
        {R"({"name": null})", "cards.42.name: missing"},
        {R"({"name": ["A"]})", "cards.42.name: not a text"},
        {R"({"name": "A", "subtitle": false})", "cards.42.subtitle: not a text"},
        {R"({"name": "A", "released": "31.05.2024"})", "cards.42.released: not a date (\u201c2024-05-31\u201d)"},
        {R"({"name": "A", "released": "2024-05-31"})", ""},
        {R"({"name": "A", "price": "free"})", "cards.42.price: not a number"},
        {R"({"name": "A", "categories": ["games", 6014]})", ""},
        {R"({"name": "A", "categories": [{}]})", "cards.42.categories[0]: not a text"},
        {R"("card")", "cards.42: not an object"},
    };
    for (const Case &c : cases) {
        // The card is spliced in as raw JSON, and the two closing braces end "cards" and the whole
        // answer. A row can therefore hold something that is no object at all, like the plain text
        // "card".
        const std::string answer = std::string(R"({"subtitles": true, "cards": {"42": )") + c.card + "}}";
        EXPECT_EQ(faultOf(cards, answer.c_str()), c.fault) << c.card;
    }
    const CardsAnswer read = readCardsAnswer(json::parse(
        R"({"subtitles": false, "cards": {"9": {"name": 7, "stars": 0, "installs": 10, "installsBelow": 50,
            "categories": ["games", 6014], "released": "2024-05-31", "price": 0.99}, "3": {"name": "B", "stars": 4.5}}})"));
    // Stops here on a wrong count, since the lines below index both entries.
    ASSERT_EQ(read.cards.size(), 2u);
    // "9" stays ahead of "3": cards come out in the order of the answer, not sorted by id.
    EXPECT_EQ(read.cards[0].first, "9");
    EXPECT_EQ(read.cards[0].second.card.name, "7");
    // Zero stars pass the range check but read as no rating, so a card without ratings is not
    // taken for one rated 0.
    EXPECT_EQ(read.cards[0].second.card.stars, std::nullopt);
    EXPECT_EQ(read.cards[0].second.card.installsBelow, 50);
    EXPECT_EQ(read.cards[0].second.categories, (QStringList{"games", "6014"}));
    EXPECT_EQ(read.cards[0].second.released, QDate(2024, 5, 31));
    EXPECT_EQ(read.cards[1].second.card.stars, 4.5);
    EXPECT_FALSE(read.subtitles);
}

// Each row pairs a reader with an answer, so one loop covers all the operations although their
// result types differ.
TEST(AnswerReaders, EachOperation)
{
    struct Case
    {
        const char *what;
        std::function<void(const json &)> reader;
        const char *answer;
        QString fault;
    };
    auto findApps = [](const json &a) { readFindAppsAnswer(a); };
    auto results = [](const json &a) { readResultsAnswer(a); };
    auto hints = [](const json &a) { readHintsAnswer(a); };
    auto ideas = [](const json &a) { readIdeasAnswer(a); };
    auto listing = [](const json &a) { readListingAnswer(a); };
    // This reader gets a bare card and its id separately. The id supplies the path, so a bad price
    // is reported at "apps.5.price" although the answer itself has no "apps" key.
    auto chart = [](const json &a) { readChartCard(a, "5"); };
    auto chartPage = [](const json &a) { readChartAnswer(a); };
    // Null means different things by key: for "ideas" it is the same as missing, while for
    // "listing" it is a valid answer and just leaving the key out is a fault.
    const Case cases[] = {
        {"apps list", findApps, R"({"apps": [{"id": 1, "name": "A"}]})", ""},
        {"apps not list", findApps, R"({"apps": {}})", "apps: not a list"},
        {"apps missing", findApps, R"({})", "apps: missing"},
        {"app id true", findApps, R"({"apps": [{"id": true, "name": "A"}]})", "apps[0].id: not a text"},
        {"app not object", findApps, R"({"apps": [3]})", "apps[0]: not an object"},
        {"answer not object", findApps, R"([])", ": not an object"},
        {"results", results, R"({"ranking": ["1", 2], "apps": {"1": {"name": "A"}}, "subtitles": true})", ""},
        {"results no subtitles", results, R"({"ranking": []})", "subtitles: missing"},
        {"results apps list", results, R"({"ranking": [], "apps": [], "subtitles": true})", "apps: not an object"},
        {"results bad card", results, R"({"ranking": [], "apps": {"1": {"name": "A", "id": 2}}, "subtitles": true})",
         "apps.1.id: not the id it is filed under"},
        {"hints number", hints, R"({"hints": ["a", 3]})", ""},
        {"hints object", hints, R"({"hints": ["a", {}]})", "hints[1]: not a text"},
        {"ideas missing", ideas, R"({"ideas": null})", "ideas: missing"},
        {"listing null", listing, R"({"listing": null})", ""},
        {"listing missing", listing, R"({})", "listing: missing"},
        {"listing bad name", listing, R"({"listing": {"name": []}})", "listing.name: not a text"},
        {"chart card", chart, R"({"name": "A", "released": "2020-01-02", "price": 0})", ""},
        {"chart bad price", chart, R"({"name": "A", "price": "1"})", "apps.5.price: not a number"},
        {"chart page", chartPage, R"({"rankings": {"free": ["1", 2], "paid": []}, "apps": {"1": {"name": "A"}}})", ""},
        {"chart no rankings", chartPage, R"({"ranking": []})", "rankings: missing"},
        {"chart unknown kind", chartPage, R"({"rankings": {"top": []}})", "rankings.top: no chart \u201ctop\u201d"},
        {"chart ranking not list", chartPage, R"({"rankings": {"free": "1"}})", "rankings.free: not a list"},
        {"chart bad card", chartPage, R"({"rankings": {}, "apps": {"1": {}}})", "apps.1.name: missing"},
        {"chart more text", chartPage, R"({"rankings": {}, "more": "yes"})", "more: not true or false"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(faultOf(c.reader, c.answer), c.fault) << c.what;

    // The ranking names two apps and "apps" describes one, so a ranked id without a card is
    // accepted. The number 2 becomes the text "2".
    const ResultsAnswer read =
        readResultsAnswer(json::parse(R"({"ranking": ["1", 2], "apps": {"1": {"name": "A"}}, "subtitles": true})"));
    EXPECT_EQ(read.ranking, (QStringList{"1", "2"}));
    EXPECT_EQ(read.apps.size(), 1u);
    EXPECT_EQ(readHintsAnswer(json::parse(R"({"hints": ["a", 3, 2.5]})")), (QStringList{"a", "3", "2.5"}));
    // A null listing gives no listing at all, whereas the next check has a listing whose absent
    // fields are empty one by one.
    EXPECT_EQ(readListingAnswer(json::parse(R"({"listing": null})")), std::nullopt);
    EXPECT_EQ(readListingAnswer(json::parse(R"({"listing": {"name": "N", "keywords": "a,b"}})")),
              (ListingAnswer{"N", std::nullopt, std::nullopt, "a,b"}));
    // "paid" is written before "free" to show that the charts are not put into a fixed order.
    const ChartAnswer page =
        readChartAnswer(json::parse(R"({"rankings": {"paid": [3], "free": ["1"]}, "more": true})"));
    ASSERT_EQ(page.rankings.size(), 2u);
    EXPECT_EQ(page.rankings[0], (std::pair<EChartKind, QStringList>{EChartKind::paid, {"3"}})) << "in answer order";
    EXPECT_TRUE(page.more);
    EXPECT_FALSE(readChartAnswer(json::parse(R"({"rankings": {}})")).more) << "no \"more\": the last page";
}

} // namespace
