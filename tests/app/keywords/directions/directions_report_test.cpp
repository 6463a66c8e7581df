// The directions report read from the AI's answer, kept as JSON and judged outdated.
#include "app/core/util/operation_error.h"
#include "app/keywords/directions/direction_work.h"
#include "app/keywords/directions/directions_report.h"
#include "tests/support/deep_json.h"

#include <gtest/gtest.h>

using namespace quorvel;
using Json = nlohmann::ordered_json;

namespace {

// Makes a tracked row on the "us" market, so a phrase "a" is known elsewhere by the key "a|us".
// The defaults give a visible, unchecked row with volume 0.
KeywordRow row(const char *phrase, bool searched, bool hidden = false, EStance verdict = EStance::unchecked,
               int volume = 0)
{
    KeywordRow r;
    r.keyword.phrase = QString::fromLatin1(phrase);
    r.keyword.marketCode = QStringLiteral("us");
    r.keyword.muted = hidden;
    r.keyword.proof = QStringLiteral("confirmed");
    r.keyword.origin = QStringLiteral("typed");
    // The day is what marks a row as searched here. Search data is touched only for such rows, so
    // the others keep it as constructed.
    if (searched)
        r.editSearch().day = QStringLiteral("2026-03-01");
    r.verdict = verdict;
    r.builtIn.volume = volume;
    return r;
}

// The ids e1 and e2 are the known ones; the tests use e7 and e9 as ids that no phrase has.
std::vector<EvidencePhrase> twoPhrases()
{
    return {evidenceOfRow(row("a", true), QStringLiteral("e1")), evidenceOfRow(row("b", true), QStringLiteral("e2"))};
}

// Builds one direction as the AI would answer it. Every field the cases do not vary gets a short
// filler, so a dropped direction is dropped for its title or its evidence.
Json direction(const char *title, Json evidence, Json competitors = Json::array())
{
    // The JSON library turns a list of pairs that each start with a string into an object, while
    // {"z"} becomes an array of one string.
    return {{"title", title},
            {"audience", "x"},
            {"positioning", "y"},
            {"evidence", evidence},
            {"competitors", competitors},
            {"firstBuild", {"z"}},
            {"risk", "r"},
            {"checkNext", "n"}};
}

QStringList titles(const DirectionsReport &report)
{
    QStringList list;
    for (const auto &d : report.directions)
        list.append(d.title);
    return list;
}

} // namespace

TEST(DirectionsReport, KeepsDirectionsWithATitleAndKnownEvidence)
{
    // Only c1 is known, so c9 in an answer has to disappear from a direction without dropping the
    // direction itself.
    std::vector<DirectionCompetitor> competitors = {{QStringLiteral("c1"), AppCard(), 2}};
    struct Case
    {
        const char *name;
        Json directions;
        Json recommended;
        QStringList titles;
        // The index within the directions that were kept, not within the answer. It is empty when
        // the recommended direction was dropped, cut off or never there.
        std::optional<int> recommendedAfter;
    };
    // Dropping A ahead of B turns index 1 into 0. When the blank title at index 0 is itself the
    // recommended one, the recommendation is lost and does not pass to B. With five directions,
    // index 4 points at E, which the limit of four cuts off.
    const Case cases[] = {
        {"unknown ids are dropped, the rest kept",
         Json::array({direction("A", {"e1", "e7"}, {"c1", "c9"})}),
         0,
         {"A"},
         0},
        {"no known evidence drops the direction and moves the index",
         Json::array({direction("A", {"e9"}), direction("B", {"e2"})}),
         1,
         {"B"},
         0},
        {"a blank title drops it",
         Json::array({direction("  ", {"e1"}), direction("B", {"e1"})}),
         0,
         {"B"},
         std::nullopt},
        {"at most four",
         Json::array({direction("A", {"e1"}), direction("B", {"e1"}), direction("C", {"e1"}), direction("D", {"e1"}),
                      direction("E", {"e1"})}),
         4,
         {"A", "B", "C", "D"},
         std::nullopt},
        {"a recommended index out of range is none", Json::array({direction("A", {"e1"})}), 3, {"A"}, std::nullopt},
        {"not a list", Json("x"), 0, {}, std::nullopt},
    };
    for (const auto &c : cases) {
        // The other fields are the same in every case: " S " has to be trimmed, and of the missing
        // list only "m" stays, since 5 is no string and the last entry is empty.
        const Json answer = {{"directions", c.directions},
                             {"recommended", c.recommended},
                             {"summary", " S "},
                             {"nextStep", "N"},
                             {"missing", {"m", 5, ""}}};
        const DirectionsReport report = directionsReportFromAnswer(answer, QStringLiteral("i1"), competitors,
                                                                   QDateTime(), twoPhrases(), QStringLiteral("us"), {});
        EXPECT_EQ(titles(report), c.titles) << c.name;
        EXPECT_EQ(report.recommended, c.recommendedAfter) << c.name;
        // Checked for the "not a list" case too: a directions value of the wrong type costs only
        // the directions, and the summary and missing list are still read.
        EXPECT_EQ(report.summary, "S") << c.name;
        EXPECT_EQ(report.missing, QStringList{"m"}) << c.name;
    }
    // A repeated id is kept once, so e1, e7, e1 becomes e1 alone. This answer also leaves out the
    // recommendation, summary and next step, which must not stop the read.
    const Json answer = {{"directions", Json::array({direction("A", {"e1", "e7", "e1"}, {"c9", "c1"})})}};
    const auto report = directionsReportFromAnswer(answer, QStringLiteral("i1"), competitors, QDateTime(), twoPhrases(),
                                                   QStringLiteral("us"), {});
    // An assertion that ends the test, because the lines below index the first direction.
    ASSERT_EQ(report.directions.size(), 1u);
    EXPECT_EQ(report.directions[0].evidenceIds, QStringList{"e1"});
    EXPECT_EQ(report.directions[0].competitorIds, QStringList{"c1"});
    // One direction is enough to make a report count as filled, even with no summary. An answer of
    // {} still gives a report, but an empty one.
    EXPECT_FALSE(isEmptyDirectionsReport(report));
    EXPECT_TRUE(isEmptyDirectionsReport(directionsReportFromAnswer(Json::object(), QStringLiteral("i1"), {},
                                                                   QDateTime(), {}, QStringLiteral("us"), {})));
}

// Fills the report, writes it as JSON text and reads it back, then looks at the keys in the text
// itself, because a writer and a reader changed together would still agree with each other.
TEST(DirectionsReport, ThePayloadReadsBackAsWritten)
{
    DirectionsReport report;
    report.appId = QStringLiteral("i1");
    report.marketCode = QStringLiteral("us");
    report.writtenAt = QDateTime(QDate(2026, 3, 2), QTime(9, 30), Qt::UTC);
    // The quotation marks outside ASCII here and the double quotes in the card name below show
    // that encoding and escaping survive the text form.
    report.measured = {QStringLiteral("a|us"), QStringLiteral("«b»|us")};
    report.evidence = twoPhrases();
    // Set on one phrase only, so the payload has to carry both a filled and an unfilled value of
    // this field.
    report.evidence[0].entryFloorBelow = 40;
    AppCard card;
    card.id = QStringLiteral("999");
    card.name = QStringLiteral("Rival \"Nine\"");
    card.ratings = 5000;
    card.installs = 1000;
    report.competitors = {{QStringLiteral("c1"), card, 2}};
    report.directions = {{"T", "A", "P", {"e1"}, {"c1"}, {"x", "y"}, "R", "C"}};
    report.recommended = 0;
    report.summary = QStringLiteral("S");
    report.nextStep = QStringLiteral("N");
    report.missing = {QStringLiteral("M")};
    report.evidence[1].verdict = EStance::swap;
    const Json written = directionsReportPayload(report);
    const QString payload = QString::fromStdString(written.dump());
    // App id, market and time are handed to the reader as arguments beside the text, so this
    // equality puts the payload to the test for the remaining fields.
    EXPECT_EQ(directionsReportFromPayload(report.appId, report.marketCode, report.writtenAt, payload), report);

    // The stored form: stance and day of each phrase, the compact card and what it holds.
    EXPECT_EQ(written["evidence"][1]["stance"], "swap");
    // The day comes from row(), through evidenceOfRow, and is not set in this test.
    EXPECT_EQ(written["evidence"][0]["day"], "2026-03-01");
    // "verdict" is the earlier name of this key: it is still read, as the next test shows, but no
    // longer written.
    EXPECT_FALSE(written["evidence"][0].contains("verdict"));
    EXPECT_EQ(written["competitors"][0]["app"]["n"], "Rival \"Nine\"");
    EXPECT_EQ(written["competitors"][0]["held"], 2);
}

TEST(DirectionsReport, PayloadsOfTheEarlierKeysStillRead)
{
    // Here "verdict" stands where "stance" is written now, "card" where "app" is, and
    // "keywordsHeld" where "held" is; the card spells out "name" instead of "n". Stored reports in
    // this form have to stay readable when keys change.
    const QString earlier = QStringLiteral(
        R"({"measured":["a|us"],"evidence":[{"id":"e1","phrase":"a","market":"us","volume":40,"proof":"confirmed",)"
        R"("verdict":"target"}],"competitors":[{"id":"c1","card":{"id":"9","name":"Nine","ratings":12,)"
        R"("installs":1000},"keywordsHeld":3}],"directions":[],"summary":"S","nextStep":"","missing":[]})");
    const DirectionsReport report =
        directionsReportFromPayload(QStringLiteral("i1"), QStringLiteral("us"), QDateTime(), earlier);
    ASSERT_EQ(report.evidence.size(), 1u);
    EXPECT_EQ(report.evidence[0].verdict, EStance::target);
    EXPECT_EQ(report.evidence[0].proof, EKeywordProof::confirmed);
    EXPECT_EQ(report.evidence[0].volume, 40);
    // This text has no day for the phrase, which reads as an empty string and not as an error.
    EXPECT_TRUE(report.evidence[0].day.isEmpty());
    ASSERT_EQ(report.competitors.size(), 1u);
    EXPECT_EQ(report.competitors[0].card.name, "Nine");
    EXPECT_EQ(report.competitors[0].card.installs, 1000);
    EXPECT_EQ(report.competitors[0].keywordsHeld, 3);
    EXPECT_EQ(report.summary, "S");
}

TEST(DirectionsReport, AnUnreadablePayloadFailsTheRead)
{
    // Three kinds of failure: text that does not parse, a top level that is not an object, and
    // values of the wrong type. Numbers are not converted: a difficulty of 1.5 is not rounded, and
    // "2" or "0" in quotes is not taken as a number.
    const char *const unreadable[] = {
        "not json",
        "[1",
        "[]",
        R"({"evidence":[{"id":"e1","volume":"x"}]})",
        R"({"evidence":[{"id":"e1","difficulty":1.5}]})",
        R"({"competitors":[{"id":"c1","app":5}]})",
        R"({"competitors":[{"id":"c1","app":{"id":"1","n":"A","r":3},"held":"2"}]})",
        R"({"competitors":[{"id":"c1","app":{"id":"1","n":"A"}}]})",
        R"({"recommended":"0"})",
    };
    for (const char *payload : unreadable)
        EXPECT_THROW(directionsReportFromPayload(QStringLiteral("i1"), QStringLiteral("us"), QDateTime(),
                                                 QString::fromUtf8(payload)),
                     OperationError)
            << payload;
    // A restored backup may hold any text in the column: nesting no report has is refused
    // as it is read, not followed down the stack.
    for (const int depth : {300, 200000}) {
        // The nesting sits under a known key of an object, so the outermost value is of the right
        // type, unlike in the "[]" case above.
        const QString deep =
            QStringLiteral(R"({"evidence":)") + QString::fromLatin1(test::nestedArrays(depth)) + QLatin1Char('}');
        EXPECT_THROW(directionsReportFromPayload(QStringLiteral("i1"), QStringLiteral("us"), QDateTime(), deep),
                     OperationError)
            << depth;
    }
    // Nulls are absent values; a missing stance or an unknown one reads as unchecked.
    const DirectionsReport report = directionsReportFromPayload(
        QStringLiteral("i1"), QStringLiteral("us"), QDateTime(),
        QStringLiteral(R"({"evidence":[{"id":"e1","volume":null,"stance":"nope"}],"recommended":null})"));
    // An absent volume stays apart from a volume of 0.
    EXPECT_EQ(report.evidence[0].volume, std::nullopt);
    EXPECT_EQ(report.evidence[0].verdict, EStance::unchecked);
    // Null means no recommendation, while the string "0" in the list above fails the whole read.
    EXPECT_EQ(report.recommended, std::nullopt);
}

TEST(DirectionWork, ADirectionLeadsToItsPhrasesAppsAndANewIdea)
{
    DirectionsReport report;
    report.marketCode = QStringLiteral("us");
    report.evidence = twoPhrases();
    AppCard nine;
    nine.id = QStringLiteral("9");
    report.competitors = {{QStringLiteral("c1"), nine, 2}};
    // The ids are out of order and include e7 and c3, which the report does not have; each lookup
    // below has to skip those.
    const IdeaDirection direction{"Title", "Who", "What", {"e2", "e7", "e1"}, {"c3", "c1"}, {"one", "two"}, "", ""};

    // Ids become phrase and market keys through the report's evidence: e2 gives "b|us", e1 gives
    // "a|us", and e7 gives nothing.
    EXPECT_EQ(directionEvidenceKeys(report, direction), (QSet<QString>{"b|us", "a|us"}));
    // Row "c" is not cited by the direction. Row "b" has not been searched, yet it is still
    // copied, since rows are matched by key alone.
    std::vector<KeywordRow> rows = {row("a", true), row("c", true), row("b", false)};
    // "c" gets no uid, so if it slipped through it would show up in the copied list as an extra
    // empty entry.
    rows[0].keyword.uid = QStringLiteral("ka");
    rows[2].keyword.uid = QStringLiteral("kb");
    QStringList copied;
    for (const TrackedKeyword &keyword : directionKeywords(rows, report, direction))
        copied.append(keyword.uid);
    // The order is that of the rows, although the direction names e2, the phrase "b", first.
    EXPECT_EQ(copied, (QStringList{"ka", "kb"}));
    ASSERT_EQ(directionCompetitorCards(report, direction).size(), 1u);
    EXPECT_EQ(directionCompetitorCards(report, direction)[0].id, "9");
    // Audience and positioning come first, then a blank line, the given heading and one dash line
    // for each item of the first build. The title is not part of it.
    EXPECT_EQ(directionIdeaDescription(direction, QStringLiteral("First version")),
              "Who\nWhat\n\nFirst version\n- one\n- two");
    // With nothing to list, the heading is left out too, so the description is empty.
    EXPECT_EQ(directionIdeaDescription({"T", "", "", {}, {}, {}, "", ""}, QStringLiteral("First version")), "");
}

TEST(DirectionWork, SeedsFiguresAndCardRows)
{
    struct SeedCase
    {
        QString title, audience, seed;
    };
    const QString long150(150, QLatin1Char('a'));
    // The third seed would be 150 + 2 + 150 = 302 characters, so it is cut to 200 and an ellipsis
    // is added, 201 in all. The fourth is exactly 200 long and stays whole.
    const SeedCase seeds[] = {
        {"Title", "Who", "Title: Who"},
        {"Title", "", "Title"},
        {long150, long150, (long150 + ": " + long150).left(200) + QChar(0x2026)},
        {QString(200, QLatin1Char('b')), "", QString(200, QLatin1Char('b'))},
    };
    for (const SeedCase &c : seeds)
        EXPECT_EQ(lookCloserSeed({c.title, c.audience, "", {}, {}, {}, "", ""}), c.seed) << c.title.toStdString();

    // The arrow appears only when both figures are known and differ. Without a measured figure a
    // dash is shown, even though the present one is 55.
    EXPECT_EQ(measuredToNow(40, 55), "40 \u2192 55");
    EXPECT_EQ(measuredToNow(40, 40), "40");
    EXPECT_EQ(measuredToNow(40, std::nullopt), "40");
    EXPECT_EQ(measuredToNow(std::nullopt, 55), QString(QChar(0x2013)));

    struct RowCase
    {
        int cards, width, perRow;
    };
    // The widths sit close to where the count changes: 612 takes two cards and 611 only one; 924
    // takes three and 900 only two.
    const RowCase rowsCases[] = {{3, 900, 2}, {3, 600, 1}, {3, 1000, 3}, {3, 924, 3}, {2, 612, 2}, {4, 611, 1}};
    for (const RowCase &c : rowsCases)
        EXPECT_EQ(directionCardsPerRow(c.cards, c.width), c.perRow) << c.cards << " at " << c.width;
}

TEST(DirectionsReport, EvidenceAndOutdatedFollowTheMeasuredRows)
{
    // "never" was not searched and "hidden" is muted, so both are left out. "dead" has the largest
    // volume, 900, but its verdict still places it after the two targets, which stand as 50 before
    // 5.
    const std::vector<KeywordRow> rows = {row("low", true, false, EStance::target, 5), row("never", false),
                                          row("hidden", true, true), row("high", true, false, EStance::target, 50),
                                          row("dead", true, false, EStance::dead, 900)};
    QStringList evidence;
    for (const auto &r : directionsEvidenceRows(rows, QStringLiteral("us")))
        evidence.append(r.keyword.phrase);
    // Verdict order first, then volume.
    EXPECT_EQ(evidence, (QStringList{"high", "low", "dead"}));
    EXPECT_TRUE(directionsEvidenceRows(rows, QStringLiteral("de")).empty());

    DirectionsReport report;
    report.marketCode = QStringLiteral("us");
    // Listed as low, high, dead while the evidence order is high, low, dead: the order of the
    // measured keys does not make a report outdated.
    report.measured = {QStringLiteral("low|us"), QStringLiteral("high|us"), QStringLiteral("dead|us")};
    EXPECT_FALSE(directionsReportOutdated(report, rows));
    report.measured.replace(2, QStringLiteral("hidden|us"));
    EXPECT_TRUE(directionsReportOutdated(report, rows)); // same size, other phrases
    // Now "dead" is measured in the rows but missing from the report, which is enough to outdate
    // it.
    report.measured.removeLast();
    EXPECT_TRUE(directionsReportOutdated(report, rows));
}
