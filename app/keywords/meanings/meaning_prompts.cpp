/*
 * Builds two AI requests about phrases: one asks what given phrases mean, the other what people in
 * a target market type for phrases tracked in a source market. Both builders fill the same parts
 * of an AiJsonRequest: role, schema name, a system text with task and rules, a user text listing
 * the phrases, and a JSON schema for the answer. The small Json helpers nest into that schema,
 * where each object refuses extra properties. Nothing is sent from here and no state is kept.
 */
#include "app/keywords/meanings/meaning_prompts.h"

#include "app/keywords/prompts/prompt_blocks.h"

#include <stdexcept>

namespace quorvel {

namespace {

using Json = nlohmann::ordered_json;

Json stringProperty()
{
    return Json{{"type", "string"}};
}

// An object of exactly the named string properties, all required.
Json stringsObject(const std::vector<const char *> &names)
{
    // ordered_json keeps insertion order, so the properties and the required list both follow
    // `names`: {"phrase", "meaning"} puts phrase first in each.
    Json properties = Json::object();
    Json required = Json::array();
    for (const char *name : names) {
        properties[name] = stringProperty();
        required.push_back(name);
    }
    return Json{
        {"type", "object"}, {"additionalProperties", false}, {"properties", properties}, {"required", required}};
}

// Wraps one value as the sole, required property, so that an array can sit inside a top-level
// object: objectOf("meanings", arrayOf(...)) describes {"meanings": [...]}.
Json objectOf(const char *name, Json value)
{
    return Json{{"type", "object"},
                {"additionalProperties", false},
                {"properties", Json{{name, std::move(value)}}},
                {"required", Json::array({name})}};
}

Json arrayOf(Json items)
{
    return Json{{"type", "array"}, {"items", std::move(items)}};
}

QString mainLanguageName(const Market &market)
{
    // An out_of_range from the lookup becomes "English", so the prompt is still built for such a
    // market; other exceptions go on to the caller.
    try {
        return mainLanguageOfMarket(market).name;
    } catch (const std::out_of_range &) {
        return QStringLiteral("English");
    }
}

} // namespace

AiJsonRequest buildMeaningsPrompt(const QString &meaningLanguageName, const std::vector<PhraseToExplain> &phrases)
{
    AiJsonRequest request;
    request.role = EAiRole::translation;
    request.schemaName = QStringLiteral("meanings");
    request.systemText =
        QStringList{QStringLiteral("You translate search queries from app stores. Answer with JSON only, following the "
                                   "schema."),
                    QString(), QStringLiteral("Task: say what each phrase means, in ") + meaningLanguageName + '.',
                    bulletLines({QStringLiteral("A few plain words in lowercase: a translation, not an explanation."),
                                 QStringLiteral("Give back every phrase as \"phrase\", exactly as it came."),
                                 QStringLiteral("Brand names stay as they are.")})}
            .join(QLatin1Char('\n'));
    // Each phrase gets its own line with its language, such as "- clima (Spanish)", so phrases of
    // several languages can share one request. An empty list leaves just this heading.
    QStringList user{QStringLiteral("Phrases (the language each is written in follows):")};
    for (const auto &item : phrases)
        user << QStringLiteral("- ") + item.phrase + QStringLiteral(" (") + item.languageName + QLatin1Char(')');
    request.userText = user.join(QLatin1Char('\n'));
    // The answer carries no index, so the echoed "phrase" is what ties a meaning to its question;
    // the rule about giving it back exactly belongs with this schema.
    request.schema = objectOf("meanings", arrayOf(stringsObject({"phrase", "meaning"})));
    return request;
}

AiJsonRequest buildAdaptedPrompt(const TrackedApp &app, const Market &source, const QString &meaningLanguageName,
                                 const QStringList &phrases, const Market &target)
{
    AiJsonRequest request;
    request.role = EAiRole::translation;
    request.schemaName = QStringLiteral("adapted");
    QStringList rules = keywordFormRules(app.store);
    rules << QStringLiteral("Brand names stay as they are: never translate the name of an app or a company.")
          << marketLanguageRule(target)
          << QStringLiteral("Give back every phrase of the list as \"source\", exactly as it came.")
          << QStringLiteral("For each one give 2 to 4 \"variants\": different ways people in ") + target.name +
            QStringLiteral(" type it, the most natural first. Each keeps the meaning of the source.")
          << QStringLiteral("Where people in ") + target.name +
            QStringLiteral(" have no phrase of their own for it, leave \"variants\" empty.")
          << meaningRule(meaningLanguageName);
    request.systemText = QStringList{storeRoleText(app.store), QString(),
                                     QStringLiteral("Task: the app is tracked in ") + source.name +
                                         QStringLiteral(" for the phrases below. For each one write the phrases "
                                                        "people in ") +
                                         target.name + QStringLiteral(" type when they look for the same thing."),
                                     bulletLines(rules)}
                             .join(QLatin1Char('\n'));
    QStringList user{appPromptLines(app), QString(),
                     QStringLiteral("Phrases tracked in ") + source.name + QStringLiteral(" (") +
                         mainLanguageName(source) + QStringLiteral("):")};
    for (const auto &phrase : phrases)
        user << QStringLiteral("- ") + phrase;
    request.userText = user.join(QLatin1Char('\n'));
    // One entry per source phrase, its variants nested as phrase and meaning pairs. The schema
    // sets no bounds on the array, so the 2 to 4 variants are asked for by the rules alone and an
    // empty list still fits.
    Json entry{
        {"type", "object"},
        {"additionalProperties", false},
        {"properties", Json{{"source", stringProperty()}, {"variants", arrayOf(stringsObject({"phrase", "meaning"}))}}},
        {"required", Json::array({"source", "variants"})}};
    request.schema = objectOf("keywords", arrayOf(std::move(entry)));
    return request;
}

} // namespace quorvel
