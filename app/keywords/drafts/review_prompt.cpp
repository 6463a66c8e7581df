/*
 * Puts a set of written variants into one AI request that asks for corrections instead of new
 * texts. buildReviewPrompt gathers a system text (task, things to look for, rules) and a user text
 * (app, listing, instructions, phrases, variants), while reviewSchema describes the JSON the
 * answer has to follow. The store and the items feed both the prose and the schema, so the ids and
 * field names the model reads are the ones the schema accepts. Nothing is sent here; the filled
 * request is returned.
 */
#include "app/keywords/drafts/review_prompt.h"

#include "app/keywords/drafts/draft_prompt_lines.h"
#include "app/keywords/prompts/prompt_blocks.h"

namespace quorvel {

namespace {

using Json = nlohmann::ordered_json;

// Narrows the answer with enums taken from the input. Items "v1" and "v2" give the enum ["v1",
// "v2"], so a fix cannot be filed under an id that was not sent. With no items the enum is empty
// and no id would fit it.
Json reviewSchema(EStore store, const std::vector<ReviewItem> &items)
{
    Json ids = Json::array();
    for (const ReviewItem &item : items)
        ids.push_back(item.id.toStdString());
    // Has to name the same fields as fixFields in buildReviewPrompt; a name present in one place
    // alone would ask the model for a field the schema refuses.
    Json fields = Json::array({"name", "subtitle"});
    if (store == EStore::appStore)
        fields.push_back("keywords");
    // nlohmann::json makes an object of a brace list whose elements are all pairs led by a string,
    // hence the doubled braces. The lists of names are spelled Json::array so that they stay
    // arrays.
    const Json text{{"type", "string"}};
    const Json fix{
        {"type", "object"},
        {"additionalProperties", false},
        {"required", Json::array({"field", "after", "reason"})},
        {"properties", Json{{"field", Json{{"type", "string"}, {"enum", fields}}}, {"after", text}, {"reason", text}}}};
    // Both lists are required, so a variant with nothing wrong comes back with two empty arrays
    // and not with absent keys.
    const Json variant{{"type", "object"},
                       {"additionalProperties", false},
                       {"required", Json::array({"id", "fixes", "remarks"})},
                       {"properties",
                        Json{{"id", Json{{"type", "string"}, {"enum", ids}}},
                             {"fixes", Json{{"type", "array"}, {"items", fix}}},
                             {"remarks", Json{{"type", "array"}, {"items", text}}}}}};
    // The array sets no count: an answer that leaves an id out or names it twice still fits the
    // schema.
    return Json{{"type", "object"},
                {"additionalProperties", false},
                {"required", Json::array({"variants"})},
                {"properties", Json{{"variants", Json{{"type", "array"}, {"items", variant}}}}}};
}

} // namespace

AiJsonRequest buildReviewPrompt(const ReviewPromptInput &input)
{
    const EStore store = input.app.store;
    const bool isIdea = input.app.kind == EAppKind::idea;
    const bool isAppStore = store == EStore::appStore;
    // Stands before any text is built, so a market without a language stops the call at once.
    const QString marketLanguage = mainLanguageOfMarket(input.market).name;

    QStringList rules{QStringLiteral("Change only what is wrong. Keep the phrases a variant holds and its goal.")};
    rules << variantFieldRules(store, isIdea);
    if (isAppStore)
        rules << QStringLiteral("A word of the name or the subtitle never comes again in the keyword field.");
    QStringList fixFields{QStringLiteral("name"), QStringLiteral("subtitle")};
    if (isAppStore)
        fixFields << QStringLiteral("keywords");
    // The whole field is asked for, so a fix can replace it without searching for the changed
    // part. Two languages meet here: for a Mexican listing with an English reader, the field text
    // stays Spanish and the reason is English.
    rules << QStringLiteral("A fix gives the field (") + quotedList(fixFields) +
            QStringLiteral("), the whole new text of that field in \"after\", and the reason in \"reason\", in ") +
            input.readerLanguage + QLatin1Char('.');
    rules << QStringLiteral("What is the owner's to decide and not a plain fix goes into \"remarks\", in ") +
            input.readerLanguage + QLatin1Char('.');
    rules << QStringLiteral("A variant with nothing wrong gets no fixes and no remarks.");
    rules << QStringLiteral("The owner's instructions below shaped the variants: do not undo what follows from them, "
                            "unless it breaks a rule.");

    // The entries read on as one sentence after "Look for:", which is why they end in semicolons
    // and the last in a full stop. That last one refers to the "found:" lines written under the
    // variants in the user text.
    const QStringList lookFor{
        QStringLiteral("unnatural language: wrong agreement, calques from English, typos;"),
        QStringLiteral("the wrong language or variant of it: words of another country of the language (Spain's words "
                       "in a listing for Mexico), words of a neighbouring language, the wrong script, English words "
                       "with no need for them;"),
        QStringLiteral("names of other apps, companies or products, trademarks, prices, claims of being the best — in "
                       "any language;"),
        QStringLiteral("a plural in \"-s\" or \"-es\" beside its singular: one word to the search, room wasted. Every "
                       "other form of a word — a case, a gender — is a word of its own and stays;"),
        QStringLiteral("a variant that does not keep to its goal; promises of what the app does not do by its "
                       "description and the current listing;"),
        QStringLiteral("what the program found, listed under each variant."),
    };
    // The empty string becomes a blank line once the entries are joined with line breaks.
    const QStringList system{
        QStringLiteral("You review listing variants written for ") + storeDisplayName(store) +
            QStringLiteral(" search (QV) before their owner sees them. Answer with JSON only, following the schema."),
        QString(),
        QStringLiteral("Task: check each variant below, in ") + marketLanguage + QStringLiteral(" for ") +
            input.market.name + QStringLiteral(", and fix what is wrong. Look for:"),
        bulletLines(lookFor),
        QStringLiteral("Rules:"),
        bulletLines(rules),
    };

    QStringList user;
    user << appPromptLines(input.app);
    user << currentListingLines(input.app, input.listingNow);
    user << ownerInstructionsBlock(input.instructions);
    user << brandWordLines(input.brandWords, store);
    user << QString()
         << QStringLiteral("Measured phrases (volume and difficulty are 0-100; rank is the place of the app in that "
                           "search; the verdict says what to do with the phrase; chance is how likely the app is to "
                           "win the phrase — 100% in the top 10, else by how large the app is against the apps at the "
                           "top and by the difficulty):");
    for (const PhrasePlanRow &phrase : input.measuredPhrases)
        user << measuredPhraseLine(phrase, input.rules);
    // Keeps the heading above from standing over nothing; the block of unheld phrases carries its
    // own heading and is left out whole when empty.
    if (input.measuredPhrases.empty())
        user << QStringLiteral("- none");
    if (!input.unheldPhrases.isEmpty())
        user << QString()
             << QStringLiteral("Phrases no variant holds that would bring most by their volume and chance: ") +
                quotedList(input.unheldPhrases) + QLatin1Char('.');
    user << QString() << QStringLiteral("Variants:");
    for (const ReviewItem &item : input.items) {
        // The id is printed as it stands in the schema's enum, and the indented "found:" lines
        // below tie the program's notes to this variant.
        user << QStringLiteral("- id ") + quotedText(item.id) + QStringLiteral(", goal ") +
                quotedText(enumName(item.variant.goal)) + QStringLiteral(": ") + variantFieldsText(item.variant, store);
        for (const QString &note : item.found)
            user << QStringLiteral("  found: ") + note;
    }

    AiJsonRequest request;
    request.role = EAiRole::smart;
    request.systemText = system.join(QLatin1Char('\n'));
    request.userText = user.join(QLatin1Char('\n'));
    request.schemaName = QStringLiteral("listing_review");
    request.schema = reviewSchema(store, input.items);
    return request;
}

} // namespace quorvel
