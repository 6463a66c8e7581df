/*
 * Writes the AI request that asks for directions: a system text with the rules, a user text with
 * the idea and its evidence, and a JSON schema for the answer. Each phrase and competitor becomes
 * one line that starts with its id, and the rules ask the AI to cite those ids. The answer is
 * meant for directionsReportFromAnswer, which reads the schema's keys and drops ids it does not
 * know. Prompt wording, schema and that reader therefore have to change together.
 */
#include "app/keywords/directions/directions_request.h"

#include "app/core/util/enum_names.h"
#include "app/core/util/enums.h"
#include "app/keywords/prompts/prompt_blocks.h"

namespace quorvel {

namespace {

using Json = nlohmann::ordered_json;

Json stringSchema()
{
    return {{"type", "string"}};
}

Json stringListSchema()
{
    return {{"type", "array"}, {"items", stringSchema()}};
}

// Makes each property required and forbids others, so adding a property to the map is enough to
// demand it. Since nothing may be left out, the answer needs a way to say none: an empty text, an
// empty list, or -1 for "recommended".
Json closedObject(Json properties)
{
    Json required = Json::array();
    for (const auto &[name, value] : properties.items())
        required.push_back(name);
    return {{"type", "object"}, {"additionalProperties", false}, {"required", required}, {"properties", properties}};
}

// An unknown number is written as "?", which keeps it apart from a measured 0.
QString numberText(const std::optional<int> &value)
{
    return value ? QString::number(*value) : QStringLiteral("?");
}

QString quoted(const QString &text)
{
    return QLatin1Char('"') + text + QLatin1Char('"');
}

// There is no default case, so a compiler that warns about unhandled enum members can point here
// when one is added. The unchecked case leaves the switch for the final return.
QString proofText(EKeywordProof proof)
{
    switch (proof) {
    case EKeywordProof::confirmed:
        return QStringLiteral("suggested by the store");
    case EKeywordProof::unconfirmed:
        return QStringLiteral("not suggested by the store");
    case EKeywordProof::unchecked:
        break;
    }
    return QStringLiteral("store suggestions not checked");
}

// A line starts like this: e1: "habit tracker", volume 40, difficulty ?, suggested by the store.
// Facts about the top 10 follow when they are known, and the verdict closes the line.
QString evidenceLine(const EvidencePhrase &phrase, EStore store)
{
    QStringList parts{phrase.id + QStringLiteral(": ") + quoted(phrase.phrase),
                      QStringLiteral("volume ") + numberText(phrase.volume),
                      QStringLiteral("difficulty ") + numberText(phrase.difficulty), proofText(phrase.proof)};
    // A known 0 is still written, as it tells that no app of the top uses the phrase in its name;
    // an unknown count adds nothing.
    if (phrase.inTitles)
        parts << QStringLiteral("in the name of %1 of the top 10").arg(*phrase.inTitles);
    // An upper bound takes precedence over an exact floor when both are set, so the line does not
    // state two sizes for the same app.
    if (phrase.entryFloorBelow)
        parts << QStringLiteral("the smallest app of the top 10 has under %1 installs").arg(*phrase.entryFloorBelow);
    else if (phrase.entryFloor)
        parts << QStringLiteral("the smallest app of the top 10 has %1 %2")
                     .arg(*phrase.entryFloor)
                     .arg(store == EStore::appStore ? QStringLiteral("ratings") : QStringLiteral("installs"));
    parts << QStringLiteral("verdict ") + enumName(phrase.verdict);
    return parts.join(QStringLiteral(", "));
}

// Many users for the store: the App Store counts ratings, Google Play installs or ratings,
// RuStore ratings.
bool isLargeApp(const AppCard &card, EStore store)
{
    // The limits differ by store because the counts do. On Google Play either count is enough:
    // 100,000 installs with few ratings pass, and so do 5,000 ratings with unknown installs, which
    // count as 0.
    switch (store) {
    case EStore::appStore:
        return card.ratings >= 5000;
    case EStore::googlePlay:
        return card.installs.value_or(0) > 99'999 || card.ratings >= 5000;
    case EStore::ruStore:
        break;
    }
    // Reached for RuStore, where 1,000 ratings are enough.
    return card.ratings >= 1000;
}

QString competitorLine(const DirectionCompetitor &competitor, EStore store)
{
    const AppCard &card = competitor.card;
    QStringList parts{competitor.id + QStringLiteral(": ") + card.name};
    // One measure of size is written: the bound on installs, else the installs, else the ratings.
    // Ratings are a plain number, so the last branch has something to write even when nothing is
    // known, namely "0 ratings".
    if (card.installsBelow)
        parts << QStringLiteral("under %1 installs").arg(*card.installsBelow);
    else if (card.installs)
        parts << QStringLiteral("%1 installs").arg(*card.installs);
    else
        parts << QStringLiteral("%1 ratings").arg(card.ratings);
    if (card.stars)
        parts << QString::number(*card.stars, 'f', 1) + QStringLiteral(" stars");
    // A rating of 0 is not treated as a low one. On the App Store, 3.5 stars with 6,000 ratings
    // get the remark; 4.0 stars, or 3.5 stars with 200 ratings, do not.
    if (card.stars && *card.stars > 0 && *card.stars < 4 && isLargeApp(card, store))
        parts << QStringLiteral("many users and a rating below 4");
    parts << QStringLiteral("in the top 10 for %1 of those phrases").arg(competitor.keywordsHeld);
    return parts.join(QStringLiteral(", "));
}

} // namespace

// The ids in evidence and competitors must be unique and must be passed on unchanged when the
// answer is read, as they are the sole link between the answer and the phrases and apps.
AiJsonRequest directionsRequest(const TrackedApp &idea, const std::vector<DirectionCompetitor> &competitors,
                                const std::vector<EvidencePhrase> &evidence, const Market &market,
                                const QString &languageName, const QStringList &unmeasured)
{
    AiJsonRequest request;
    request.role = EAiRole::smart;
    request.schemaName = QStringLiteral("directions");
    const QString country = market.name;
    const QString store = storeDisplayName(idea.store);
    // The limit of 4 directions is spelled out in this text, while the reader enforces
    // directionsMostDirections. Raising one without the other would either cut off directions that
    // were asked for or never ask for the extra ones.
    request.systemText =
        QStringList{
            QStringLiteral("You weigh app ideas by App Store and Google Play search data (ASO). Answer with JSON only, "
                           "following the schema."),
            QString(),
            QStringLiteral("Task: compare 2 to 4 narrower directions this idea could take in ") + country +
                QStringLiteral(" \u2014 a narrower audience or a narrower product \u2014 each argued from the measured "
                               "evidence below, all of it searched in the ") +
                store + QStringLiteral(" of ") + country + QLatin1Char('.'),
            bulletLines({
                QStringLiteral(
                    "Each direction: \"title\" in 2 to 6 words; \"audience\" \u2014 who needs it and when "
                    "they reach for it; \"positioning\" \u2014 the specific job it does and what sets it "
                    "apart from the apps already there; \"evidence\" \u2014 the ids of the measured phrases "
                    "that back it (e1, e2\u2026), one at least; \"competitors\" \u2014 the ids of the apps "
                    "already serving it (c1, c2\u2026); \"firstBuild\" \u2014 2 to 4 capabilities of a "
                    "first version: proposals, never claims about an existing app; \"risk\" \u2014 the "
                    "strongest limitation or assumption; \"checkNext\" \u2014 what to verify next, and how."),
                QStringLiteral("\"recommended\": the index (from 0) of the direction to look into first, -1 when there "
                               "is none; \"summary\": one or two sentences on why that one; \"nextStep\": the next "
                               "step to validate the idea; \"missing\": what evidence is lacking, empty when nothing "
                               "is."),
                QStringLiteral("When the evidence is too thin to argue any direction, give none: say why in "
                               "\"summary\" and what is lacking in \"missing\". Never invent a direction to fill the "
                               "list."),
                QStringLiteral("Cite only the ids given: no other phrase and no other app."),
                QStringLiteral("Volume (0\u2013100) is an estimate from the apps the store answers with \u2014 their "
                               "ratings or installs \u2014 not a count of searches: a low or zero volume does not "
                               "prove nobody searches. A phrase the store's search box suggests is the surest sign "
                               "people type it. Difficulty (0\u2013100) is how strong the apps of its top are."),
                QStringLiteral("Judge by all the numbers, not the biggest volume alone: real demand with a top that "
                               "can be entered beats a crowded head phrase; a specialist need with weak evidence is a "
                               "hypothesis to test, not an opportunity. Promise no traffic and no ranks."),
                QStringLiteral("Write every text in ") + languageName +
                    QStringLiteral(". Phrases and app names stay as they are."),
            })}
            .join(QLatin1Char('\n'));
    QStringList user{appPromptLines(idea), QString(),
                     QStringLiteral("Measured phrases in ") + country + QStringLiteral(" (the evidence):")};
    // Lines keep the order of the list passed in; nothing is sorted or cut here.
    for (const auto &phrase : evidence)
        user << evidenceLine(phrase, idea.store);
    // These phrases get no id, so an answer has nothing to cite them by. The whole block, heading
    // included, is left out when the list is empty.
    if (!unmeasured.isEmpty()) {
        user << QString() << QStringLiteral("Tracked but never measured (not evidence):");
        for (const QString &phrase : unmeasured)
            user << QStringLiteral("- ") + quoted(phrase);
    }
    // The heading promises two or more phrases for each app, but keywordsHeld is not checked here.
    // The caller has to pass a list chosen that way.
    user << QString() << QStringLiteral("Apps standing in the top 10 for two or more of those phrases:");
    // Says outright that there are no apps, so the heading is not followed by nothing.
    if (competitors.empty())
        user << QStringLiteral("- none seen yet");
    for (const auto &competitor : competitors)
        user << competitorLine(competitor, idea.store);
    request.userText = user.join(QLatin1Char('\n'));
    // These keys are the ones directionsReportFromAnswer looks up. If "title" or "evidence" were
    // renamed on one side alone, each direction would be dropped as incomplete.
    const Json direction = closedObject({{"title", stringSchema()},
                                         {"audience", stringSchema()},
                                         {"positioning", stringSchema()},
                                         {"evidence", stringListSchema()},
                                         {"competitors", stringListSchema()},
                                         {"firstBuild", stringListSchema()},
                                         {"risk", stringSchema()},
                                         {"checkNext", stringSchema()}});
    // The schema sets no length for the list and no range for the index. Both are handled when the
    // answer is read: extra directions are skipped, and an index that names no kept direction
    // leaves the recommendation unset.
    request.schema = closedObject({{"directions", {{"type", "array"}, {"items", direction}}},
                                   {"recommended", {{"type", "integer"}}},
                                   {"summary", stringSchema()},
                                   {"nextStep", stringSchema()},
                                   {"missing", stringListSchema()}});
    return request;
}

} // namespace quorvel
