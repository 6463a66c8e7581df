/*
 * Assembles the complete AI request of the scout step: a system text with the rules, a user text
 * with the facts about the app, and a JSON schema for the answer. The rules and the schema name
 * the same fields, so they must change together. Separate functions prepare the muted and measured
 * phrases beforehand; buildScoutPrompt prints what its input holds in the given order and neither
 * sorts nor cuts it.
 */
#include "app/keywords/prompts/scout_prompt.h"

#include "app/keywords/prompts/prompt_blocks.h"

#include <algorithm>
#include <stdexcept>

namespace quorvel {

namespace {

using Json = nlohmann::ordered_json;

// The prompt asks for up to 12 phrases, while scoutPhrasesToMeasure accepts up to 16, so an answer
// slightly over the request is not cut at 12.
constexpr int scoutPhraseCount = 12;
constexpr size_t measuredShownFirst = 50;

QString mainLanguageName(const Market &market)
{
    // The same English fallback as in marketLanguageRule, so both name one language for a market.
    try {
        return mainLanguageOfMarket(market).name;
    } catch (const std::out_of_range &) {
        return QStringLiteral("English");
    }
}

QString quotedJoined(const QStringList &items)
{
    QStringList quoted;
    for (const auto &item : items)
        quoted << QLatin1Char('"') + item + QLatin1Char('"');
    return quoted.join(QStringLiteral(", "));
}

Json stringArray()
{
    // The JSON library reads a braced list of pairs that each start with a string as an object, so
    // this yields an object with the keys "type" and "items", not nested arrays.
    return Json{{"type", "array"}, {"items", Json{{"type", "string"}}}};
}

} // namespace

QString noBrandsRule(EStore store)
{
    if (store == EStore::appStore)
        return QStringLiteral(
            "Never use brand names: neither the app's own nor competitors'. Never use Apple product names.");
    return QStringLiteral("Never use brand names: neither the app's own nor competitors'.");
}

AiJsonRequest buildScoutPrompt(const ScoutPromptInput &input)
{
    const EStore store = input.app.store;
    const bool idea = input.app.kind == EAppKind::idea;
    // Category words are asked for in the App Store only, and only when there are labels to quote.
    // The one flag drives both the rule and the schema field, which keeps them in step.
    const bool askCategories = store == EStore::appStore && !input.categoryLabels.isEmpty();
    const QString language = mainLanguageName(input.market);
    const QString country = input.market.name;

    QStringList rules = keywordFormRules(store);
    rules << noBrandsRule(store)
          << QStringLiteral("\"phrases\": up to ") + QString::number(scoutPhraseCount) +
            QStringLiteral(" phrases in ") + language + QStringLiteral(", for ") + storeDisplayName(store) +
            QStringLiteral(" in ") + country +
            QStringLiteral(". Leave out every phrase that has numbers below and every phrase the owner does not go "
                           "for.")
          << (idea ? QStringLiteral("Prefer the phrases people type when they look for what the idea would do: head "
                                    "phrases and narrower ones.")
                   : QStringLiteral("Prefer phrases that could replace the weak ones: low volume, or a rank the app "
                                    "cannot win."))
          << brandDefinition(store)
          << QStringLiteral("\"ownBrand\": the words of the app's own name that are its brand, lowercase; empty when "
                            "the name is made only of ordinary words.")
          << QStringLiteral("\"otherNames\": the names of other apps, companies and products among the phrases below "
                            "— the measured ones and the brand phrases — lowercase, each as people write it.");
    if (askCategories)
        rules << QStringLiteral(
                     "\"categoryWords\": the words of the names of the app's categories in the App Store — ") +
                quotedJoined(input.categoryLabels) + QStringLiteral(" — as the App Store shows them in ") + country +
                QStringLiteral(", in ") + language +
                QStringLiteral(", lowercase: only the words of those names, never other words of what the app does.");

    AiJsonRequest request;
    request.role = EAiRole::smart;
    request.schemaName = QStringLiteral("draft_scout");
    // The empty item becomes a blank line between the role and the task; the bullets follow the
    // task directly.
    request.systemText =
        QStringList{storeRoleText(store), QString(),
                    idea ? QStringLiteral("Task: before the first listing of an app idea is written, choose search "
                                          "phrases worth measuring, and name the words its variants are checked "
                                          "against.")
                         : QStringLiteral("Task: before the listing is rewritten, choose search phrases worth "
                                          "measuring, and name the words its variants are checked against."),
                    bulletLines(rules)}
            .join(QLatin1Char('\n'));

    QStringList user{appPromptLines(input.app)};
    // mutedPhraseLines returns nothing for an empty list, so that block vanishes together with its
    // blank line and heading.
    user << input.listingLines << input.carriedLines << input.instructionLines << mutedPhraseLines(input.mutedPhrases);
    if (!input.brandPhrases.isEmpty()) {
        user << QString() << QStringLiteral("Brand phrases among the app's keywords:");
        for (const auto &phrase : input.brandPhrases)
            user << QStringLiteral("- ") + phrase;
    }
    user << QString()
         << QStringLiteral("Measured phrases (volume and difficulty are 0-100; rank is the place of the app in that "
                           "search; the verdict says what to do with the phrase; chance is how likely the app is to "
                           "win the phrase — 100% in the top 10, else by how large the app is against the apps at the "
                           "top and by the difficulty):");
    // The heading is printed even without measurements, so the rule about phrases that "have
    // numbers below" still has a section to point to.
    if (input.measured.empty())
        user << QStringLiteral("- none");
    for (const auto &row : input.measured)
        user << input.measuredLine(row);
    request.userText = user.join(QLatin1Char('\n'));

    // ordered_json keeps insertion order, so the schema lists the fields in the order written
    // here.
    Json properties{{"phrases", stringArray()}, {"ownBrand", stringArray()}, {"otherNames", stringArray()}};
    Json required = Json::array({"phrases", "ownBrand", "otherNames"});
    // Both additions are needed: additionalProperties is false, so a field absent from properties
    // would be forbidden, and one absent from required would be optional.
    if (askCategories) {
        properties["categoryWords"] = stringArray();
        required.push_back("categoryWords");
    }
    request.schema = Json{{"type", "object"},
                          {"additionalProperties", false},
                          {"properties", std::move(properties)},
                          {"required", std::move(required)}};
    return request;
}

QStringList mutedPhrasesOfMarket(const std::vector<TrackedKeyword> &keywords, const QString &marketCode)
{
    QStringList lines;
    for (const auto &keyword : keywords) {
        // Keywords of other markets are skipped, so a list that spans several markets can be
        // passed.
        if (keyword.marketCode != marketCode || !keyword.muted)
            continue;
        // The phrase "step game" with the note "too broad" gives "step game (too broad)"; without
        // a note the phrase stands alone.
        lines << (keyword.note.isEmpty() ? keyword.phrase
                                         : keyword.phrase + QStringLiteral(" (") + keyword.note + QLatin1Char(')'));
    }
    return lines;
}

QStringList mutedPhraseLines(const QStringList &mutedPhrases)
{
    if (mutedPhrases.isEmpty())
        return {};
    // The empty first item sets the block off with a blank line once the caller joins the lines.
    QStringList lines{QString(),
                      QStringLiteral("The owner does not go for these (the reason follows where given). "
                                     "Target neither them nor phrases that mean the same:")};
    for (const auto &item : mutedPhrases)
        lines << QStringLiteral("- ") + item;
    return lines;
}

std::vector<PhrasePlanRow> pickMeasuredForPrompt(const std::vector<PhrasePlanRow> &measured, int topRankBar)
{
    std::vector<PhrasePlanRow> sorted = measured;
    // Sorts from high to low volume. A missing volume counts as -1 and so falls behind a known 0,
    // and stable_sort keeps rows of equal volume in their given order.
    std::stable_sort(sorted.begin(), sorted.end(), [](const PhrasePlanRow &a, const PhrasePlanRow &b) {
        return a.volume.value_or(-1) > b.volume.value_or(-1);
    });
    std::vector<PhrasePlanRow> shown;
    // Past the first 50, a row stays only if the app already ranks within the bar. With 60 rows
    // and a bar of 10, the row at index 54 stays at rank 4 but goes at rank 25 or with no rank, so
    // the result can hold more than 50 rows.
    for (size_t i = 0; i < sorted.size(); ++i)
        if (i < measuredShownFirst || (sorted[i].rank && *sorted[i].rank <= topRankBar))
            shown.push_back(sorted[i]);
    return shown;
}

} // namespace quorvel
