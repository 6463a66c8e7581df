/*
 * Checks a store listing against text rules and returns findings with a kind, a severity and,
 * where they apply, a field, words or counts. checkListing builds one CheckPass with the listing,
 * the input, the store, the brand words and the match cache, and hands it to one rule function
 * after another; they append to one shared list, so the order of calls is the order of the result.
 * Word slices are views into the cache, so text is copied into strings before it goes into a
 * finding. Rules that need brand words, a current listing or measured phrases stay silent without
 * them.
 */
#include "app/keywords/listings/listing_check.h"

#include "app/keywords/listings/listing_limits.h"
#include "app/keywords/listings/listing_word_lists.h"
#include "app/keywords/matching/listing_text_join.h"
#include "app/keywords/matching/phrase_match_cache.h"
#include "app/keywords/matching/phrase_matching.h"
#include "app/keywords/matching/phrase_text.h"
#include "app/keywords/matching/word_slices.h"

#include <algorithm>

namespace quorvel {

namespace {

// The folded words of the app's own brand, in first-seen order, with a set for look-ups.
struct BrandWords
{
    // The list fixes the order in which lost brand words are reported; the set holds the same
    // words and answers the look-ups.
    QStringList ordered;
    QSet<QString> set;
};

BrandWords brandWordsOf(const ListingCheckInput &input)
{
    BrandWords brand;
    // With no brand words the set is empty, and keepNonBrandPhrases then exempts nothing.
    if (!input.brandWords)
        return brand;
    for (const QString &text : input.brandWords->ownBrand)
        for (const QString &word : splitWords(text))
            if (!brand.set.contains(word)) {
                brand.set.insert(word);
                brand.ordered.append(word);
            }
    return brand;
}

bool isTrimmedEmpty(const QString &text)
{
    return text.trimmed().isEmpty();
}

// A star at the end of an entry word makes it a prefix: "gam*" accepts "game" and "gaming", while
// "gam" accepts just itself.
bool wordMatchesEntry(QStringView word, const QString &entryWord)
{
    if (entryWord.endsWith(QLatin1Char('*')))
        return word.startsWith(QStringView(entryWord).chopped(1));
    return word == entryWord;
}

// Each entry's first occurrence among the text's folded words, written as the text has it.
QStringList findListedPhrases(const QString &text, const QStringList &list, PhraseMatchCache &cache)
{
    const WordSlices words = cache.wordsOfText(text);
    QStringList found;
    for (const QString &entry : list) {
        // Splits on each single blank, so list entries need exactly one blank between words; a
        // double one would give an empty entry word that no real word equals.
        const QStringList entryWords = entry.split(QLatin1Char(' '));
        // A two-word entry in a three-word text is tried at 0 and 1; an entry longer than the text
        // is never tried, which keeps words[start + i] in range.
        for (qsizetype start = 0; start + entryWords.size() <= words.size(); ++start) {
            qsizetype i = 0;
            while (i < entryWords.size() && wordMatchesEntry(words[start + i], entryWords[i]))
                ++i;
            if (i == entryWords.size()) {
                QString phrase = words[start].toString();
                for (qsizetype at = start + 1; at < start + entryWords.size(); ++at) {
                    phrase += QLatin1Char(' ');
                    phrase += words[at];
                }
                // Two entries can hit the same words, such as "best" and "bes*"; the phrase is
                // then listed once.
                if (!found.contains(phrase))
                    found.append(phrase);
                // One hit per entry is enough: "gam*" in "games gaming" reports "games" and goes
                // on to the next entry.
                break;
            }
        }
    }
    return found;
}

// Drops a phrase when all its words belong to the brand. With the brand "best notes", "best" is
// dropped, but "best app" stays because "app" is not a brand word.
QStringList keepNonBrandPhrases(const QStringList &phrases, const QSet<QString> &brand)
{
    QStringList kept;
    for (const QString &phrase : phrases) {
        const QStringList words = phrase.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (std::any_of(words.begin(), words.end(), [&](const QString &word) { return !brand.contains(word); }))
            kept.append(phrase);
    }
    return kept;
}

QStringList trimmedMatches(const QRegularExpression &pattern, const QString &text)
{
    QStringList matches;
    auto it = pattern.globalMatch(text);
    while (it.hasNext())
        matches.append(it.next().captured(0).trimmed());
    return matches;
}

// The brand exemption covers the listed phrases; matches of the pattern are added as found, even
// inside a brand name.
QStringList findClaims(const QString &text, const QSet<QString> &brand, PhraseMatchCache &cache)
{
    return keepNonBrandPhrases(findListedPhrases(text, claimPhrases(), cache), brand) +
        trimmedMatches(numberOnePattern(), text);
}

bool hasEmoji(const QString &text)
{
    // Goes by code point, since characters above 0xFFFF take two UTF-16 units and a single QChar
    // could not be compared with these ranges. U+2605, a star, lies between 0x2600 and 0x27BF and
    // counts.
    for (const char32_t point : text.toUcs4()) {
        if ((point >= 0x1F000 && point <= 0x1FAFF) || (point >= 0x2600 && point <= 0x27BF) ||
            (point >= 0x2B00 && point <= 0x2BFF) || point == 0xFE0F || point == 0x200D)
            return true;
    }
    return emoticonPattern().match(text).hasMatch();
}

// A word of one code point is filler whatever it is, even without being in the list of generic
// words.
bool isFillerWord(const QString &word)
{
    return codePointLength(word) == 1 || genericWords().contains(word);
}

// Sets built here have to be asked with singularizeWord as well; a plural looked up as it stands
// could be missed.
QSet<QString> singularsOf(const QStringList &words)
{
    QSet<QString> singulars;
    for (const QString &word : words)
        singulars.insert(singularizeWord(word));
    return singulars;
}

// The distinct words, copied out of the cache: they go into findings that outlive it.
QStringList distinctWords(WordSlices words)
{
    QStringList distinct;
    for (const QStringView word : words)
        if (!distinct.contains(word))
            distinct.append(word.toString());
    return distinct;
}

QStringList distinctWords(const QStringList &words)
{
    QStringList distinct;
    for (const QString &word : words)
        if (!distinct.contains(word))
            distinct.append(word);
    return distinct;
}

// Appends the findings of the checks in order; a check with nothing found adds nothing.
class FindingList
{
public:
    // An empty word list means the rule found nothing. A finding that carries no words must
    // therefore go through append, or it would be lost.
    void add(EListingIssueKind kind, EListingSeverity severity, std::optional<EListingField> field,
             const QStringList &words)
    {
        if (words.isEmpty())
            return;
        ListingFinding finding;
        finding.kind = kind;
        finding.severity = severity;
        finding.field = field;
        finding.words = words;
        m_findings.append(finding);
    }
    void append(const ListingFinding &finding) { m_findings.append(finding); }
    // Moves the findings out, so it belongs at the very end of a pass.
    QList<ListingFinding> take() { return std::move(m_findings); }

private:
    QList<ListingFinding> m_findings;
};

ListingFinding simpleFinding(EListingIssueKind kind, EListingSeverity severity, std::optional<EListingField> field)
{
    ListingFinding finding;
    finding.kind = kind;
    finding.severity = severity;
    finding.field = field;
    return finding;
}

// Everything one call shares between its rules.
struct CheckPass
{
    // The listing, the input and the cache are references and must outlive the pass. The member
    // order matters too, because checkListing fills the struct by position.
    const StoreListing &listing;
    const ListingCheckInput &input;
    EStore store;
    BrandWords brand;
    PhraseMatchCache &cache;
    FindingList findings;
};

void checkLengths(CheckPass &pass)
{
    const StoreFieldLimits limits = fieldLimitsOfStore(pass.store);
    // The limit itself is allowed: with a limit of 30, a text of 30 code points passes, and one of
    // 31 is reported with length 31 and limit 30.
    const auto checkOne = [&](EListingField field, const QString &text, int limit) {
        const int length = codePointLength(text);
        if (length <= limit)
            return;
        ListingFinding finding = simpleFinding(EListingIssueKind::overLimit, EListingSeverity::violation, field);
        finding.length = length;
        finding.limit = limit;
        pass.findings.append(finding);
    };
    checkOne(EListingField::name, pass.listing.name, limits.name);
    checkOne(EListingField::subtitle, pass.listing.subtitle, limits.subtitle);
    if (pass.store == EStore::appStore)
        checkOne(EListingField::keywords, pass.listing.keywords, limits.keywords);
    // The same bound for every store, given here and not taken from the store's field limits.
    checkOne(EListingField::description, pass.listing.description, 4000);
}

// Runs the wording rules on the name or the subtitle. The words searched for and the severity both
// depend on the store, and for some rules on whether the field is the name, so a change to one
// rule has to be thought through for each pair of store and field.
void checkFieldWords(CheckPass &pass, EListingField field, const QString &text)
{
    if (isTrimmedEmpty(text))
        return;
    using K = EListingIssueKind;
    const auto violation = EListingSeverity::violation;
    const auto warning = EListingSeverity::warning;
    const bool isName = field == EListingField::name;
    const bool appStore = pass.store == EStore::appStore;
    const QSet<QString> &brand = pass.brand.set;
    FindingList &out = pass.findings;
    PhraseMatchCache &cache = pass.cache;

    out.add(K::claim, violation, field, findClaims(text, brand, cache));
    out.add(K::maybeClaim, warning, field,
            keepNonBrandPhrases(findListedPhrases(text, maybeClaimPhrases(), cache), brand));
    // A violation in both fields on the App Store and in the name elsewhere; a subtitle in another
    // store gets a warning. Matches of the price pattern skip the brand exemption.
    out.add(K::price, isName || appStore ? violation : warning, field,
            keepNonBrandPhrases(findListedPhrases(text, pricePhrases(), cache), brand) +
                trimmedMatches(pricePattern(), text));
    out.add(K::free, warning, field, keepNonBrandPhrases(findListedPhrases(text, freePhrases(), cache), brand));
    // The App Store is searched for other platforms and for Apple's products, the other stores for
    // Apple's platforms. The product and kids phrases are reported even when they are part of the
    // brand.
    if (appStore) {
        out.add(K::platform, violation, field,
                keepNonBrandPhrases(findListedPhrases(text, otherPlatformPhrases(), cache), brand));
        out.add(K::appleProduct, violation, field, findListedPhrases(text, appleProductPhrases(), cache));
        out.add(K::forKids, warning, field, findListedPhrases(text, forKidsPhrases(), cache));
    } else {
        out.add(K::platform, warning, field,
                keepNonBrandPhrases(findListedPhrases(text, applePlatformPhrases(), cache), brand));
    }
    if (hasEmoji(text)) {
        // On Google Play the name decides: an emoji there is a violation, in the subtitle a
        // warning. The App Store treats both fields as violations, and the remaining store warns.
        const bool emojiViolation = appStore || (pass.store == EStore::googlePlay && isName);
        out.append(simpleFinding(K::emoji, emojiViolation ? violation : warning, field));
    }
    QStringList symbols;
    auto symbolMatches = doubledSymbolPattern().globalMatch(text);
    while (symbolMatches.hasNext())
        symbols.append(symbolMatches.next().captured(0));
    out.add(K::symbols, isName && pass.store == EStore::googlePlay ? violation : warning, field, symbols);
    if (isName) {
        QStringList caps;
        auto capsMatches = capsPattern().globalMatch(text);
        while (capsMatches.hasNext()) {
            const QString word = capsMatches.next().captured(0);
            // The comparison with the lower-case form leaves out matches without case, such as
            // "2024", which equals both its forms. The brand set holds folded words, so the match
            // is folded before the look-up.
            if (word == word.toUpper() && word != word.toLower() && !brand.contains(foldText(word)))
                caps.append(word);
        }
        out.add(K::caps, warning, field, caps);
    }
}

// Expects an App Store listing whose keyword field is not blank; checkListing makes sure of both.
void checkKeywordField(CheckPass &pass)
{
    const QString &field = pass.listing.keywords;
    const auto warning = EListingSeverity::warning;
    const auto keywords = EListingField::keywords;
    // Looks for a blank right after a comma: "tea, cake" is reported, while "green tea,cake" is
    // not.
    if (field.contains(QStringLiteral(", ")))
        pass.findings.append(simpleFinding(EListingIssueKind::spaces, warning, keywords));
    pass.findings.add(EListingIssueKind::repeated, warning, keywords, keywordWordsInNameOrSubtitle(pass.listing));

    const WordSlices words = pass.cache.wordsOfText(field);
    QSet<QString> seen;
    QStringList doubled;
    for (const QStringView word : words) {
        // Forms of one word count as the same. If "notes" has the singular "note", the field
        // "note,notes" puts "note" into seen and reports "notes", the later form, once however
        // often it returns.
        const QString singular = singularizeWord(word.toString());
        if (seen.contains(singular)) {
            if (!doubled.contains(word))
                doubled.append(word.toString());
        } else {
            seen.insert(singular);
        }
    }
    pass.findings.add(EListingIssueKind::doubled, warning, keywords, doubled);

    QStringList filler;
    for (const QString &word : distinctWords(words))
        if (isFillerWord(word))
            filler.append(word);
    pass.findings.add(EListingIssueKind::filler, warning, keywords, filler);
    // No brand exemption here, unlike the same phrases in the name and the subtitle.
    pass.findings.add(EListingIssueKind::platform, EListingSeverity::violation, keywords,
                      findListedPhrases(field, otherPlatformPhrases(), pass.cache));
    if (pass.input.brandWords) {
        QStringList categoryWordList;
        // A category text may hold several words; each is compared on its own, so "Health &
        // Fitness" makes "fitness" alone a hit.
        for (const QString &text : pass.input.brandWords->categoryWords)
            categoryWordList += splitWords(text);
        const QSet<QString> categorySingulars = singularsOf(categoryWordList);
        QStringList category;
        for (const QString &word : distinctWords(words))
            if (categorySingulars.contains(singularizeWord(word)))
                category.append(word);
        pass.findings.add(EListingIssueKind::categoryWords, warning, keywords, category);
    }
}

// Looks for other apps' names in each field, then for own brand words the new name has dropped.
// Both need the brand input, so without it neither runs.
void checkOtherNamesAndBrand(CheckPass &pass)
{
    if (!pass.input.brandWords)
        return;
    const DraftBrandWords &brandWords = *pass.input.brandWords;
    QList<std::pair<EListingField, QString>> fields = {{EListingField::name, pass.listing.name},
                                                       {EListingField::subtitle, pass.listing.subtitle}};
    if (pass.store == EStore::appStore)
        fields.append({EListingField::keywords, pass.listing.keywords});
    fields.append({EListingField::description, pass.listing.description});
    for (const auto &[field, text] : fields) {
        if (isTrimmedEmpty(text))
            continue;
        QStringList names;
        for (const QString &other : brandWords.otherNames) {
            const WordSlices words = pass.cache.wordsOfText(other);
            // A name made up of own brand words is no foreign name: with the brand "Photo Notes",
            // another app called "Notes" is passed over, or the app's own name would be reported.
            const bool allBrand = std::all_of(
                words.begin(), words.end(), [&](QStringView word) { return pass.brand.set.contains(word.toString()); });
            if (words.isEmpty() || allBrand)
                continue;
            // The keyword field is a list of loose words, so there it is enough that all words of
            // the name occur; the other fields are tested for the name as a phrase.
            const bool held = field == EListingField::keywords ? textHasAllWords(text, other, pass.cache)
                                                               : fieldHasPhrase(text, other, pass.cache);
            if (held)
                names.append(other);
        }
        pass.findings.add(EListingIssueKind::otherName, EListingSeverity::violation, field, names);
    }
    const WordSlices referenceWords = pass.cache.wordsOfText(pass.input.referenceName);
    // Compared by singular, so a brand word that merely changes between singular and plural in the
    // new name does not count as lost.
    const QSet<QString> nameSingulars = singularsOf(pass.cache.wordsOfText(pass.listing.name).toStringList());
    QStringList lost;
    // A brand word can be lost only if the reference name had it. With the brand words "quick" and
    // "notes", the reference "Quick Notes" and the new name "Quick Lists", "notes" is reported; an
    // empty reference name reports nothing.
    for (const QString &word : pass.brand.ordered)
        if (referenceWords.contains(word) && !nameSingulars.contains(singularizeWord(word)))
            lost.append(word);
    pass.findings.add(EListingIssueKind::brandLost, EListingSeverity::violation, EListingField::name, lost);
}

// Applies to RuStore when a current listing with a name is given. Outer blanks and letter case are
// ignored, so "Notes" against "notes " is no rename, while a new name left empty is one.
void checkRename(CheckPass &pass)
{
    if (pass.store != EStore::ruStore || !pass.input.currentListing)
        return;
    const QString current = pass.input.currentListing->name.trimmed();
    if (current.isEmpty())
        return;
    if (pass.listing.name.trimmed().toLower() != current.toLower())
        pass.findings.append(simpleFinding(EListingIssueKind::renamed, EListingSeverity::warning, EListingField::name));
}

QList<MeasuredPhrase> payingPhrasesOf(const ListingCheckInput &input)
{
    QList<MeasuredPhrase> paying;
    // A phrase with no measured volume counts like one with volume 0, and both are left out.
    for (const MeasuredPhrase &measured : input.measuredPhrases)
        if (measured.volume.value_or(0) > 0)
            paying.append(measured);
    return paying;
}

// Needs at least one paying phrase: with an empty list anyInName would be false and the name would
// be reported for no reason.
void checkPhrasesInName(CheckPass &pass, const QList<MeasuredPhrase> &paying)
{
    const QString &name = pass.listing.name;
    const QString &subtitle = pass.listing.subtitle;
    PhraseMatchCache &cache = pass.cache;
    const bool anyInName = std::any_of(paying.begin(), paying.end(), [&](const MeasuredPhrase &measured) {
        return fieldHasPhrase(name, measured.phrase, cache);
    });
    if (!anyInName)
        pass.findings.append(
            simpleFinding(EListingIssueKind::noPhraseInName, EListingSeverity::warning, EListingField::name));

    const QString joined = listingLinesText(pass.listing);
    QList<MeasuredPhrase> split;
    for (const MeasuredPhrase &measured : paying) {
        const QString &phrase = measured.phrase;
        // A single word cannot be spread over several fields.
        if (cache.wordsOfText(phrase).size() < 2)
            continue;
        // A phrase whose words all stand in one field is not split, whatever their order there.
        if (fieldHasPhrase(name, phrase, cache) || fieldHasPhrase(subtitle, phrase, cache) ||
            textHasAllWords(name, phrase, cache) || textHasAllWords(subtitle, phrase, cache))
            continue;
        // What remains are phrases whose words are all in the joined text but in no single field,
        // such as "budget planner" with "budget" in the name and "planner" in the subtitle.
        if (textHasAllWords(joined, phrase, cache))
            split.append(measured);
    }
    // Largest volume first, so the cap of three below keeps the phrases that matter most; equal
    // volumes stay in input order.
    std::stable_sort(split.begin(), split.end(), [](const MeasuredPhrase &a, const MeasuredPhrase &b) {
        return a.volume.value_or(0) > b.volume.value_or(0);
    });
    for (qsizetype i = 0; i < std::min<qsizetype>(3, split.size()); ++i) {
        ListingFinding finding = simpleFinding(EListingIssueKind::splitPhrase, EListingSeverity::warning, {});
        finding.text = split[i].phrase;
        pass.findings.append(finding);
    }
}

// Reports keyword words that help no measured phrase, then unused room. The first part needs a
// paying phrase, the second runs either way.
void checkKeywordFieldUse(CheckPass &pass, bool anyPaying)
{
    const QString &field = pass.listing.keywords;
    if (anyPaying) {
        const QString searchText = listingSearchText(pass.listing);
        QSet<QString> covered;
        // Goes through all measured phrases, also those without volume, and takes the keys of the
        // ones the listing covers completely. With "budget,tracker,zebra" in the field and the
        // phrase "budget tracker", "zebra" is idle; a phrase with one word missing from the
        // listing vouches for none of its words.
        for (const MeasuredPhrase &measured : pass.input.measuredPhrases)
            if (textHasAllWords(searchText, measured.phrase, pass.cache))
                for (const QStringView key : pass.cache.matchKeysOf(measured.phrase))
                    covered.insert(key.toString());
        QStringList idle;
        for (const QString &word : distinctWords(pass.cache.wordsOfText(field)))
            if (!isFillerWord(word) && !covered.contains(singularizeWord(word)))
                idle.append(word);
        pass.findings.add(EListingIssueKind::idleWords, EListingSeverity::warning, EListingField::keywords, idle);
    }
    const int room = keywordFieldRoom(pass.listing);
    // The limit minus the room is the used length. With a limit of 100, 84 used characters leave
    // room 16 and are reported, 85 are not; a field over the limit has room 0 and is not reported
    // here.
    if (fieldLimitsOfStore(EStore::appStore).keywords - room < 85) {
        ListingFinding finding =
            simpleFinding(EListingIssueKind::roomLeft, EListingSeverity::warning, EListingField::keywords);
        finding.count = room;
        pass.findings.append(finding);
    }
}

// The text's keys and squeezed form, looked up once for all the phrases counted in it,
// with where each key stands: a phrase is then looked for only where its first key is,
// not at every word of a long description.
struct CountedText
{
    CountedText(WordSlices keys, QStringView squeezed) : keys(keys), squeezed(squeezed)
    {
        // Positions are appended from left to right, so each list is ascending; countPhraseInText
        // relies on that to stop early.
        for (qsizetype at = 0; at < keys.size(); ++at)
            places[keys[at].toString()].append(at);
    }

    // Both views borrow from the match cache, which has to stay alive while the text is being
    // counted.
    WordSlices keys;
    QStringView squeezed;
    QHash<QString, QList<qsizetype>> places;
};

// Counts how often a phrase stands in the text. Phrases in a script without spaces are counted as
// substrings of the squeezed text, all others as runs of match keys; a phrase that yields no key
// or no squeezed text counts 0.
int countPhraseInText(const QString &phrase, const CountedText &text, PhraseMatchCache &cache)
{
    if (cache.isUnspacedScriptText(phrase)) {
        const QStringView needle = cache.squeezedTextOf(phrase);
        return needle.isEmpty() ? 0 : int(text.squeezed.count(needle));
    }
    const WordSlices keys = cache.matchKeysOf(phrase);
    if (keys.isEmpty())
        return 0;
    const auto first = text.places.constFind(keys.first().toString());
    if (first == text.places.constEnd())
        return 0;
    const WordSlices textKeys = text.keys;
    int count = 0;
    for (const qsizetype start : *first) {
        // The starts ascend, so once one leaves too little room for the phrase, the later ones do
        // as well.
        if (start + keys.size() > textKeys.size())
            break;
        // The first key is known to match from the look-up, so comparing starts at the second. For
        // the phrase "a b" in "a b a b a" the starts are 0, 2 and 4: the first two match, the last
        // does not fit, and the count is 2.
        qsizetype i = 1;
        while (i < keys.size() && textKeys[start + i] == keys[i])
            ++i;
        if (i == keys.size())
            ++count;
    }
    return count;
}

// Reports up to three measured phrases that come back too often in the description, then at most
// one single word with too large a share of it.
void checkOveruse(CheckPass &pass)
{
    const QString &description = pass.listing.description;
    struct Counted
    {
        QString phrase;
        int count;
    };
    QList<Counted> frequent;
    const CountedText text{pass.cache.matchKeysOf(description), pass.cache.squeezedTextOf(description)};
    for (const MeasuredPhrase &measured : pass.input.measuredPhrases) {
        const int count = countPhraseInText(measured.phrase, text, pass.cache);
        // Six occurrences pass, the seventh makes the phrase frequent.
        if (count >= 7)
            frequent.append({measured.phrase, count});
    }
    std::stable_sort(frequent.begin(), frequent.end(),
                     [](const Counted &a, const Counted &b) { return a.count > b.count; });
    const auto overused = [&](const QString &text, int count) {
        ListingFinding finding =
            simpleFinding(EListingIssueKind::overused, EListingSeverity::warning, EListingField::description);
        finding.text = text;
        finding.count = count;
        pass.findings.append(finding);
    };
    for (qsizetype i = 0; i < std::min<qsizetype>(3, frequent.size()); ++i)
        overused(frequent[i].phrase, frequent[i].count);

    const WordSlices words = pass.cache.wordsOfText(description);
    // In a short text a few repeats already make a large share, so the word test needs at least
    // 100 words. The phrases above are reported at any length.
    if (words.size() < 100)
        return;
    QHash<QString, int> counts;
    QStringList order;
    for (const QStringView slice : words) {
        // A copy of its own: the top word goes into a finding that outlives the cache.
        const QString word = slice.toString();
        // Skipped words cannot become the top word, but they still count in words.size(), the base
        // of the share.
        if (codePointLength(word) < 3 || isFillerWord(word) || pass.brand.set.contains(word))
            continue;
        const QString singular = singularizeWord(word);
        // Keeps the words in first-seen order because a QHash has no dependable one; with the
        // strict comparison below, the earliest word wins a tie on each run.
        if (!counts.contains(singular))
            order.append(singular);
        ++counts[singular];
    }
    QString top;
    int topCount = 0;
    for (const QString &word : order)
        if (counts.value(word) > topCount) {
            top = word;
            topCount = counts.value(word);
        }
    // The share must be above three percent: 6 of 200 words pass, 7 of 200 are reported. topCount
    // is 0 when every word was skipped.
    if (topCount == 0 || double(topCount) / double(words.size()) <= 0.03)
        return;
    // A word that is itself one of the frequent phrases was reported as that phrase.
    const bool isFrequentPhrase = std::any_of(frequent.begin(), frequent.end(), [&](const Counted &counted) {
        const WordSlices keys = pass.cache.matchKeysOf(counted.phrase);
        return keys.size() == 1 && keys.first() == top;
    });
    if (!isFrequentPhrase)
        overused(top, topCount);
}

} // namespace

// Counts a valid surrogate pair as one and a lone surrogate as one too: a letter followed by an
// emoji above 0xFFFF is three UTF-16 units and gives 2.
int codePointLength(const QString &text)
{
    int length = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
        ++length;
    }
    return length;
}

// Never negative: a field over its limit has room 0, the same answer as for a store without a
// keyword field.
int keywordFieldRoom(const StoreListing &listing)
{
    if (storeOfRecord(listing) != EStore::appStore)
        return 0;
    return std::max(0, fieldLimitsOfStore(EStore::appStore).keywords - codePointLength(listing.keywords));
}

QStringList keywordWordsInNameOrSubtitle(const StoreListing &listing)
{
    // Both sides are reduced to singulars for the comparison, but the result holds the words in
    // the form they have in the keyword field, each once.
    const QSet<QString> shown = singularsOf(splitWords(listingLinesText(listing)));
    QStringList repeated;
    for (const QString &word : distinctWords(splitWords(listing.keywords)))
        if (shown.contains(singularizeWord(word)))
            repeated.append(word);
    return repeated;
}

QList<ListingFinding> checkListing(const StoreListing &listing, const ListingCheckInput &input)
{
    // A cache for this one call; the findings hold strings of their own and stay valid once it is
    // gone.
    PhraseMatchCache cache = initPhraseMatchCache();
    return checkListing(listing, input, cache);
}

// Takes the caller's cache, so several checks can share the word look-ups. The guards here are
// preconditions of the rules they protect, so a rule moved or called from elsewhere needs its
// guard with it.
QList<ListingFinding> checkListing(const StoreListing &listing, const ListingCheckInput &input, PhraseMatchCache &cache)
{
    CheckPass pass{listing, input, storeOfRecord(listing), brandWordsOf(input), cache, {}};
    const bool appStore = pass.store == EStore::appStore;
    checkLengths(pass);
    if (isTrimmedEmpty(listing.name))
        pass.findings.append(
            simpleFinding(EListingIssueKind::emptyName, EListingSeverity::violation, EListingField::name));
    checkFieldWords(pass, EListingField::name, listing.name);
    checkFieldWords(pass, EListingField::subtitle, listing.subtitle);
    // The description gets just the claim rule out of the wording rules, and as a warning where
    // the name and subtitle get a violation.
    if (!isTrimmedEmpty(listing.description))
        pass.findings.add(EListingIssueKind::claim, EListingSeverity::warning, EListingField::description,
                          findClaims(listing.description, pass.brand.set, pass.cache));
    const bool hasKeywordField = appStore && !isTrimmedEmpty(listing.keywords);
    if (hasKeywordField)
        checkKeywordField(pass);
    checkOtherNamesAndBrand(pass);
    checkRename(pass);
    const QList<MeasuredPhrase> paying = payingPhrasesOf(input);
    // A blank name is already reported as emptyName, so the missing phrases in it are not reported
    // on top.
    if (!paying.isEmpty() && !isTrimmedEmpty(listing.name))
        checkPhrasesInName(pass, paying);
    if (hasKeywordField)
        checkKeywordFieldUse(pass, !paying.isEmpty());
    if (!isTrimmedEmpty(listing.description))
        checkOveruse(pass);
    return pass.findings.take();
}

} // namespace quorvel
