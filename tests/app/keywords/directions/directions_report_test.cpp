// The directions report read from the AI's answer, kept as JSON and judged outdated.
#include "app/keywords/directions/directions_report.h"

#include <gtest/gtest.h>

using namespace quorvel;
using Json = nlohmann::ordered_json;

namespace {

KeywordRow row(const char *phrase, bool searched, bool hidden = false, EStance verdict = EStance::unchecked,
               int volume = 0)
{
    KeywordRow r;
    r.keyword.phrase = QString::fromLatin1(phrase);
    r.keyword.marketCode = QStringLiteral("us");
    r.keyword.muted = hidden;
    r.keyword.proof = QStringLiteral("confirmed");
    if (searched)
        r.day = QStringLiteral("2026-03-01");
    r.verdict = verdict;
    r.builtIn.volume = volume;
    return r;
}

std::vector<EvidencePhrase> twoPhrases()
{
    return {evidenceOfRow(row("a", true), QStringLiteral("e1")), evidenceOfRow(row("b", true), QStringLiteral("e2"))};
}

Json direction(const char *title, Json evidence, Json competitors = Json::array())
{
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
    std::vector<DirectionCompetitor> competitors = {{QStringLiteral("c1"), AppCard(), 2}};
    struct Case
    {
        const char *name;
        Json directions;
        Json recommended;
        QStringList titles;
        std::optional<int> recommendedAfter;
    };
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
        const Json answer = {{"directions", c.directions},
                             {"recommended", c.recommended},
                             {"summary", " S "},
                             {"nextStep", "N"},
                             {"missing", {"m", 5, ""}}};
        const DirectionsReport report = directionsReportFromAnswer(answer, QStringLiteral("i1"), competitors,
                                                                   QDateTime(), twoPhrases(), QStringLiteral("us"), {});
        EXPECT_EQ(titles(report), c.titles) << c.name;
        EXPECT_EQ(report.recommended, c.recommendedAfter) << c.name;
        EXPECT_EQ(report.summary, "S") << c.name;
        EXPECT_EQ(report.missing, QStringList{"m"}) << c.name;
    }
    const Json answer = {{"directions", Json::array({direction("A", {"e1", "e7", "e1"}, {"c9", "c1"})})}};
    const auto report = directionsReportFromAnswer(answer, QStringLiteral("i1"), competitors, QDateTime(), twoPhrases(),
                                                   QStringLiteral("us"), {});
    ASSERT_EQ(report.directions.size(), 1u);
    EXPECT_EQ(report.directions[0].evidenceIds, QStringList{"e1"});
    EXPECT_EQ(report.directions[0].competitorIds, QStringList{"c1"});
    EXPECT_FALSE(isEmptyDirectionsReport(report));
    EXPECT_TRUE(isEmptyDirectionsReport(directionsReportFromAnswer(Json::object(), QStringLiteral("i1"), {},
                                                                   QDateTime(), {}, QStringLiteral("us"), {})));
}

TEST(DirectionsReport, ThePayloadReadsBackAsWritten)
{
    DirectionsReport report;
    report.appId = QStringLiteral("i1");
    report.marketCode = QStringLiteral("us");
    report.writtenAt = QDateTime(QDate(2026, 3, 2), QTime(9, 30), Qt::UTC);
    report.measured = {QStringLiteral("a|us"), QStringLiteral("«b»|us")};
    report.evidence = twoPhrases();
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
    const QString payload = QString::fromStdString(directionsReportPayload(report).dump());
    EXPECT_EQ(directionsReportFromPayload(report.appId, report.marketCode, report.writtenAt, payload), report);
    EXPECT_EQ(directionsReportFromPayload(report.appId, report.marketCode, report.writtenAt, QStringLiteral("[1")),
              std::nullopt);
}

TEST(DirectionsReport, EvidenceAndOutdatedFollowTheMeasuredRows)
{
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
    report.measured = {QStringLiteral("low|us"), QStringLiteral("high|us"), QStringLiteral("dead|us")};
    EXPECT_FALSE(directionsReportOutdated(report, rows));
    report.measured.replace(2, QStringLiteral("hidden|us"));
    EXPECT_TRUE(directionsReportOutdated(report, rows)); // same size, other phrases
    report.measured.removeLast();
    EXPECT_TRUE(directionsReportOutdated(report, rows));
}
