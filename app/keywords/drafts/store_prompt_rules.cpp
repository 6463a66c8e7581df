/*
 * Supplies fixed prompt sentences about the three stores, chosen by a switch on the store. How a
 * store searches and what goes into its fields are separate lists, so a prompt can take either
 * one. Character limits are read from fieldLimitsOfStore on each call and woven into the text, so
 * the sentences follow that table. The functions share no state; shortenPromptText stands apart,
 * as it trims free text given by the caller.
 */
#include "app/keywords/drafts/store_prompt_rules.h"

#include "app/keywords/listings/listing_limits.h"

namespace quorvel {

namespace {

// QString::number ignores the locale, so a limit of 4000 reads "4000" in the prompt, with no group
// separator.
QString number(int value)
{
    return QString::number(value);
}

} // namespace

// Each list entry is one rule. Pieces inside one QStringLiteral are joined by the compiler with
// nothing between them, so a piece has to bring its own trailing space or two words run together.
QStringList storeSearchRules(EStore store)
{
    switch (store) {
    case EStore::appStore:
        // Two of these rules are tied to code elsewhere. The one on word forms tells how this
        // program matches words, which variantNotes does through match keys; if the matching
        // changes, the model would write by another count than the one it is measured with. The
        // one against repeating a word in the keyword field is stated again in buildReviewPrompt,
        // so both have to change together.
        return {
            QStringLiteral("App Store search matches a query against the name, the subtitle, the hidden keyword field "
                           "and the category (Apple). The description is not searched: it is written for people."),
            QStringLiteral("The name weighs most, then the subtitle, then the keyword field: the strongest phrase goes "
                           "into the name."),
            QStringLiteral("A phrase ranks better whole — its words side by side and in its order, in one field — than "
                           "as words apart. Never split a phrase between the name and the subtitle."),
            QStringLiteral("Words of different fields combine into a phrase and put the app into its results, but they "
                           "win the search only where no app at its top has the exact phrase in its name (the tests of "
                           "QV services)."),
            QStringLiteral("A name that starts with its phrase does better than one that starts with the brand — about "
                           "60-65% of the time in the tests of QV services, some 2,800 searches: the phrase first, the "
                           "brand after it (\"Expense Tracker: Budget AI\"), unless people search the brand itself."),
            QStringLiteral(
                "The words of the name, the subtitle and the keyword field combine into phrases, so each word "
                "is needed once: a word of the name or the subtitle never comes again in the keyword field."),
            QStringLiteral(
                "Words match by their form: a plural in \"-s\" or \"-es\" and its singular are one word; every "
                "other form of a word — a case, a gender, a tense — is a word of its own. That is how Quorvel "
                "counts; the stores do not say how they match forms. Give a word in the form the phrase is "
                "searched in."),
            QStringLiteral("Words cost room: no \"app\", \"game\", filler words such as \"the\", \"and\", \"for\", no "
                           "category names, no name of the app or the developer in the keyword field (Apple)."),
            QStringLiteral(
                "Downloads, ratings and reviews rank apps too: the text gets the app into the results, and a "
                "top held by far larger apps stays hard to win whatever the text says."),
        };
    case EStore::googlePlay:
        // Speaks of the title and the short description, while the answer's fields are called
        // "name" and "subtitle"; storeFieldRules gives the model that link.
        return {
            QStringLiteral("Google Play search reads the title, the short description and the full description, and "
                           "understands synonyms (Google)."),
            QStringLiteral("The title weighs most, then the short description, then the full description; the start of "
                           "the full description weighs more than its end."),
            QStringLiteral("A phrase ranks better whole: its words side by side and in its order."),
            QStringLiteral("Repeating words or phrases over and over, and lists of keywords, are spam: Google may take "
                           "the app down."),
            QStringLiteral("Installs, ratings and how well the app works rank apps too: a top held by far larger apps "
                           "stays hard to win whatever the text says."),
        };
    case EStore::ruStore:
        // The last rule is the ground for the name line in storeFieldRules: the name has to start
        // with the app's own name here, whereas the App Store rules put the phrase first.
        return {
            QStringLiteral("RuStore finds apps by the words of the name, the short and the full description and the "
                           "tags, and by what they mean; then it ranks them by how people use them (RuStore)."),
            QStringLiteral("The name weighs most, then the short description, then the full description."),
            QStringLiteral("Repeating words does not help and may lower the score (RuStore)."),
            QStringLiteral("The name in the store must match the name of the app on the phone (RuStore moderation): "
                           "changing it means a new build of the app."),
        };
    }
    // Reached only by a value outside the cases above; the caller then gets an empty list and no
    // error.
    return {};
}

// isIdea is read for RuStore alone; the other two stores give the same lines whatever it holds.
QStringList storeFieldRules(EStore store, std::optional<bool> isIdea)
{
    // variantNotes counts free characters from this same table, so the model is told the limit its
    // text is later measured against.
    const StoreFieldLimits limits = fieldLimitsOfStore(store);
    switch (store) {
    case EStore::appStore:
        // The lower bound of 85 for the keyword field is the same number as keywordFieldFloor in
        // variant_notes.cpp. The two have to stay equal: with a higher floor there, a field that
        // obeys this line could still be sent back as too short.
        return {
            QStringLiteral("Hard limits, in characters: name ") + number(limits.name) + QStringLiteral(", subtitle ") +
                number(limits.subtitle) + QStringLiteral(", keywords ") + number(limits.keywords) + QLatin1Char('.'),
            QStringLiteral("The name holds the app's own name and the strongest phrase whole, read as one natural "
                           "title."),
            QStringLiteral("The subtitle holds the next strongest phrase whole, in a natural line — not a list of "
                           "words."),
            QStringLiteral("\"keywords\" is the keyword field: single words separated by commas, no spaces after the "
                           "commas, ") +
                number(85) + QStringLiteral(" to ") + number(limits.keywords) +
                QStringLiteral(" characters, only words that fit the app."),
            QStringLiteral(
                "Nowhere: claims of being the best or of a rank (\"best\", \"#1\"), prices, \"free\" or "
                "promotions, other platforms (\"Android\"), Apple products (\"iPhone\"), \"for kids\", emoji "
                "(App Store guidelines 2.3.7, 2.3.8, 2.3.10, 5.2.5)."),
        };
    case EStore::googlePlay:
        // The quoted "name" and "subtitle" are the field names of the answer, explained here in
        // Google Play's own terms; without that the model would have to guess which text goes
        // where.
        return {
            QStringLiteral("Hard limits, in characters: \"name\" is the title, ") + number(limits.name) +
                QStringLiteral("; \"subtitle\" is the short description, ") + number(limits.subtitle) +
                QLatin1Char('.'),
            QStringLiteral("The title holds the app's own name and the strongest phrase whole."),
            QStringLiteral(
                "The short description is one natural sentence that carries the next strongest phrases, each "
                "whole and in its order. Not a list of keywords."),
            QStringLiteral(
                "Google Play has no keyword field: the phrases beyond the title and the short description go "
                "into the full description."),
            QStringLiteral("In the title: no emoji, no ALL CAPS, no repeated special characters, no claims of rank "
                           "(\"#1\", \"best\", \"top\", \"popular\", \"new\"), no prices or promotions (Google Play "
                           "metadata policy)."),
        };
    case EStore::ruStore: {
        QString nameLine;
        // Tests whether a value is present, not whether it is true. An optional holding false
        // passes this test and lands in the last branch, the one for an app that already has its
        // name; none gives the line that covers both situations.
        if (!isIdea)
            nameLine = QStringLiteral("The name starts with the app's own name — for an idea, the name it will have "
                                      "on the phone — then at most a short phrase.");
        else if (*isIdea)
            nameLine = QStringLiteral(
                "The name starts with the name the app will have on the phone, then at most a short phrase.");
        else
            nameLine =
                QStringLiteral("The name starts with the app's own name as it is now, then at most a short phrase.");
        return {
            QStringLiteral("Hard limits, in characters: \"name\" ") + number(limits.name) +
                QStringLiteral("; \"subtitle\" is the short description, ") + number(limits.subtitle) +
                QLatin1Char('.'),
            nameLine,
            QStringLiteral(
                "The short description is one natural sentence that carries the next strongest phrases, each "
                "whole and in its order. Not a list of keywords."),
            QStringLiteral(
                "RuStore has no keyword field: the phrases beyond the name and the short description go into "
                "the full description."),
            QStringLiteral(
                "Nowhere: \"лучший\", \"№1\" or other claims of rank, prices, \"бесплатно\", a mix of Russian "
                "and English, typos (RuStore moderation, the Russian law on advertising)."),
        };
    }
    }
    return {};
}

// The store is not checked. For the App Store this sentence would contradict storeSearchRules,
// which says the description is not searched, so the caller has to choose the stores it is used
// for.
QString storeSearchRule(EStore store)
{
    return storeDisplayName(store) +
        QStringLiteral(" searches the full description: the first line says what the app is and for whom, with the "
                       "main phrase.");
}

// The App Store wording also bars Apple product names and cites the guideline; the other stores
// share the shorter sentence.
QString noOtherBrandsRule(EStore store)
{
    if (store == EStore::appStore)
        return QStringLiteral("Never put the name of another app, company or product, nor an Apple product name, into "
                              "any field: App Store guideline 2.3.7 forbids it.");
    return QStringLiteral("Never put the name of another app, company or product into any field.");
}

// White space is collapsed before counting, so line breaks and double blanks do not use up the
// limit. With a limit of 3, "a  b  c" becomes "a b c", five code points, and comes back as "a b…":
// the mark is added beyond the limit, so a cut text is one code point longer than it. The limit
// must not be negative, because fromUcs4 takes a negative size as "read up to a zero" and the list
// from toUcs4 does not end in one.
QString shortenPromptText(const QString &text, int limit)
{
    const QString collapsed = text.simplified();
    // Counting code points and not QChars keeps the cut from falling inside a surrogate pair, as
    // an emoji can take two QChars.
    const QList<uint> points = collapsed.toUcs4();
    if (points.size() <= limit)
        return collapsed;
    // toUcs4 gives uint while fromUcs4 reads char32_t; both hold one 32-bit code point, so the
    // cast changes the type alone.
    return QString::fromUcs4(reinterpret_cast<const char32_t *>(points.constData()), limit) + QStringLiteral("…");
}

} // namespace quorvel
