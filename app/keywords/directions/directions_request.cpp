#include "app/keywords/directions/directions_request.h"

#include "app/core/util/enum_names.h"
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

Json closedObject(Json properties)
{
    Json required = Json::array();
    for (const auto &[name, value] : properties.items())
        required.push_back(name);
    return {{"type", "object"}, {"additionalProperties", false}, {"required", required}, {"properties", properties}};
}

QString numberText(const std::optional<int> &value)
{
    return value ? QString::number(*value) : QStringLiteral("?");
}

QString evidenceLine(const EvidencePhrase &phrase)
{
    return phrase.id + QStringLiteral(": ") + phrase.phrase + QStringLiteral(" (volume ") + numberText(phrase.volume) +
        QStringLiteral(", difficulty ") + numberText(phrase.difficulty) +
        QStringLiteral(", apps with it in their title ") + numberText(phrase.inTitles) + QStringLiteral(", verdict ") +
        enumName(phrase.verdict) + QLatin1Char(')');
}

QString competitorLine(const DirectionCompetitor &competitor)
{
    QString line = competitor.id + QStringLiteral(": ") + competitor.card.name;
    if (!competitor.card.developer.isEmpty())
        line += QStringLiteral(" by ") + competitor.card.developer;
    return line + QStringLiteral(" (") + QString::number(competitor.card.ratings) +
        QStringLiteral(" ratings, top 10 of ") + QString::number(competitor.keywordsHeld) + QStringLiteral(" phrases)");
}

} // namespace

AiJsonRequest directionsRequest(const TrackedApp &idea, const std::vector<DirectionCompetitor> &competitors,
                                const std::vector<EvidencePhrase> &evidence, const Market &market,
                                const QString &languageName, const QStringList &unmeasured)
{
    AiJsonRequest request;
    request.role = EAiRole::smart;
    request.schemaName = QStringLiteral("directions");
    request.systemText =
        QStringList{
            QStringLiteral("You help an app maker choose what to build. Answer with JSON only, following the schema."),
            QString(),
            QStringLiteral("Task: suggest 2 to 4 narrower directions for the idea in ") + market.name +
                QStringLiteral(": a narrower audience or a narrower product. Argue only from the measured phrases "
                               "and the apps at their tops listed below."),
            bulletLines({QStringLiteral("Each direction names the ids of its phrases (\"evidence\") and of the apps "
                                        "it competes with (\"competitors\"), only ids of the lists."),
                         QStringLiteral("\"recommended\": the index from 0 of the direction to look into first."),
                         QStringLiteral("\"missing\": what evidence is lacking; empty when nothing is."),
                         QStringLiteral("Write every text in ") + languageName + QLatin1Char('.')})}
            .join(QLatin1Char('\n'));
    QStringList user{appPromptLines(idea), QString(), QStringLiteral("Measured phrases:")};
    for (const auto &phrase : evidence)
        user << QStringLiteral("- ") + evidenceLine(phrase);
    user << QString() << QStringLiteral("Apps at their tops:");
    for (const auto &competitor : competitors)
        user << QStringLiteral("- ") + competitorLine(competitor);
    if (!unmeasured.isEmpty())
        user << QString() << QStringLiteral("Phrases not measured yet: ") + unmeasured.join(QStringLiteral(", "));
    request.userText = user.join(QLatin1Char('\n'));
    const Json direction = closedObject({{"title", stringSchema()},
                                         {"audience", stringSchema()},
                                         {"positioning", stringSchema()},
                                         {"evidence", stringListSchema()},
                                         {"competitors", stringListSchema()},
                                         {"firstBuild", stringListSchema()},
                                         {"risk", stringSchema()},
                                         {"checkNext", stringSchema()}});
    request.schema = closedObject({{"directions", {{"type", "array"}, {"items", direction}}},
                                   {"recommended", {{"type", "integer"}}},
                                   {"summary", stringSchema()},
                                   {"nextStep", stringSchema()},
                                   {"missing", stringListSchema()}});
    return request;
}

} // namespace quorvel
