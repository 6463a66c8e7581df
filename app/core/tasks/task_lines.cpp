/*
 * Turns a task record into two short texts: what the task covers and where it stands now.
 * taskDetailLine reads the kind, markets, keywords and source; taskTitleLine reads the state, the
 * retry time, the counters and the step. Neither keeps state: the record, the translations and the
 * country lookup come in as arguments, and the one-argument overloads fill in the current
 * language. The meaning of `step` depends on the kind: a scan's is shown as it is, while those of
 * charts and drafts are market codes that need the country lookup.
 */
#include "app/core/tasks/task_lines.h"

#include "app/core/util/failures.h"
#include "app/core/util/text_utils.h"
#include "app/texts/translation_settings.h"
#include "app/texts/translations.h"

namespace quorvel {

namespace {
const QString separator = QStringLiteral(" \u00B7 ");

// QList::first needs a non-empty list, so a record without markets gives an empty country instead.
QString firstMarketCountry(const TaskRecord &task, const CountryNameOf &countryName)
{
    return task.markets.isEmpty() ? QString() : countryName(task.markets.first());
}

// An empty step leaves the line without a trailing separator, so callers can pass the step
// unchecked.
QString withStep(QString line, const QString &step)
{
    if (!step.isEmpty())
        line += separator + step;
    return line;
}

QString searchStepText(const TaskRecord &task, const texts::Translations &texts)
{
    const auto &progress = texts.tasks().progress();
    if (!task.searchStep)
        return progress.starting();
    switch (*task.searchStep) {
    case ESearchStep::thinking:
        return progress.findThinking();
    case ESearchStep::asking:
        return progress.findAsking();
    case ESearchStep::choosing:
        return progress.findChoosing();
    }
    // Reached only by a value outside the enumeration. The switch has no default, so compilers
    // that check enum switches can point out a step added later.
    return progress.starting();
}

// The counters are read in two ways. With at most one market the line tells the search step in
// words; with more it counts countries by marketIndex, and done and total count the steps over all
// of them.
QString findKeywordsLine(const TaskRecord &task, const texts::Translations &texts)
{
    const auto &progress = texts.tasks().progress();
    const int marketCount = int(task.markets.size());
    if (marketCount <= 1) {
        if (task.total <= 1)
            return progress.findingKeywords();
        // `done` counts finished steps while the line names the one under way, hence the 1 added:
        // done 1 of 3 shows as 2 of 3. The minimum holds the end in range: done 3 of 3 stays 3,
        // not 4.
        return progress.searchStep(
            {.step = searchStepText(task, texts), .done = std::min(task.done + 1, task.total), .total = task.total});
    }
    QString line = progress.countries({.done = task.marketIndex, .total = marketCount});
    // Steps are added only when there are more of them than countries. With 3 markets, a total of
    // 9 adds the step count, while a total of 3 leaves the countries alone.
    if (task.total > marketCount)
        line += separator + progress.steps({.done = task.done, .total = task.total});
    return line;
}

// Puts the country in front of the draft step when several markets are drafted. The step must be
// one of the task's own market codes; an empty or unlisted one falls back to the plain step line.
QString draftLine(const TaskRecord &task, const texts::Translations &texts, const CountryNameOf &countryName)
{
    const QString stepLine = draftStepLine(task, texts);
    const int position = int(task.markets.indexOf(task.step));
    if (task.markets.size() < 2 || task.step.isEmpty() || position < 0)
        return stepLine;
    // indexOf counts from 0 and the text from 1: with markets gp-de and gp-fr and the step gp-fr,
    // position 1 becomes country 2 of 2.
    return texts.tasks().progress().draftCountry(
        {.country = countryName(task.step), .done = position + 1, .total = int(task.markets.size()), .step = stepLine});
}
} // namespace

QString marketCountryName(const texts::Translations &texts, const QString &marketCode)
{
    // One key looked up: the whole country table is not made for one name.
    const std::optional<texts::TextKey> key =
        texts::TranslationTable::keyOf(QStringLiteral("countries.") + countryOfMarketCode(marketCode));
    // A code without a key and a key with an empty text end alike, so the line still names the
    // market by its code.
    const QString name = key ? texts.text(*key) : QString();
    return name.isEmpty() ? marketCode : name;
}

QString taskDetailLine(const TaskRecord &task, const texts::Translations &texts, const CountryNameOf &countryName)
{
    const auto &title = texts.tasks().title();
    // True for exactly one entry. An empty list takes the same branch as several markets, so
    // markets.first() is never called on it here.
    const bool oneMarket = task.markets.size() == 1;
    const int marketCount = int(task.markets.size());
    const int keywordCount = int(task.keywordIds.size());
    switch (task.kind) {
    case ETaskKind::scan:
        // Chosen keywords win over the market: a scan of 5 keywords in one market is described by
        // the 5, not by the country.
        if (!task.keywordIds.isEmpty())
            return title.scanKeywords({.count = keywordCount});
        return oneMarket ? title.scanOf({.country = countryName(task.markets.first())}) : title.scan();
    case ETaskKind::charts:
        return title.charts();
    case ETaskKind::findKeywords:
        return oneMarket ? title.findKeywords({.country = countryName(task.markets.first())})
                         : title.findKeywordsMany({.count = marketCount});
    case ETaskKind::bringKeywords:
        // Without a source market the keywords were picked one by one, so their number is told;
        // with one, the text names the country they come from.
        if (!task.fromMarket) {
            return oneMarket
                ? title.bringChosenOne({.count = keywordCount, .toCountry = countryName(task.markets.first())})
                : title.bringChosenMany({.count = marketCount, .picked = keywordCount});
        }
        return oneMarket ? title.bringOne({.fromCountry = countryName(*task.fromMarket),
                                           .toCountry = countryName(task.markets.first())})
                         : title.bringMany({.count = marketCount, .fromCountry = countryName(*task.fromMarket)});
    case ETaskKind::meanings:
        return title.meanings();
    case ETaskKind::draftListing:
        return oneMarket ? title.draft({.country = countryName(task.markets.first())})
                         : title.draftMany({.count = marketCount});
    case ETaskKind::draftVariant:
        return title.draftVariant({.country = firstMarketCountry(task, countryName)});
    case ETaskKind::draftDescription:
        return title.draftDescription({.country = firstMarketCountry(task, countryName)});
    case ETaskKind::directions:
        return title.directions({.country = firstMarketCountry(task, countryName)});
    case ETaskKind::shapeIdea:
        return title.shapeIdea();
    case ETaskKind::checkKeywords:
        return title.checkKeywords({.count = keywordCount});
    case ETaskKind::numbers:
        // The name falls back to the id and then to an empty text, so a record with neither is
        // still readable here.
        return title.numbers({.name = task.sourceName.value_or(task.sourceId.value_or(QString()))});
    }
    return {};
}

// The checks run from the most to the least pressing: a queued task says only that it waits, a
// retry time hides the counters, and the kind decides the rest. A total of 0 means that the amount
// of work is not known yet or that there is none, so most counted kinds then say that they are
// starting.
QString taskTitleLine(const TaskRecord &task, const texts::Translations &texts, const CountryNameOf &countryName)
{
    const auto &progress = texts.tasks().progress();
    if (task.state == ETaskState::queued)
        return progress.queued();
    if (task.retryAfter) {
        const QString time = timeOfDayText(task.retryAfter->toLocalTime());
        // While a numbers task waits, its step holds the error text of the source, which goes into
        // the sentence with the time.
        if (task.kind == ETaskKind::numbers && !task.step.isEmpty())
            return progress.sourceWaits({.error = task.step, .time = time});
        return progress.storeBusy({.time = time});
    }
    const QString counted = progress.counted({.done = task.done, .total = task.total});
    switch (task.kind) {
    case ETaskKind::scan:
        if (task.total != 0)
            return withStep(counted, task.step);
        return task.step.isEmpty() ? progress.starting() : task.step;
    case ETaskKind::charts:
        if (task.total == 0)
            return progress.starting();
        // The emptiness check comes first so that countryName is not asked for an empty code.
        return withStep(counted, task.step.isEmpty() ? QString() : countryName(task.step));
    case ETaskKind::findKeywords:
        return findKeywordsLine(task, texts);
    case ETaskKind::bringKeywords:
        if (task.total < 2)
            return progress.bringing();
        return progress.countries({.done = task.done, .total = task.total});
    case ETaskKind::meanings:
        return task.total < 1 ? progress.starting() : counted;
    case ETaskKind::draftListing:
    case ETaskKind::draftVariant:
        return draftLine(task, texts, countryName);
    case ETaskKind::draftDescription:
        return progress.draftDescribing();
    case ETaskKind::directions:
        // Two phases share one record: with done 3 of 5 the scan is counted, and at 5 of 5, or
        // with a total of 0, the line moves on to the directions themselves.
        if (task.total > 0 && task.done < task.total)
            return progress.directionsScan({.done = task.done, .total = task.total});
        return progress.directing();
    case ETaskKind::shapeIdea:
        return progress.shaping();
    case ETaskKind::checkKeywords:
    case ETaskKind::numbers:
        return task.total != 0 ? withStep(counted, task.step) : progress.starting();
    }
    return {};
}

QString draftStepLine(const TaskRecord &task, const texts::Translations &texts)
{
    const auto &progress = texts.tasks().progress();
    if (!task.draftStep)
        return progress.starting();
    switch (*task.draftStep) {
    case EDraftStep::reading:
        return progress.draftReading();
    case EDraftStep::choosing:
        return progress.draftChoosing();
    case EDraftStep::measuring:
        return progress.draftMeasuring({.done = task.done, .total = task.total});
    case EDraftStep::writing:
        return progress.draftWriting();
    case EDraftStep::checking:
        return progress.draftChecking();
    }
    return progress.starting();
}

namespace {
// The lambda asks for the current translations at each call and holds no reference to them, so it
// stays usable however long the caller keeps it.
CountryNameOf currentCountryNames()
{
    return [](const QString &code) { return marketCountryName(texts::currentTranslations(), code); };
}
} // namespace

QString queueFullText(const TaskQueueFullError &)
{
    // The table's message holds the queue's limit already.
    return texts::currentTranslations().tasks().queueFull();
}

QString taskDetailLine(const TaskRecord &task)
{
    return taskDetailLine(task, texts::currentTranslations(), currentCountryNames());
}

QString taskTitleLine(const TaskRecord &task)
{
    return taskTitleLine(task, texts::currentTranslations(), currentCountryNames());
}

} // namespace quorvel
