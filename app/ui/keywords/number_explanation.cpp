/*
 * Composes the tooltip that explains a row's volume or difficulty. numberExplanationContent
 * decides whether the number shown is the built-in one or another source's, and that settles the
 * layout: with the built-in number, source lines and counting steps form one list; with another
 * source, its value leads and the steps move under a heading of their own. The trace functions
 * supply the steps and return nothing without a trace, in which case a single hint takes their
 * place. The text is assembled anew at each call, in the translations current then.
 */
#include "app/ui/keywords/number_explanation.h"

#include "app/keywords/numbers/number_gaps.h"
#include "app/keywords/numbers/number_results.h"
#include "app/keywords/numbers/number_source_names.h"
#include "app/sources/routing/listing_field_labels.h"
#include "app/texts/translation_settings.h"
#include "app/texts/translations.h"
#include "app/ui/core/count_texts.h"
#include "app/ui/keywords/history_sparkline.h"

#include <cmath>

namespace quorvel {

namespace {

const QString builtInId = QStringLiteral("ours");

// Shares from this on count as whole.
constexpr double wholeShare = 0.995;

// NaN and infinity give 0, since converting them to an integer is undefined. Halves go away from
// zero: 2.5 gives 3.
qint64 roundedCount(double x)
{
    return std::isfinite(x) ? qint64(std::round(x)) : 0;
}

QStringList volumeTraceLines(const KeywordRow &row, EStore store, const texts::Translations &texts)
{
    const SharedOptional<VolumeTrace> &trace = row.builtIn.volumeTrace;
    if (!trace)
        return {};
    const auto &hints = texts.hints().volume();
    const bool installs = store != EStore::appStore;
    // A mass counts in the trace's unit: 3 with a unit of 1000 is formatted as a count of 3000.
    auto audience = [&](double mass) { return formatCount(roundedCount(mass * trace->unit), installs, texts); };
    QStringList lines;
    lines << hints.looked({trace->looked, trace->targeting});
    const QString nameField = nameFieldLabel(store);
    const QString subtitleField = subtitleFieldLabel(store);
    if (trace->wholeApps > 0) {
        lines << hints.whole({trace->wholeApps, nameField, subtitleField, audience(trace->wholeMass)});
        // The brand line wins over any share. A share below 0.995 rounds to 99 at most, so a part
        // never reads as 100 percent.
        if (trace->leadIsBrand)
            lines << hints.brand();
        else if (trace->leadCounted >= wholeShare)
            lines << hints.leadFull();
        else
            lines << hints.leadPart({sharePercentText(trace->leadCounted, texts)});
    } else {
        lines << hints.noneWhole({nameField, subtitleField});
    }
    if (trace->apartApps > 0) {
        // Points of 0.4 round to 0 and are worded as less than one, not as zero.
        const qint64 points = roundedCount(trace->apartPoints);
        lines << hints.apart({trace->apartApps, points > 0 ? hints.points({points}) : hints.lessThanPoint()});
    }
    lines << hints.full({audience(trace->fullMass)});
    const BuiltInNumbers &builtIn = row.builtIn;
    // Said only when it differs from the volume, as an equal number would add nothing.
    if (builtIn.volumeWithoutOwn && builtIn.volumeWithoutOwn != builtIn.volume)
        lines << hints.withoutOwn({*builtIn.volumeWithoutOwn});
    return lines;
}

QStringList difficultyTraceLines(const KeywordRow &row, EStore store, const texts::Translations &texts)
{
    const SharedOptional<DifficultyTrace> &trace = row.builtIn.difficultyTrace;
    if (!trace)
        return {};
    const auto &hints = texts.hints().difficulty();
    const bool installs = store != EStore::appStore;
    auto size = [&](double x) { return formatCount(roundedCount(x), installs, texts); };
    QStringList lines;
    lines << hints.median({trace->apps, size(trace->median)});
    // Outside the App Store the scale is told by its two ends, zeroAt and fullAt, and the market
    // scale is left out.
    if (store != EStore::appStore) {
        lines << hints.installsScale({size(trace->zeroAt), size(trace->fullAt)});
        return lines;
    }
    // The check above zero also guards the division. A median of 200 at a scale of 0.5 is told as
    // 50 percent and 400.
    if (trace->marketScale > 0 && trace->marketScale < wholeShare)
        lines << hints.marketScale(
            {sharePercentText(trace->marketScale, texts), size(trace->median / trace->marketScale)});
    lines << hints.full({size(trace->fullAt)});
    return lines;
}

// One line per source that has a number of the kind for the phrase.
// A source's name as a line of the tooltip starts with it: a long one is cut, so the
// number and the day after it stay in the few lines a line may take.
QString shownSourceName(const QString &name)
{
    constexpr qsizetype longest = 60;
    if (name.size() <= longest)
        return name;
    // A name of 61 characters keeps 59 and the ellipsis, 60 in all. When the 59th is the first
    // half of a surrogate pair it is dropped as well, so the pair is not split.
    qsizetype kept = longest - 1;
    if (name.at(kept - 1).isHighSurrogate())
        --kept;
    return name.left(kept).trimmed() + QChar(0x2026);
}

QStringList sourceLines(const KeywordRow &row, NumberKind kind, const std::vector<NumberSourceChoice> &sources,
                        const texts::Translations &texts)
{
    const auto &numbers = texts.numbers();
    const bool volume = kind == NumberKind::volume;
    QStringList lines;
    for (const NumberSourceChoice &source : sources) {
        const std::optional<int> value = numberFromSource(row, source.id, kind);
        if (!value)
            continue;
        const QString label = source.id == builtInId ? (volume ? numbers.builtInVolume() : numbers.builtInDifficulty())
                                                     : shownSourceName(source.name);
        // A source can have a number without a stored entry or with an empty day; its line then
        // carries no date.
        const auto stored = row.numbersBySource.find(source.id);
        const bool dated = stored != row.numbersBySource.end() && !stored->second.day.isEmpty();
        QString line = dated ? numbers.sourceValueOn({label, *value, dayAndMonthText(stored->second.day)})
                             : numbers.sourceValue({label, *value});
        // The reason wraps the finished line, date included; a blank one is ignored.
        if (stored != row.numbersBySource.end() && stored->second.why) {
            const QString why = stored->second.why->trimmed();
            if (!why.isEmpty())
                line = numbers.sourceSaid({line, why});
        }
        lines << line;
    }
    return lines;
}

} // namespace

// A fraction of 0.5 gives "50"; 0.05 is 5 percent, below 10, and gets a decimal.
QString sharePercentText(double fraction, const texts::Translations &texts)
{
    const double percent = fraction * 100;
    if (percent >= 10)
        return QString::number(roundedCount(percent));
    return formatDecimal(1, percent, texts);
}

HintContent numberExplanationContent(const KeywordRow &row, NumberKind kind,
                                     const std::vector<NumberSourceChoice> &sources, EStore store)
{
    const texts::Translations &texts = texts::currentTranslations();
    const auto &numbers = texts.numbers();
    const bool volume = kind == NumberKind::volume;
    const std::optional<int> builtIn = volume ? row.builtIn.volume : row.builtIn.difficulty;
    // Stays null for a row without results, and the built-in number is then the one shown.
    const NumberResult *chosen = nullptr;
    if (row.numberResults)
        chosen = volume ? &row.numberResults->volume : &row.numberResults->difficulty;
    const bool shownIsBuiltIn = !chosen || chosen->source.kind == NumberLead::Kind::ours;
    const std::optional<int> shown = chosen ? chosen->value : builtIn;

    HintContent content;
    const QString name = volume ? texts.keywords().columns().volume() : texts.keywords().columns().difficulty();
    content.title = shown ? texts.hints().titleValue({name, *shown}) : name;
    content.subtitle = volume ? texts.hints().volume().idea() : texts.hints().difficulty().idea();

    QStringList explained = volume ? volumeTraceLines(row, store, texts) : difficultyTraceLines(row, store, texts);
    // The row's day picks the hint: with one, there was nothing to judge; without one, a scan has
    // to come first.
    if (explained.isEmpty())
        explained << (row.day() ? texts.hints().nothingToJudge() : texts.hints().scanFirst());

    if (!shownIsBuiltIn) {
        const QString label = shownSourceName(numberSourceLabel(chosen->source, sources));
        if (chosen->value)
            content.bullets << (volume ? numbers.mainVolumeValue({label, *chosen->value})
                                       : numbers.mainDifficultyValue({label, *chosen->value}));
        else
            content.bullets << (volume ? numbers.mainVolumeNone({label, sourceGapText(*chosen, sources)})
                                       : numbers.mainDifficultyNone({label, sourceGapText(*chosen, sources)}));
        content.firstBulletEmphasised = true;
        content.heading = builtIn ? numbers.oursCounted({*builtIn}) : numbers.oursNone();
    }
    content.bullets << sourceLines(row, kind, sources, texts);
    // An empty heading means the built-in number leads, so the steps join the plain bullets after
    // the sources.
    if (content.heading.isEmpty())
        content.bullets << explained;
    else
        content.headingBullets = explained;
    return content;
}

// The hint holds its own copies of row and sources, so it does not depend on the caller's, and a
// row changed later needs a new hint.
HoverHint *attachNumberExplanation(QWidget *cell, const KeywordRow &row, NumberKind kind,
                                   std::vector<NumberSourceChoice> sources, EStore store)
{
    return new HoverHint(cell, [row, kind, sources = std::move(sources), store] {
        return numberExplanationContent(row, kind, sources, store);
    });
}

} // namespace quorvel
