/*
 * Turns an assessment's numbers and phrases into the lines the drafts page shows. The functions
 * keep no state: each builds its text from its arguments and the translations in force at the
 * call. Longer lines are put together from the smaller helpers, which write signed differences,
 * quoted phrases and the names of places. The verdict, and whether a rename gains enough, arrive
 * already decided and are only put into words.
 */
#include "app/ui/drafts/variant_card_texts.h"

#include "app/keywords/listings/listing_field_issues.h"
#include "app/sources/routing/listing_field_labels.h"
#include "app/texts/translation_settings.h"
#include "app/texts/translations.h"

#include <algorithm>
#include <cmath>

namespace quorvel {

namespace {

const texts::Translations &strings()
{
    return texts::currentTranslations();
}

// Zero is a value and shows as 0; only a missing number shows as the dash.
QString numberOrDash(const std::optional<int> &value)
{
    return value ? QString::number(*value) : QStringLiteral("\u2013");
}

// A phrase loses ground when it leaves the listing or goes to a weaker place.
bool losesGround(const PhraseMove &move)
{
    if (!move.before)
        return false;
    // Compares the enum's numbers, so PhrasePlace must list its places from strongest to weakest;
    // another order would count gains as losses. A phrase that keeps its place loses nothing.
    return !move.after || int(*move.after) > int(*move.before);
}

} // namespace

QString signedNumberText(double n)
{
    // Halves round away from zero, and the sign is chosen after rounding: 2.5 gives +3, -2.5 gives
    // −3, and -0.4 gives 0 without a sign.
    const qint64 rounded = qint64(std::llround(n));
    if (rounded > 0)
        return QLatin1Char('+') + QString::number(rounded);
    if (rounded < 0)
        return QChar(0x2212) + QString::number(-rounded);
    return QStringLiteral("0");
}

QString spotLabel(PhrasePlace spot, EStore store)
{
    switch (spot) {
    case PhrasePlace::name:
        return nameFieldLabel(store).toLower();
    case PhrasePlace::subtitle:
        return subtitleFieldLabel(store).toLower();
    case PhrasePlace::lines:
        return strings().drafts().holds().lines(
            {.field = nameFieldLabel(store).toLower(), .otherField = subtitleFieldLabel(store).toLower()});
    // This place is the keywords field in the App Store and the description in any other store.
    case PhrasePlace::field:
        return listingFieldLabel(store == EStore::appStore ? EListingField::keywords : EListingField::description,
                                 store)
            .toLower();
    }
    // Reached only by a value outside the cases above. As the switch has no default, a compiler
    // can warn when a place is added without its label.
    return {};
}

QString quotedPhrase(const QString &phrase)
{
    return strings().common().quoted({.text = phrase});
}

QString phraseListText(const QStringList &phrases)
{
    QStringList quoted;
    quoted.reserve(phrases.size());
    for (const QString &phrase : phrases)
        quoted.append(quotedPhrase(phrase));
    return quoted.join(QStringLiteral(", "));
}

// Which of before and after is set picks the line: only after is gained, only before is lost, both
// is moved, and neither leaves just the quoted phrase. Volume and difficulty go with a gained
// phrase alone; a volume of 40 without a difficulty is passed on as 40 and a dash.
QString phraseChangeLine(const PhraseMove &change, EStore store)
{
    const auto &changes = strings().drafts().changes();
    const QString phrase = quotedPhrase(change.phrase);
    if (!change.before && change.after) {
        const QString numbers =
            changes.numbers({.volume = numberOrDash(change.volume), .difficulty = numberOrDash(change.difficulty)});
        return changes.gained({.phrase = phrase, .after = spotLabel(*change.after, store)}) + QStringLiteral(" (") +
            numbers + QLatin1Char(')');
    }
    if (change.before && !change.after)
        return changes.lost({.phrase = phrase, .before = spotLabel(*change.before, store)});
    if (change.before && change.after)
        return changes.moved(
            {.phrase = phrase, .before = spotLabel(*change.before, store), .after = spotLabel(*change.after, store)});
    return phrase;
}

QString coverageLine(const ListingCoverage &numbers, const std::optional<ListingCoverage> &numbersNow)
{
    const auto &coverage = strings().drafts().coverage();
    const qint64 reach = roundedReach(numbers);
    const qint64 winnable = roundedWinnable(numbers);
    const qint64 held = numbers.places.size();
    QString reachPart = coverage.reach({.value = reach});
    QString winnablePart = coverage.winnable({.value = winnable});
    QString heldPart = coverage.held({.count = held});
    if (numbersNow) {
        // Differences are taken between the rounded numbers, so they agree with the totals shown:
        // a reach of 120 against 100 now gives +20, and 5 phrases held against 7 give −2.
        const auto difference = [](qint64 delta) { return signedNumberText(double(delta)); };
        reachPart += QStringLiteral(" (") + coverage.versus({.value = difference(reach - roundedReach(*numbersNow))}) +
            QLatin1Char(')');
        winnablePart += QStringLiteral(" (") + difference(winnable - roundedWinnable(*numbersNow)) + QLatin1Char(')');
        heldPart += QStringLiteral(" (") + difference(held - qint64(numbersNow->places.size())) + QLatin1Char(')');
    }
    return QStringList{reachPart, winnablePart, heldPart}.join(QStringLiteral(" · "));
}

QString renameGainLine(const RenameGain &gain)
{
    QString gainText = signedNumberText(double(gain.gain));
    // The ratio is a fraction and may be missing: 0.25 adds (+25 %), and without one the gain
    // stands alone. The margin is a fraction too, so 0.1 is shown as 10.
    if (gain.ratio)
        gainText += QStringLiteral(" (") + signedNumberText(*gain.ratio * 100) + QStringLiteral(" %)");
    const qint64 percent = qint64(std::llround(gain.margin * 100));
    const auto &rename = strings().drafts().rename();
    return gain.enough ? rename.enough({.gain = gainText, .percent = percent})
                       : rename.short_({.gain = gainText, .percent = percent});
}

QString versusLine(const VariantAssessment &assessment)
{
    if (!assessment.comparison)
        return {};
    const CoverageComparison &comparison = *assessment.comparison;
    const auto &versus = strings().drafts().versus();
    QString verdict;
    switch (comparison.verdict) {
    case CoverageVerdict::better:
        verdict = versus.better();
        break;
    case CoverageVerdict::same:
        verdict = versus.same();
        break;
    case CoverageVerdict::worse:
        verdict = versus.worse();
        break;
    }
    QStringList details;
    if (!comparison.lost.isEmpty())
        details.append(versus.losesTop({.phrases = phraseListText(comparison.lost)}));
    if (!comparison.weakened.isEmpty())
        details.append(versus.weakensTop({.phrases = phraseListText(comparison.weakened)}));
    // A winnable gain of 0 is mentioned only under a worse verdict, which thus always has at least
    // one reason to show.
    if (comparison.winnableGain != 0)
        details.append(versus.winnable({.value = signedNumberText(double(comparison.winnableGain))}));
    else if (comparison.verdict == CoverageVerdict::worse)
        details.append(versus.winnableSame());
    if (comparison.reachGain != 0)
        details.append(versus.reach({.value = signedNumberText(double(comparison.reachGain))}));
    // Looks at all moves, not just the comparison's lost and weakened phrases, and is met by an
    // empty list too. A better verdict with a winnable gain of 12, no reach gain and no lost or
    // weakened phrase reads as the verdict, a colon, the +12 part, a semicolon and the
    // nothing-lost part.
    if (comparison.verdict == CoverageVerdict::better &&
        std::none_of(assessment.moves.begin(), assessment.moves.end(), losesGround))
        details.append(versus.nothingLost());
    if (details.isEmpty())
        return verdict;
    return verdict + QStringLiteral(": ") + details.join(QStringLiteral("; "));
}

QList<ListingFinding> fieldFindings(const std::optional<VariantAssessment> &assessment, EListingField field)
{
    if (!assessment)
        return {};
    return issuesOfField(assessment->findings, field);
}

QString phraseCountLabel(const QString &phrase, int count)
{
    const auto &description = strings().drafts().description();
    // A negative count reads as absent too.
    if (count <= 0)
        return description.countNone({.phrase = phrase});
    if (count >= 7)
        return description.countMany({.count = count, .phrase = phrase});
    // Counts of 1, 5 and 6 share this line without the tick; 7 and more have left above.
    const QString line = description.count({.count = count, .phrase = phrase});
    return count >= 2 && count <= 4 ? line + QStringLiteral(" \u2713") : line;
}

} // namespace quorvel
