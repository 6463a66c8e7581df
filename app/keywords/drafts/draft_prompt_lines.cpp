/*
 * Builds the fixed English pieces of the draft prompts from listings, variants, measured phrases,
 * findings and the owner's input. The functions share no state; larger pieces are put together
 * from small helpers for quoting, numbers and field labels, so one field has the same label
 * wherever it is mentioned. The store decides much of the wording, above all whether the third
 * searched text is a keyword field or a full description. Functions that give a QStringList return
 * whole lines, and several begin with an empty one to set their block apart.
 */
#include "app/keywords/drafts/draft_prompt_lines.h"

#include "app/keywords/drafts/store_prompt_rules.h"
#include "app/keywords/listings/listing_limits.h"
#include "app/keywords/prompts/prompt_blocks.h"
#include "app/sources/markets/market_tables.h"
#include "app/texts/app_locale.h"
#include "app/texts/translation_settings.h"

#include <cmath>

namespace quorvel {

namespace {

QString number(qint64 value)
{
    return QString::number(value);
}

// Tests whether a value is there, not whether it is zero: a stored 0 prints as "0", and only an
// absent one gives the caller's word for none.
QString optionalNumber(const std::optional<int> &value, const QString &none)
{
    return value ? number(*value) : none;
}

// A finding tied to no field is about the listing as a whole, and findingSentence then begins with
// "the listing".
QString fieldLabel(const std::optional<EListingField> &field, EStore store)
{
    if (!field)
        return QStringLiteral("listing");
    switch (*field) {
    case EListingField::name:
        return nameLabelOf(store);
    case EListingField::subtitle:
        return subtitleLabelOf(store);
    case EListingField::keywords:
        return QStringLiteral("keyword field");
    case EListingField::description:
        return QStringLiteral("full description");
    }
    return QStringLiteral("listing");
}

} // namespace

QString nameLabelOf(EStore store)
{
    return store == EStore::googlePlay ? QStringLiteral("title") : QStringLiteral("name");
}

QString subtitleLabelOf(EStore store)
{
    return store == EStore::appStore ? QStringLiteral("subtitle") : QStringLiteral("short description");
}

// Adds the quotes only; the text goes in as it is.
QString quotedText(const QString &text)
{
    return QLatin1Char('"') + text + QLatin1Char('"');
}

QString quotedList(const QStringList &texts)
{
    QStringList quoted;
    quoted.reserve(texts.size());
    for (const QString &text : texts)
        quoted << quotedText(text);
    return quoted.join(QStringLiteral(", "));
}

// Scales before rounding: 0.125 becomes 12.5, std::lround takes it to 13, and the text is "13%".
// The sign is part of the result, so callers add none.
QString percentText(double share)
{
    return number(std::lround(share * 100)) + QLatin1Char('%');
}

// Labels the values with the variant's own field names, name and subtitle, for either store,
// unlike the listing lines, which use the store's words. The last part depends on the store:
// keywords for the App Store, otherwise the description phrases joined into one quoted text.
QString variantFieldsText(const DraftVariant &variant, EStore store)
{
    QString text = QStringLiteral("name=") + quotedText(variant.name) + QStringLiteral(" subtitle=") +
        quotedText(variant.subtitle);
    if (store == EStore::appStore)
        return text + QStringLiteral(" keywords=") + quotedText(variant.keywords);
    return text + QStringLiteral(" descriptionPhrases=") +
        quotedText(variant.descriptionPhrases.join(QStringLiteral(", ")));
}

// The empty first line becomes a blank line once the caller joins the lines. Without a listing the
// app's working name is given and called open, so that the model does not take it as settled.
QStringList currentListingLines(const TrackedApp &app, const std::optional<StoreListing> &listing)
{
    if (!listing)
        return {QString(),
                QStringLiteral("There is no listing yet: this is the first one of the app. Its working name "
                               "is ") +
                    quotedText(app.name) + QStringLiteral("; the name is not fixed yet.")};
    QStringList lines{QString(), QStringLiteral("Current listing: ") + currentListingDetails(*listing)};
    // Only the App Store needs this extra line: currentListingDetails leaves its description out,
    // while for the other store it already includes it. A description of nothing but white space
    // adds no line.
    if (app.store == EStore::appStore && !listing->description.trimmed().isEmpty())
        lines << QStringLiteral("Its description in the store — not searched, it tells what the app does: ") +
                quotedText(shortenPromptText(listing->description, 1500));
    return lines;
}

// Takes the store from the listing's own market code, so labels and limits belong to the market
// the listing is from.
QString currentListingDetails(const StoreListing &listing)
{
    const EStore store = storeOfMarketCode(listing.marketCode);
    const StoreFieldLimits limits = fieldLimitsOfStore(store);
    // Puts the used and allowed length after a text: 12 characters under a limit of 30 give "
    // (12/30)". The length is counted in code points, so a character that takes two QChars counts
    // once.
    const auto counted = [](const QString &text, int limit) {
        return QStringLiteral(" (") + number(codePointLength(text)) + QLatin1Char('/') + number(limit) +
            QLatin1Char(')');
    };
    if (store == EStore::appStore) {
        QString text = QStringLiteral("name=") + quotedText(listing.name) + counted(listing.name, limits.name) +
            QStringLiteral(", subtitle=") + quotedText(listing.subtitle) + counted(listing.subtitle, limits.subtitle) +
            QStringLiteral(", ");
        // An empty keyword field is reported as unknown instead of as an empty text, since the
        // store does not show it and only the owner can supply it. The model would otherwise read
        // it as a field left unused.
        if (!listing.keywords.trimmed().isEmpty())
            return text + QStringLiteral("keywords=") + quotedText(listing.keywords) +
                counted(listing.keywords, limits.keywords);
        return text +
            QStringLiteral("the keyword field is not known: the store does not show it, and the owner has "
                           "not entered it");
    }
    // The count is of the whole description, while the text quoted after it goes through
    // shortenPromptText with 1500, so the two lengths can differ.
    QString text = QStringLiteral("title=") + quotedText(listing.name) + counted(listing.name, limits.name) +
        QStringLiteral(", short description=") + quotedText(listing.subtitle) +
        counted(listing.subtitle, limits.subtitle) + QStringLiteral(", full description") +
        counted(listing.description, limits.description);
    if (!listing.description.isEmpty())
        return text + QStringLiteral(": ") + quotedText(shortenPromptText(listing.description, 1500));
    return text + QStringLiteral(" is not known");
}

QStringList variantFieldRules(EStore store, bool isIdea)
{
    QStringList lines = storeFieldRules(store, isIdea);
    // Outside the App Store there is no keyword field, so the model is asked for phrases for the
    // description. The key is the same one variantFieldsText prints when a variant is shown back.
    if (store != EStore::appStore)
        lines << QStringLiteral("\"descriptionPhrases\": the phrases to work into the full description — complete "
                                "phrases, the most valuable first, up to 12, none that the name or the short "
                                "description holds already.");
    return lines;
}

// Absent numbers differ in meaning: "?" stands for a volume or difficulty that is not known,
// "none" for a phrase without a rank. A phrase with volume 40 and neither of the others reads
// "volume 40, difficulty ?, rank none". The chance is worked out here from the phrase and the
// rules.
QString measuredPhraseLine(const PhrasePlanRow &phrase, const VerdictRules &rules)
{
    return QStringLiteral("- ") + quotedText(phrase.phrase) + QStringLiteral(": volume ") +
        optionalNumber(phrase.volume, QStringLiteral("?")) + QStringLiteral(", difficulty ") +
        optionalNumber(phrase.difficulty, QStringLiteral("?")) + QStringLiteral(", rank ") +
        optionalNumber(phrase.rank, QStringLiteral("none")) + QStringLiteral(", verdict ") + enumName(phrase.stance) +
        QStringLiteral(", chance ") + percentText(phraseChance(phrase, rules));
}

// Says where a phrase is held in the words of the store. An absent place means that no field holds
// it, which the model must be told as plainly as a hit.
QString placementText(const std::optional<PhrasePlace> &place, EStore store)
{
    if (!place)
        return QStringLiteral("not held");
    switch (*place) {
    case PhrasePlace::name:
        return QStringLiteral("whole in the ") + nameLabelOf(store);
    case PhrasePlace::subtitle:
        return QStringLiteral("whole in the ") + subtitleLabelOf(store);
    // The phrase stands whole in neither text, but its words are found across the two.
    case PhrasePlace::lines:
        return QStringLiteral("its words apart in the ") + nameLabelOf(store) + QStringLiteral(" and the ") +
            subtitleLabelOf(store);
    // One place covers two fields: the keyword field for the App Store, the full description
    // otherwise.
    case PhrasePlace::field:
        return store == EStore::appStore ? QStringLiteral("through the keyword field")
                                         : QStringLiteral("through the full description");
    }
    return QStringLiteral("not held");
}

// Gives one clause without a closing full stop, so the caller sets the punctuation. For a name of
// 34 characters under a limit of 30 on the App Store it is "the name is 34 characters, the limit
// is 30"; on Google Play it begins with "the title".
QString findingSentence(const ListingFinding &finding, EStore store)
{
    const QString the = QStringLiteral("the ") + fieldLabel(finding.field, store);
    // Built for every kind, though some sentences do not use it; without words it is an empty
    // string.
    const QString words = quotedList(finding.words);
    switch (finding.kind) {
    case EListingIssueKind::overLimit:
        return the + QStringLiteral(" is ") + number(finding.length) + QStringLiteral(" characters, the limit is ") +
            number(finding.limit);
    case EListingIssueKind::emptyName:
        return the + QStringLiteral(" is empty");
    case EListingIssueKind::claim:
        return the + QStringLiteral(" claims a rank or being the best: ") + words;
    case EListingIssueKind::maybeClaim:
        return the + QStringLiteral(" may read as a claim: ") + words;
    case EListingIssueKind::price:
        return the + QStringLiteral(" has a price or a promotion: ") + words;
    case EListingIssueKind::free:
        return the + QStringLiteral(" says \"free\": ") + words;
    case EListingIssueKind::platform:
        return the + QStringLiteral(" names another platform: ") + words;
    case EListingIssueKind::appleProduct:
        return the + QStringLiteral(" names an Apple product: ") + words;
    case EListingIssueKind::forKids:
        return the + QStringLiteral(" says \"for kids\", which only apps of the Kids category may");
    case EListingIssueKind::emoji:
        return the + QStringLiteral(" has emoji");
    case EListingIssueKind::symbols:
        return the + QStringLiteral(" repeats special characters: ") + words;
    case EListingIssueKind::caps:
        return the + QStringLiteral(" has words in capitals: ") + words;
    case EListingIssueKind::otherName:
        return the + QStringLiteral(" names another app, company or product: ") + words;
    // From this case on each sentence names its place itself, so finding.field no longer matters.
    case EListingIssueKind::brandLost:
        return QStringLiteral("the name lost the words of the app's own brand: ") + words;
    case EListingIssueKind::renamed:
        return QStringLiteral("the name differs from the name of the app on the phone");
    case EListingIssueKind::spaces:
        return QStringLiteral("spaces after the commas of the keyword field");
    case EListingIssueKind::repeated:
        return QStringLiteral("the keyword field repeats words of the name or the subtitle: ") + words;
    case EListingIssueKind::doubled:
        return QStringLiteral("the keyword field has a word twice: ") + words;
    case EListingIssueKind::filler:
        return QStringLiteral("the keyword field has words that only take room: ") + words;
    case EListingIssueKind::categoryWords:
        return QStringLiteral("the keyword field names the category, which is searched anyway: ") + words;
    // This kind and overused quote finding.text, a single phrase or word, and not the list of
    // words.
    case EListingIssueKind::splitPhrase:
        return quotedText(finding.text) + QStringLiteral(" is split between the name and the subtitle");
    case EListingIssueKind::noPhraseInName:
        return QStringLiteral("no measured phrase stands whole in the name");
    case EListingIssueKind::idleWords:
        return QStringLiteral("words of the keyword field make no measured phrase: ") + words;
    // The count means free characters here, but the number of times a text occurs under overused.
    case EListingIssueKind::roomLeft:
        return QStringLiteral("the keyword field has ") + number(finding.count) + QStringLiteral(" characters free");
    case EListingIssueKind::overused:
        return quotedText(finding.text) + QStringLiteral(" comes up ") + number(finding.count) +
            QStringLiteral(" times in the description");
    }
    // A kind without a case above ends here as an empty sentence, so a new kind needs its own
    // case.
    return QString();
}

// Absent lists and empty lists are told apart: without lists there are no lines at all, while an
// empty list is stated as "none", which tells the model that there is nothing to keep or avoid.
QStringList brandWordLines(const std::optional<DraftBrandWords> &brandWords, EStore store)
{
    if (!brandWords)
        return {};
    const auto listed = [](const QStringList &words) {
        return words.isEmpty() ? QStringLiteral("none") : quotedList(words);
    };
    QStringList lines{
        QString(), QStringLiteral("Words of the app's own brand: ") + listed(brandWords->ownBrand) + QLatin1Char('.'),
        QStringLiteral("Names of other apps, companies and products — never put them into a field: ") +
            listed(brandWords->otherNames) + QLatin1Char('.')};
    // Limited to the App Store because the advice is about room in the keyword field; an empty
    // list adds no line.
    if (store == EStore::appStore && !brandWords->categoryWords.isEmpty())
        lines << QStringLiteral("Words of the name of the app's category, which the App Store searches by itself — "
                                "they need no room in the keyword field: ") +
                quotedList(brandWords->categoryWords) + QLatin1Char('.');
    return lines;
}

// The heading speaks of "a rule above" and of "rationale", so this block has to follow the rules
// in the prompt, and the answer asked for must have that key. The owner's text is trimmed but
// otherwise passed on as written, and may itself span lines.
QStringList ownerInstructionsBlock(const QString &instructions)
{
    const QString trimmed = instructions.trimmed();
    if (trimmed.isEmpty())
        return {};
    return {QString(),
            QStringLiteral("The owner's instructions for these texts. Follow them unless they break a rule above; then "
                           "keep to the rule and say why in \"rationale\":"),
            trimmed};
}

// Follows the language set at the time of the call, so a prompt built after a change of language
// names the new one.
QString readerLanguageName()
{
    return languageName(texts::languageCode(texts::currentAppLanguage()));
}

} // namespace quorvel
