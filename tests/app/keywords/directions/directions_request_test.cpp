// The question that asks for an idea's directions, against its golden: the system and user
// texts and the schema, byte for byte; the schema compiles under Ajv's strict mode.
#include "app/keywords/directions/directions_request.h"
#include "app/sources/markets/market_tables.h"

#include "tests/app/keywords/meanings/schema_peers.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace quorvel;
using Json = nlohmann::ordered_json;

namespace {

// The golden's bytes; with QUORVEL_WRITE_GOLDENS set, the given bytes are written first.
QByteArray golden(const char *name, const QByteArray &actual)
{
    // The folder macro has to expand to a string literal, because it is joined with "/" at compile
    // time.
    QFile file(QStringLiteral(QUORVEL_DIRECTIONS_GOLDENS "/") + QString::fromLatin1(name));
    // A run with the variable set compares the text with what it has just written, so it renews
    // the goldens and proves nothing about them. If the file cannot be opened for writing, the
    // existing one is read.
    if (qEnvironmentVariableIsSet("QUORVEL_WRITE_GOLDENS") && file.open(QIODevice::WriteOnly)) {
        file.write(actual + '\n');
        // The file has to be closed here, since a QFile that is still open cannot be opened again
        // for reading.
        file.close();
    }
    // A golden that is absent gives empty bytes, so the comparison fails for it.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Takes off the newline added when writing; a golden edited by hand has to end in exactly one.
    return file.readAll().chopped(1);
}

// The text is read as UTF-8 because one phrase holds an umlaut. Market, difficulty and verdict are
// the same for all phrases made here.
EvidencePhrase phrase(const char *id, const char *text, std::optional<int> volume, EKeywordProof proof)
{
    EvidencePhrase made;
    made.id = QString::fromLatin1(id);
    made.phrase = QString::fromUtf8(text);
    made.market = QStringLiteral("us");
    made.volume = volume;
    made.difficulty = 55;
    made.proof = proof;
    made.verdict = EStance::target;
    return made;
}

} // namespace

TEST(DirectionsRequest, TheQuestionMatchesItsGolden)
{
    struct Case
    {
        const char *golden;
        EStore store;
        bool withCompetitors;
        QStringList unmeasured;
    };
    const Case cases[] = {
        {"app_store_us.json", EStore::appStore, true, {QStringLiteral("kids lunch")}},
        {"google_play_us_no_competitors.json", EStore::googlePlay, false, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.golden);
        TrackedApp idea;
        idea.id = QStringLiteral("i1");
        idea.kind = EAppKind::idea;
        idea.store = c.store;
        idea.name = QStringLiteral("Meal Plan");
        // The apostrophe, ampersand and quotes show in the golden how such characters reach the
        // question.
        idea.about = QStringLiteral("Plans the week's meals & \"lunches\"");
        std::vector<EvidencePhrase> evidence{phrase("e1", "meal planner", 40, EKeywordProof::confirmed),
                                             phrase("e2", "menü planer", std::nullopt, EKeywordProof::unchecked)};
        // The first phrase gets an entry floor and the second only a bound for it, so the golden
        // covers both forms, next to a known and an unknown volume.
        evidence[0].inTitles = 4;
        evidence[0].entryFloor = 1200;
        evidence[1].entryFloorBelow = 5000;
        std::vector<DirectionCompetitor> competitors;
        if (c.withCompetitors) {
            AppCard big;
            big.id = QStringLiteral("111");
            big.name = QStringLiteral("Mealime");
            big.ratings = 6000;
            big.stars = 3.9;
            big.installs = 200000;
            competitors.push_back({QStringLiteral("c1"), big, 2});
        }
        const AiJsonRequest request = directionsRequest(idea, competitors, evidence, marketOrFail(QStringLiteral("us")),
                                                        QStringLiteral("English"), c.unmeasured);
        EXPECT_EQ(request.schemaName, "directions");
        // ordered_json keeps the keys in the order written here; the comparison is by bytes, so
        // reordering them changes every golden.
        const Json shown = {{"system", request.systemText.toStdString()},
                            {"user", request.userText.toStdString()},
                            {"schema", request.schema}};
        const QByteArray bytes = QByteArray::fromStdString(shown.dump(2));
        EXPECT_EQ(bytes, golden(c.golden, bytes));
        const auto ajv = test::ajvVerdicts(request.schema, {});
        EXPECT_TRUE(ajv.compiled) << ajv.error;
    }
}
