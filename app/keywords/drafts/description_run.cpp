/*
 * Builds the prompt for one variant's full store description, asks the AI for it and writes the
 * accepted text into the saved draft. runDescription leads: it reads the app, the draft and the
 * variant afresh, has descriptionPrompt turn them into a request, then checks the shape and the
 * length of the answer. A rejected text becomes a fault line in the next prompt. An accepted one
 * goes through setVariantDescription, which repeats the version and variant checks, because the
 * draft may have been rewritten while the AI was answering.
 */
#include "app/keywords/drafts/description_run.h"

#include "app/core/db/apps_repository.h"
#include "app/core/db/keyword_stores.h"
#include "app/core/util/json_shape.h"
#include "app/keywords/drafts/draft_changes.h"
#include "app/keywords/drafts/draft_prompt_lines.h"
#include "app/keywords/drafts/draft_state_error.h"
#include "app/keywords/drafts/store_prompt_rules.h"
#include "app/keywords/drafts/variants_answer.h"
#include "app/keywords/listings/listing_check.h"
#include "app/keywords/prompts/prompt_blocks.h"
#include "app/sources/markets/market_tables.h"
#include "app/texts/translation_settings.h"
#include "app/texts/translations.h"

namespace quorvel {

namespace {

using Json = nlohmann::ordered_json;

// Bounds only how much of the current description the prompt quotes; the new text is measured
// against descriptionLimit instead.
constexpr int currentDescriptionShown = 3000;
// Counts the first request too, so a rejected description gets one more try.
constexpr int attempts = 2;

// The App Store rules forbid stuffing, while every other store gets its search rule and is asked
// to repeat the listed phrases. The limit in the shared rules comes from descriptionLimit, the
// same constant runDescription checks, so the model is told the number it is held to.
QStringList descriptionRules(EStore store)
{
    QStringList rules;
    if (store == EStore::appStore) {
        rules << QStringLiteral("The App Store does not search the description: people read it before they install, "
                                "and Apple makes the tags of the app from it. Write it for people.")
              << QStringLiteral("The first lines, seen before \"more\": what the app does and its main benefit. Then "
                                "the main features, in short paragraphs or lines.")
              << QStringLiteral("No stuffing with keywords, no prices or \"free\", no claims of being the best, no "
                                "names of other apps or of Apple products.");
    } else {
        rules << storeSearchRule(store)
              << QStringLiteral("Each phrase of the list below 2 to 4 times, in natural sentences; never a list of "
                                "keywords and no phrase over and over.")
              << QStringLiteral("No anonymous reviews, no claims of being the best, no prices or promotions.");
    }
    rules << QStringLiteral("Facts only from what the owner says about the app and from the current description: never "
                            "invent a feature.")
          << QStringLiteral("At most ") + QString::number(descriptionLimit) +
            QStringLiteral(" characters. Plain text: paragraphs and lines, no markdown.")
          << noOtherBrandsRule(store);
    return rules;
}

} // namespace

AiJsonRequest descriptionPrompt(const TrackedApp &app, const QString &currentDescription,
                                const std::optional<DraftBrandWords> &brandWords, const Market &market,
                                const QString &instructions, const QStringList &faults, const DraftVariant &variant)
{
    const EStore store = app.store;
    const bool appStore = store == EStore::appStore;
    const QString task = QStringLiteral("Task: write the full description of the app for ") + storeDisplayName(store) +
        QStringLiteral(" in ") + market.name + QStringLiteral(", in ") + mainLanguageOfMarket(market).name +
        QStringLiteral(", to go with the name and the ") +
        (appStore ? QStringLiteral("subtitle") : QStringLiteral("short description")) + QStringLiteral(" below.");
    const QStringList system{storeRoleText(store), QString(), task, bulletLines(descriptionRules(store))};

    QStringList user{appPromptLines(app), QString(), QStringLiteral("Name: ") + quotedText(variant.name),
                     (appStore ? QStringLiteral("Subtitle") : QStringLiteral("Short description")) +
                         QStringLiteral(": ") + quotedText(variant.subtitle)};
    // Only the rules of the other stores speak of "the list below", so an App Store prompt carries
    // no phrases. With no phrases the line is left out.
    if (!appStore && !variant.descriptionPhrases.isEmpty())
        user << QStringLiteral("Phrases to work in: ") + quotedList(variant.descriptionPhrases);
    // A description of blanks counts as none, which keeps the heading from standing over nothing.
    if (!currentDescription.trimmed().isEmpty())
        user << QString() << QStringLiteral("Current description:")
             << shortenPromptText(currentDescription, currentDescriptionShown);
    user << ownerInstructionsBlock(instructions);
    user << brandWordLines(brandWords, store);
    if (!faults.isEmpty()) {
        user << QString() << QStringLiteral("The last answer had these faults. Write it again without them:");
        user << bulletLines(faults);
    }

    AiJsonRequest request;
    request.role = EAiRole::smart;
    request.systemText = system.join(QLatin1Char('\n'));
    request.userText = user.join(QLatin1Char('\n'));
    request.schemaName = QStringLiteral("listing_description");
    // One string and no other keys. runDescription holds the answer against this same schema; an
    // empty string still fits it, so emptiness is tested there separately.
    request.schema = Json{{"type", "object"},
                          {"additionalProperties", false},
                          {"required", Json::array({"description"})},
                          {"properties", Json{{"description", Json{{"type", "string"}}}}}};
    return request;
}

// The closure owns copies of all three values, because the store runs it after this function has
// returned. `version` is the createdAt of the draft the description was written for.
DraftStore::DraftChangeFn setVariantDescription(QDateTime version, QString variantId, QString description)
{
    return [version, variantId, description](const std::optional<ListingDraft> &stored) {
        if (!stored || stored->createdAt != version)
            throw DraftStateError(texts::currentTranslations().errors().drafts().changed());
        // Called only for its throw. Without it an id that is gone would match nothing in the
        // loop, and the draft would come back as if the description had been stored.
        variantByIdOrFail(*stored, variantId);
        std::vector<DraftVariant> variants = stored->variants;
        for (DraftVariant &variant : variants)
            if (variant.id == variantId)
                variant = variantWithField(variant, EListingField::description, description);
        return draftWithVariants(*stored, std::move(variants));
    };
}

// Both parameters are taken by value so that they live in the coroutine's frame across every
// co_await.
QCoro::Task<ListingDraft> runDescription(DraftRunServices services, DescriptionRequest request)
{
    const auto &tr = texts::currentTranslations();
    // Of request.app only the id is used; the prompt is built from the record read here, which may
    // be newer than the caller's.
    const std::optional<TrackedApp> found = co_await services.apps->findAppById(request.app.id);
    if (!found)
        throw DraftStateError(tr.errors().appGone());
    const TrackedApp app = *found;
    // Checking the version before the AI is asked spares a request whose result
    // setVariantDescription would refuse anyway.
    const std::optional<ListingDraft> stored = co_await services.drafts->readSavedDraft(app.id, request.marketCode);
    if (!stored || stored->createdAt != request.version)
        throw DraftStateError(tr.errors().drafts().changed());
    const DraftVariant variant = variantByIdOrFail(*stored, request.variantId);
    QString current;
    // For an idea no listing is looked up; `current` then stays empty and the prompt has no
    // current description.
    if (app.kind != EAppKind::idea)
        if (const auto listing = co_await services.listings->findListingForMarket(app.id, request.marketCode))
            current = listing->description;

    QStringList faults;
    QString lastFault;
    for (int attempt = 0; attempt < attempts; ++attempt) {
        const Market market = marketOrFail(request.marketCode);
        const AiJsonRequest prompt =
            descriptionPrompt(app, current, stored->lists, market, request.instructions, faults, variant);
        const Json answer = co_await services.ai.ask(prompt, request.stop);
        // An answer of another shape is the run's failure, not an empty description to
        // ask again for.
        if (replyShapeMisfit(answer, prompt.schema))
            std::rethrow_exception(services.ai.failed(tr.errors().ai().wrongShape()));
        const QString description = answerText(answer, "description").trimmed();
        // Measured after trimming and in code points, so an emoji of one code point counts as 1
        // although QString holds it as two units. A length of 4000 passes, 4001 is sent back.
        const int length = codePointLength(description);
        if (!description.isEmpty() && length <= descriptionLimit) {
            DraftStore::DraftChangeFn change = setVariantDescription(request.version, request.variantId, description);
            ListingDraft saved =
                co_await services.drafts->updateStoredDraft(app.id, request.marketCode, std::move(change));
            co_return saved;
        }
        if (description.isEmpty()) {
            // Assigned, not appended: the next prompt names only the fault of the latest answer.
            // The English line is for the model, lastFault for the user.
            faults = {QStringLiteral("the description is empty")};
            lastFault = tr.errors().drafts().descriptionEmpty();
        } else {
            // An answer of 4120 code points yields "the description is 4120 characters, the limit
            // is 4000", which tells the model how much to cut.
            faults = {QStringLiteral("the description is ") + QString::number(length) +
                      QStringLiteral(" characters, the limit is ") + QString::number(descriptionLimit)};
            lastFault = tr.errors().drafts().descriptionLong({length});
        }
    }
    // Reached only when both attempts were rejected, so lastFault is set and describes the second
    // one.
    std::rethrow_exception(services.ai.failed(lastFault));
}

} // namespace quorvel
