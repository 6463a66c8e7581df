/*
 * Checks the JSON form of a draft in both directions, and then the helpers that derive one draft
 * record from another. Most tests start from the golden fixture draft, change a copy of it or of
 * its JSON, and look at what comes back or which error is thrown. The written text is also
 * compared with a stored file and passed through the external program jq, which must be installed
 * for that test to pass.
 */
#include "app/keywords/drafts/draft_json.h"

#include "tests/app/keywords/drafts/draft_fixtures.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>

#include <functional>

namespace quorvel {
namespace {

using Json = nlohmann::ordered_json;

// Writes the draft to its payload text, parses that text and reads it again. App id, market and
// creation time are not in the payload, so they are handed over from the original; the round trip
// therefore says nothing about how those three are stored.
ListingDraft readBack(const ListingDraft &draft)
{
    return draftFromJson(draft.appId, draft.marketCode, draft.createdAt,
                         Json::parse(draftPayloadText(draft).toStdString()));
}

// The draft comes from a function, so it is built inside the loop, under the trace that names the
// case.
struct RoundTripCase
{
    const char *name;
    std::function<ListingDraft()> draft;
};

TEST(DraftJson, EveryShapeOfDraftReadsBackEqual)
{
    const std::vector<RoundTripCase> cases{
        {"every record and optional filled", [] { return test::goldenDraft(); }},
        {"every optional none",
         [] {
             ListingDraft d = test::goldenDraft();
             d.unmeasuredWhy.reset();
             d.lists.reset();
             d.aiPick.reset();
             d.chosen.reset();
             d.anchor.reset();
             d.direction.reset();
             // The defaults leave rank and size ratio none as well, so this single row has none in
             // all four of its optional numbers.
             d.evidence = {test::planPhrase(QStringLiteral("x"), std::nullopt, std::nullopt)};
             return d;
         }},
        {"empty lists everywhere",
         [] {
             ListingDraft d;
             d.appId = QStringLiteral("idea-1");
             d.marketCode = QStringLiteral("gp-de");
             return d;
         }},
        {"long, emoji and right-to-left texts",
         [] {
             ListingDraft d = test::goldenDraft();
             // Ten thousand Hebrew letters are followed by an emoji joined from several code
             // points, then a quote, a line break and a backslash, which JSON has to escape.
             d.variants[0].description =
                 QString(10'000, QChar(0x05D0)) + QStringLiteral("👩‍👩‍👧 \"quoted\"\n\\");
             return d;
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const ListingDraft draft = c.draft();
        EXPECT_EQ(readBack(draft), draft);
    }
}

TEST(DraftJson, WritesNoneAsNullAndKeysInTheirOrder)
{
    const Json json = draftToJson(test::goldenDraft());
    std::vector<std::string> keys;
    for (const auto &item : json.items())
        keys.push_back(item.key());
    // Comparing whole vectors fixes the order as well as the set of keys. This relies on Json
    // being ordered_json; the plain nlohmann::json would list them sorted by name.
    EXPECT_EQ(keys,
              (std::vector<std::string>{"baseName", "baseSubtitle", "baseKeywords", "evidence", "unmeasured",
                                        "unmeasuredWhy", "lists", "variants", "dropped", "aiPick", "chosen", "critique",
                                        "anchor", "direction"}));
    const Json &top = json["variants"][1];
    // A missing key and a key holding null both read back as none, so only the JSON itself shows
    // which was written. The test for the key comes first because reading a missing key from a
    // const Json is undefined.
    EXPECT_TRUE(top.contains("description") && top["description"].is_null());
    EXPECT_TRUE(top.contains("reviewTrouble") && top["reviewTrouble"].is_null());
    EXPECT_TRUE(json["evidence"][1]["volume"].is_null());
    // The variant is copied out, since the draft returned by readBack is gone at the end of this
    // statement.
    const DraftVariant back = readBack(test::goldenDraft()).variants[1];
    EXPECT_FALSE(back.description.has_value());
    EXPECT_FALSE(back.reviewTrouble.has_value());
}

TEST(DraftJson, GoldenPayloadIsTheWritersTextByteForByte)
{
    QFile file(test::fixturePath(QStringLiteral("drafts/golden_payload.json")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QByteArray golden = file.readAll();
    // The file may end with one line break, which the writer's text does not have.
    if (golden.endsWith('\n'))
        golden.chop(1);
    EXPECT_EQ(draftPayloadText(test::goldenDraft()).toUtf8(), golden);

    // A standard reader sees the same document: jq prints it back unchanged.
    QProcess jq;
    jq.start(QStringLiteral("jq"), {QStringLiteral("-c"), QStringLiteral(".")});
    ASSERT_TRUE(jq.waitForStarted());
    jq.write(golden);
    // jq reads until its input ends; with the channel left open it would go on waiting and
    // waitForFinished would time out.
    jq.closeWriteChannel();
    ASSERT_TRUE(jq.waitForFinished());
    // jq adds a line break after the document, and trimmed() takes it off.
    EXPECT_EQ(jq.readAllStandardOutput().trimmed(), golden);
}

TEST(DraftJson, MissingOptionalKeysReadAsNoneAndIntegerRatiosAsReals)
{
    Json json = draftToJson(test::goldenDraft());
    json.erase("aiPick");
    json.erase("lists");
    // A whole number where the writer puts a real: 2 has to arrive as 2.0. The same reader refuses
    // the opposite, a volume of 2.5.
    json["evidence"][0]["sizeRatio"] = 2;
    json["variants"][0].erase("description");
    const ListingDraft draft = draftFromJson(QStringLiteral("a"), QStringLiteral("us"), QDateTime(), json);
    EXPECT_FALSE(draft.aiPick.has_value());
    EXPECT_FALSE(draft.lists.has_value());
    EXPECT_EQ(draft.evidence[0].sizeRatio, 2.0);
    EXPECT_FALSE(draft.variants[0].description.has_value());
    // Keys the reader does not know are ignored.
    json["later"] = 1;
    EXPECT_NO_THROW(draftFromJson(QStringLiteral("a"), QStringLiteral("us"), QDateTime(), json));
}

// One way to break a valid draft. The spoiling function changes the JSON in place, and the error
// text only has to contain the named piece, not equal it.
struct RejectionCase
{
    const char *name;
    std::function<void(Json &)> spoil;
    const char *named; // what the error names: the key path, the type or the member
};

TEST(DraftJson, RefusesTheWholeDraftNamingKeyAndType)
{
    const std::vector<RejectionCase> cases{
        {"no critique", [](Json &j) { j.erase("critique"); }, "critique is not a text"},
        {"critique null", [](Json &j) { j["critique"] = nullptr; }, "critique is not a text"},
        {"goal in another case", [](Json &j) { j["variants"][0]["goal"] = "Reach"; }, "variants[0].goal"},
        {"goal outside the members", [](Json &j) { j["dropped"][0]["goal"] = "boost"; },
         "No enum value with that name"},
        {"volume 2.5", [](Json &j) { j["evidence"][0]["volume"] = 2.5; }, "evidence[0].volume is not a whole number"},
        {"null name", [](Json &j) { j["variants"][2]["name"] = nullptr; }, "variants[2].name is not a text"},
        {"edited as a text", [](Json &j) { j["variants"][0]["edited"] = "true"; }, "is not a truth value"},
        {"evidence element not an object", [](Json &j) { j["evidence"][1] = "x"; }, "evidence[1] is not an object"},
        {"remark not a text", [](Json &j) { j["variants"][0]["remarks"][0] = 3; }, "remarks[0] is not a text"},
        {"unknown stance", [](Json &j) { j["evidence"][0]["stance"] = "great"; }, "EStance"},
        {"fix without applied", [](Json &j) { j["variants"][0]["fixes"][0].erase("applied"); }, "fixes[0].applied"},
        {"lists not an object", [](Json &j) { j["lists"] = Json::array(); }, "lists is not an object"},
        {"brand word list missing", [](Json &j) { j["lists"].erase("otherNames"); }, "lists.otherNames"},
        {"anchor without keywords", [](Json &j) { j["anchor"].erase("keywords"); }, "anchor.keywords"},
        {"variants not an array", [](Json &j) { j["variants"] = Json::object(); }, "variants is not an array"},
        {"not an object", [](Json &j) { j = Json::array(); }, "the document is not an object"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The JSON is made anew for each case, so one spoilt key cannot cause the error expected
        // from the next.
        Json json = draftToJson(test::goldenDraft());
        c.spoil(json);
        try {
            draftFromJson(QStringLiteral("a"), QStringLiteral("us"), QDateTime(), json);
            // Reached only when the reader accepts the spoilt draft. The failure is not fatal, so
            // the remaining cases still run.
            ADD_FAILURE() << "read a spoilt draft";
        } catch (const std::exception &error) {
            EXPECT_NE(std::string(error.what()).find(c.named), std::string::npos) << error.what();
        }
    }
}

TEST(DraftRecords, DerivedCopies)
{
    ListingDraft draft = test::goldenDraft();
    draft.chosen = draft.variants[1].id;
    // Only the first variant is kept. The choice named the second and is cleared, while the AI
    // pick named the first and stays. With the full list, below, the choice survives.
    const ListingDraft without = draftWithVariants(draft, {draft.variants[0]});
    EXPECT_FALSE(without.chosen.has_value());
    EXPECT_EQ(without.aiPick, draft.aiPick);
    EXPECT_EQ(without.createdAt, draft.createdAt);
    EXPECT_EQ(draftWithVariants(draft, draft.variants).chosen, draft.chosen);

    // The first variant has a description, so a new one of three spaces shows that blank text
    // clears it. The fixes are carried over although the texts they were made for have changed.
    const DraftVariant blank = editedVariant(draft.variants[0], QStringLiteral("n"), QStringLiteral("s"),
                                             QStringLiteral("k"), {}, QStringLiteral("   "));
    EXPECT_FALSE(blank.description.has_value());
    EXPECT_TRUE(blank.edited);
    EXPECT_EQ(blank.fixes, draft.variants[0].fixes);

    DraftVariant phrases = test::variantOf(QStringLiteral("v"), EDraftGoal::reach, QStringLiteral("N"),
                                           QStringLiteral("S"), QStringLiteral("k1,k2"));
    phrases.descriptionPhrases = {QStringLiteral("habit tracker"), QStringLiteral("goal planner")};
    // For Google Play the phrases are joined into the description, giving "habit tracker, goal
    // planner", and the keywords are dropped. For the App Store it is the other way round: the
    // keywords stay and the description is empty.
    const StoreListing play = listingForCoverage(phrases, QStringLiteral("a"), QStringLiteral("gp-us"));
    EXPECT_EQ(play.description, QStringLiteral("habit tracker, goal planner"));
    EXPECT_TRUE(play.keywords.isEmpty());
    const StoreListing apple = listingForCoverage(phrases, QStringLiteral("a"), QStringLiteral("us"));
    EXPECT_TRUE(apple.description.isEmpty());
    EXPECT_EQ(apple.keywords, QStringLiteral("k1,k2"));
    // The listing for checks leaves the joined phrases out, so they are not taken for a real
    // description.
    EXPECT_TRUE(listingForCheck(phrases, QStringLiteral("a"), QStringLiteral("gp-us")).description.isEmpty());

    const QString current = QStringLiteral("Habit Garden");
    DraftVariant own = phrases;
    own.goal = EDraftGoal::own;
    DraftVariant edited = phrases;
    edited.edited = true;
    DraftVariant brand = phrases;
    brand.goal = EDraftGoal::brand;
    // With the flag false the current name is returned for a plain AI variant, but not for an own
    // or an edited one. With the flag true the reach variant loses it too, and the brand variant
    // still gets it.
    EXPECT_EQ(nameToGuard(phrases, current, false), current);
    EXPECT_TRUE(nameToGuard(own, current, false).isEmpty());
    EXPECT_TRUE(nameToGuard(edited, current, false).isEmpty());
    EXPECT_TRUE(nameToGuard(phrases, current, true).isEmpty());
    EXPECT_EQ(nameToGuard(brand, current, true), current);

    // Splitting at commas gives " one ", "", " ", "two " and " three"; each is trimmed and the two
    // empty ones fall out, leaving three phrases.
    EXPECT_EQ(descriptionPhrasesOfText(QStringLiteral(" one ,, ,two , three")),
              (QStringList{QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three")}));
}

} // namespace
} // namespace quorvel
