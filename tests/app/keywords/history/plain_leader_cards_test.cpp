/*
 * Feeds stored leader lists, well formed and broken, to plainLeaderCards, which reads the JSON in
 * place and returns nothing for input it does not handle. Each case states whether the in-place
 * read should succeed; where it does, its cards must equal those that fullReaderCards gets by
 * parsing the same bytes in full.
 */
#include "app/keywords/history/plain_leader_cards.h"

#include "platform/json/bounded_json.h"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

// The cards as the full JSON reader makes them, or none where it refuses the leaders.
std::optional<std::vector<AppCard>> fullReaderCards(const QByteArray &json)
{
    // Bad JSON, input over the size or depth limit and a leader that cannot be made into a card
    // all arrive as exceptions and become "none", so one bad leader discards the whole list.
    try {
        const nlohmann::ordered_json leaders = parseBoundedJson(json, maxStoredJsonBytes, maxStoredJsonDepth);
        // Valid JSON that is not a list has to be refused here, since iterating over an object
        // would walk its values as if they were leaders.
        if (!leaders.is_array())
            return std::nullopt;
        std::vector<AppCard> cards;
        for (const auto &leader : leaders)
            cards.push_back(appCardFromCompactJson(leader));
        return cards;
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

// A case marked false need not be invalid JSON. An escaped quote or a nested list under an unknown
// key is well formed, but the in-place read still hands it over.
struct LeadersCase
{
    const char *name;
    QByteArray json;
    bool readInPlace; // false: left to the full reader
};

// What the in-place read gives is what the full reader gives, every field of every card;
// what it cannot be sure of it leaves to the full reader rather than guess.
TEST(PlainLeaderCards, GiveTheFullReadersCardsOrNone)
{
    // Cases with raw bytes or control characters use ordinary literals, since a raw string would
    // keep the backslashes as text. The integer limit is 18 digits because every such number fits
    // in 64 signed bits, while some of 19 digits do not. In the case that is not UTF-8, \xc3
    // announces a second byte, but the bracket after it is not a continuation byte.
    const std::vector<LeadersCase> cases = {
        {"every field",
         R"([{"id":"a","n":"Habit Tracker","s":"daily goals","d":"Maker","r":52000,"st":4.5,)"
         R"("in":1000,"ib":5000,"i":"https://icons/a.png"},{"id":"b","n":"streaks","r":0}])",
         true},
        {"no leaders", "[]", true},
        {"spaces and lines between",
         " [ {\"id\" : \"a\" ,\n\t\"n\":\"x\",\r\n\"r\": 7 } , { \"id\":\"b\",\"n\":\"y\",\"r\":-3} ] ", true},
        {"texts beyond ASCII", "[{\"id\":\"\xd0\xb8\xd0\xb4\",\"n\":\"\xe7\xbf\x92\xe6\x85\xa3\",\"r\":5}]", true},
        {"nulls read as absent", R"([{"id":"a","n":"x","s":null,"d":null,"r":1,"st":null,"in":null,"i":null}])", true},
        {"stars as a whole number and an exponent",
         R"([{"id":"a","n":"x","r":1,"st":4},{"id":"b","n":"y","r":2,"st":4.25e0}])", true},
        {"keys the cards do not hold", R"([{"id":"a","x":[1,2],"n":"x","r":1}])", false},
        {"an unknown flat key", R"([{"id":"a","rank":true,"n":"x","w":false,"r":1,"z":null,"q":1.5}])", true},
        {"negative zero and the largest integers read in place",
         R"([{"id":"a","n":"x","r":-0,"in":999999999999999999}])", true},
        {"an escape in a text", R"([{"id":"a","n":"say \"hi\"","r":1}])", false},
        {"an escaped id", R"([{"id":"\u0061","n":"x","r":1}])", false},
        {"a key twice", R"([{"id":"a","n":"x","r":1,"r":2}])", false},
        {"an integer past 18 digits", R"([{"id":"a","n":"x","r":9223372036854775807}])", false},
        {"ratings as a fraction", R"([{"id":"a","n":"x","r":1.0}])", false},
        {"ratings as a text", R"([{"id":"a","n":"x","r":"1"}])", false},
        {"ratings missing", R"([{"id":"a","n":"x"}])", false},
        {"ratings null", R"([{"id":"a","n":"x","r":null}])", false},
        {"no id", R"([{"n":"x","r":1}])", false},
        {"a name that is a number", R"([{"id":"a","n":3,"r":1}])", false},
        {"stars that are true", R"([{"id":"a","n":"x","r":1,"st":true}])", false},
        {"installs as a fraction", R"([{"id":"a","n":"x","r":1,"in":2.5}])", false},
        {"an empty card", "[{}]", false},
        {"a leader that is a number", "[3]", false},
        {"an object, not a list", R"({"id":"a","n":"x","r":1})", false},
        {"a leading zero", R"([{"id":"a","n":"x","r":012}])", false},
        {"a bare minus", R"([{"id":"a","n":"x","r":-}])", false},
        {"a fraction without digits", R"([{"id":"a","n":"x","r":1,"st":4.}])", false},
        {"a trailing comma", R"([{"id":"a","n":"x","r":1},])", false},
        {"a comma in the card", R"([{"id":"a","n":"x","r":1,}])", false},
        {"cut short", R"([{"id":"a","n":"x","r":1})", false},
        {"more after the list", R"([{"id":"a","n":"x","r":1}] x)", false},
        {"a misspelt word", R"([{"id":"a","n":"x","r":1,"s":nul}])", false},
        {"a control character in a text", "[{\"id\":\"a\",\"n\":\"x\ty\",\"r\":1}]", false},
        {"bytes that are not UTF-8", "[{\"id\":\"a\",\"n\":\"habit \xc3(\",\"r\":5}]", false},
        {"a byte order mark", "\xef\xbb\xbf[{\"id\":\"a\",\"n\":\"x\",\"r\":1}]", false},
        {"empty", "", false},
    };
    for (const LeadersCase &c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<std::vector<AppCard>> plain = plainLeaderCards(c.json);
        // Checked in both directions: accepting a case marked false fails, and so does declining
        // one marked true, which would otherwise pass unnoticed because the comparison below is
        // skipped.
        EXPECT_EQ(plain.has_value(), c.readInPlace);
        if (plain) {
            // Both sides are optionals, so this also fails if the in-place read accepts something
            // the full reader refuses.
            EXPECT_EQ(plain, fullReaderCards(c.json));
        }
    }
}

} // namespace
} // namespace quorvel
