/*
 * Builds the two requests that put keyword questions to the smart AI: one to propose phrases, one
 * to choose among phrases the store suggests. Each request carries a system text with the role,
 * the task and the rules, a user text with the app, its listing and the phrase lists, and a JSON
 * schema for the answer. Both builders share the brand rules, the app and listing lines, the
 * owner's steer and the schema frame, so a change in one of those helpers changes both questions.
 * Nothing is sent from here and no state is kept between calls.
 */
#include "app/ai/actions/keyword_finder_prompts.h"

#include "app/keywords/prompts/prompt_blocks.h"
#include "app/sources/markets/market_tables.h"

namespace quorvel {

namespace {

using Json = nlohmann::ordered_json;

QString quoted(const QString &text)
{
    return QLatin1Char('"') + text + QLatin1Char('"');
}

Json textProperty()
{
    return Json{{"type", "string"}};
}

// The enum holds the answer to these exact words. The rule texts use the same words in quotes, so
// a new value has to go into both.
Json choiceProperty(const std::vector<std::string> &values)
{
    return Json{{"type", "string"}, {"enum", values}};
}

// Wraps the fields of one phrase into an object whose "keywords" array holds such items. The array
// has no maximum length in the schema: the limits on how many phrases may come back stand only in
// the rule texts, so an answer can hold more than was asked for.
Json keywordsSchema(Json itemProperties, std::vector<std::string> required)
{
    Json item = Json::object();
    item["type"] = "object";
    item["additionalProperties"] = false;
    item["required"] = required;
    item["properties"] = std::move(itemProperties);
    Json schema = Json::object();
    schema["type"] = "object";
    schema["additionalProperties"] = false;
    schema["required"] = Json::array({"keywords"});
    schema["properties"] = Json{{"keywords", Json{{"type", "array"}, {"items", std::move(item)}}}};
    return schema;
}

// The app, and for an app (not an idea) its listing in the market.
QStringList appAndListingLines(const FinderPromptInput &input)
{
    QStringList lines{appPromptLines(input.app)};
    // An idea gets no listing line even if the input carries a listing. An app without a stored
    // listing gets "not known", which tells the AI of the gap instead of hiding it.
    if (input.app.kind != EAppKind::idea) {
        lines << QString();
        lines << QStringLiteral("Listing in ") + input.market.name + QStringLiteral(": ") +
                (input.listing ? listingPromptLine(*input.listing) : QStringLiteral("not known"));
    }
    return lines;
}

} // namespace

QStringList brandRules(EStore store, const BrandKeep &brands)
{
    QStringList rules{brandDefinition(store)};
    rules << (brands.own ? QStringLiteral("Phrases with the app's own name may be among them.")
                         : QStringLiteral("No phrase with the app's own name."));
    // The App Store alone adds Apple product names to the ban. When other brands are allowed, the
    // rule still asks that a searcher of the phrase could want this app.
    if (brands.others)
        rules << QStringLiteral("Phrases with the name of another app, company or product may be among them when "
                                "somebody who types them could want this app.");
    else
        rules << QStringLiteral("No phrase with the name of another app, company or product") +
                (store == EStore::appStore ? QStringLiteral(", nor with an Apple product name") : QString()) +
                QLatin1Char('.');
    // The label is asked for whatever the owner allows, so a phrase that slips past the two rules
    // above can still be told by its label. A phrase with both the app's own name and a rival's
    // counts as "other", since "own" requires that no other brand is in it.
    rules << QStringLiteral("\"brand\": \"own\" on a phrase with the app's own name and no other brand, \"other\" on a "
                            "phrase with the name of another app, company or product, \"none\" on the rest.");
    return rules;
}

QString shortenText(const QString &text, int limit)
{
    // Collapsing comes before counting, so runs of spaces and line breaks do not use up the limit.
    // With a limit of 5, "ab   cd" becomes "ab cd" and comes back whole; with a limit of 3 it
    // gives "ab " and the ellipsis.
    const QString collapsed = text.simplified();
    // Counting in code points rather than UTF-16 units keeps a cut from falling inside a surrogate
    // pair, which would leave half an emoji at the end. The ellipsis comes on top of the limit, so
    // a cut text is limit + 1 code points long.
    const QList<uint> points = collapsed.toUcs4();
    if (points.size() <= limit)
        return collapsed;
    return QString::fromUcs4(reinterpret_cast<const char32_t *>(points.constData()), limit) + QStringLiteral("…");
}

QString listingPromptLine(const StoreListing &listing)
{
    QString line;
    // The listing's own market code decides the wording, not the app's store. The subtitle field
    // serves both stores: it is written as the subtitle here and as the short description further
    // down.
    if (storeOfMarketCode(listing.marketCode) == EStore::appStore) {
        line = QStringLiteral("name=") + quoted(listing.name) + QStringLiteral(" subtitle=") + quoted(listing.subtitle);
        // Name and subtitle are written even when empty, while an empty keyword field or
        // description is left out altogether.
        if (!listing.keywords.isEmpty())
            line += QStringLiteral(" keywords=") + quoted(listing.keywords);
        if (!listing.description.isEmpty())
            line += QStringLiteral(" description (not searched) starts with ") +
                quoted(shortenText(listing.description, 500));
        return line;
    }
    line = QStringLiteral("title=") + quoted(listing.name) + QStringLiteral(" short description=") +
        quoted(listing.subtitle);
    if (!listing.description.isEmpty())
        line += QStringLiteral(" full description starts with ") + quoted(shortenText(listing.description, 500));
    return line;
}

QString patternAppLine(const ListingTexts &pattern)
{
    QString line =
        QStringLiteral("name=") + quoted(pattern.name) + QStringLiteral(" subtitle=") + quoted(pattern.subtitle);
    if (!pattern.description.isEmpty())
        line += QStringLiteral(" description starts with ") + quoted(shortenText(pattern.description, 500));
    return line;
}

QStringList ownerSteeringLines(const QString &hint)
{
    // A hint of nothing but white space counts as none, so callers can append the result without
    // checking it first and get no stray blank line.
    const QString steer = hint.trimmed();
    if (steer.isEmpty())
        return {};
    return {QString(), QStringLiteral("The owner steers this search: ") + steer + QLatin1Char('.')};
}

AiJsonRequest buildKeywordIdeasPrompt(const FinderPromptInput &input, const QStringList &trackedPhrases,
                                      const std::optional<ListingTexts> &pattern)
{
    const bool idea = input.app.kind == EAppKind::idea;
    const EStore store = input.app.store;
    const QString country = input.market.name;
    // The count is only text for the AI here. It limits the "new" phrases; for an app the "held"
    // ones come on top, so with a count of 20 an answer may rightly hold 20 new phrases and some 6
    // to 12 held ones.
    const QString number = QString::number(input.count);

    QStringList rules = keywordFormRules(store);
    rules << brandRules(store, input.brands);
    // The own name belongs to the phrases a listing already targets, so it is asked for as "held".
    // An idea has no "held" kind, and where own-name phrases are not allowed this line would
    // contradict the brand rule.
    if (input.brands.own && !idea)
        rules << QStringLiteral("The app's own name, when it has one, is one of the \"held\" phrases.");
    rules << marketLanguageRule(input.market);
    if (idea) {
        rules << QStringLiteral("kind is always \"new\": there is no listing yet. Propose up to ") + number +
                QStringLiteral(" phrases people type when they look for what the idea would do — head phrases and "
                               "narrower ones alike.");
    } else {
        // The two texts differ in where the words are to be found: the App Store one names the
        // keyword field, the other one the full description.
        rules << (store == EStore::appStore
                      ? QStringLiteral("kind \"held\": the phrases the current listing targets, 6 to 12 as a rule. "
                                       "Build them from the words of the name, the subtitle and the keyword field; "
                                       "each one a full query somebody would really type.")
                      : QStringLiteral("kind \"held\": the phrases the current listing targets, 6 to 12 as a rule. "
                                       "Find them in the title, the short description and the full description; "
                                       "each one a full query somebody would really type."));
        rules << QStringLiteral("kind \"new\": up to ") + number +
                QStringLiteral(" further phrases the listing has no words for yet: what else people type when they "
                               "look for the things this app does.");
    }
    // The rule refers to the list by its heading, so the wording here and the "Already tracked"
    // heading in the user text have to change together.
    rules << QStringLiteral("Never repeat a phrase from the \"Already tracked\" list.");
    rules << meaningRule(input.meaningLanguageName);

    QStringList system{storeRoleText(store), QString()};
    system << (idea ? QStringLiteral("Task: propose search keywords for an app idea in ") + country +
                       QStringLiteral(": the app does not exist yet, and the phrases weigh whether it is worth "
                                      "building.")
                    : QStringLiteral("Task: propose search keywords for the app in ") + country + QLatin1Char('.'));
    system << bulletLines(rules);

    QStringList prompt = appAndListingLines(input);
    if (pattern) {
        prompt << QString();
        prompt << QStringLiteral("A store app the idea is patterned on: ") + patternAppLine(*pattern);
    }
    prompt << ownerSteeringLines(input.hint);
    prompt << QString() << QStringLiteral("Already tracked:");
    // Without tracked phrases the heading still gets a line below it, so the rule that refers to
    // the list keeps something to point at.
    prompt << (trackedPhrases.isEmpty() ? QStringLiteral("- none") : bulletLines(trackedPhrases));
    if (!input.hiddenPhrases.isEmpty()) {
        prompt << QString();
        prompt << QStringLiteral("The owner does not go for these (the reason follows where given). Propose neither "
                                 "them nor phrases that mean the same:");
        prompt << bulletLines(input.hiddenPhrases);
    }

    AiJsonRequest request;
    request.role = EAiRole::smart;
    request.systemText = system.join(QLatin1Char('\n'));
    request.userText = prompt.join(QLatin1Char('\n'));
    request.schemaName = QStringLiteral("ideas");
    Json properties = Json::object();
    properties["phrase"] = textProperty();
    // For an idea the schema allows "new" alone, in step with the rule above that there is no
    // listing yet; a "held" answer would not fit the schema.
    properties["kind"] = idea ? choiceProperty({"new"}) : choiceProperty({"held", "new"});
    properties["brand"] = choiceProperty({"none", "own", "other"});
    properties["meaning"] = textProperty();
    // The item schema refuses fields it does not know and requires those named here, so a field
    // added to the properties has to be added to this list too, or the AI may leave it out.
    request.schema = keywordsSchema(std::move(properties), {"phrase", "kind", "brand", "meaning"});
    return request;
}

AiJsonRequest buildHintChoicePrompt(const FinderPromptInput &input, const QStringList &offeredPhrases)
{
    const EStore store = input.app.store;
    // Asking for the phrases unchanged lets an answer be matched to the offered list by its text.
    // The schema cannot enforce this, as "phrase" is a free string there.
    QStringList rules{
        QStringLiteral("Choose only from the list and give each phrase back exactly as it stands there. Add no phrase "
                       "of your own."),
        QStringLiteral("Choose a phrase when somebody who types it could be looking for what this app does."),
        QStringLiteral("Leave out phrases about other things.")};
    rules << brandRules(store, input.brands);
    // Here the count is the most the AI may choose, not a number to reach, and the best-first
    // order is what gives a cut at the end of the list its sense.
    rules << QStringLiteral("At most ") + QString::number(input.count) +
            QStringLiteral(" phrases, the most fitting first.");
    rules << meaningRule(input.meaningLanguageName);

    QStringList system{storeRoleText(store), QString()};
    system << QStringLiteral("Task: the list below is what the ") + storeDisplayName(store) +
            QStringLiteral(" search box suggests in ") + input.market.name +
            QStringLiteral(": phrases people there really type. Choose the ones worth tracking for the app.");
    system << bulletLines(rules);

    QStringList prompt = appAndListingLines(input);
    prompt << ownerSteeringLines(input.hint);
    if (!input.hiddenPhrases.isEmpty()) {
        prompt << QString();
        prompt << QStringLiteral("The owner does not go for these (the reason follows where given). Choose neither "
                                 "them nor phrases that mean the same:");
        prompt << bulletLines(input.hiddenPhrases);
    }
    // No list of tracked phrases goes into this question, so a tracked phrase among the offered
    // ones looks to the AI like any other.
    prompt << QString() << QStringLiteral("Suggested by the store:") << bulletLines(offeredPhrases);

    AiJsonRequest request;
    request.role = EAiRole::smart;
    request.systemText = system.join(QLatin1Char('\n'));
    request.userText = prompt.join(QLatin1Char('\n'));
    request.schemaName = QStringLiteral("choice");
    // There is no "kind" here, unlike in the ideas schema: every phrase comes from the store's
    // suggestions, so the held or new question is not asked.
    Json properties = Json::object();
    properties["phrase"] = textProperty();
    properties["brand"] = choiceProperty({"none", "own", "other"});
    properties["meaning"] = textProperty();
    request.schema = keywordsSchema(std::move(properties), {"phrase", "brand", "meaning"});
    return request;
}

} // namespace quorvel
