/*
 * Builds the closing sentence of a task from its record. taskOutcomeLine settles stopped and
 * failed tasks first, and only then does kindLine pick a sentence by kind from the counters
 * `total`, `count` and `issues`. scanNeedLine is shared, so a scan with nothing to search gives
 * the same reason wherever it is asked for. Nothing is stored, and the same record and texts give
 * the same sentence.
 */
#include "app/core/tasks/task_outcome_line.h"

#include "app/texts/translation_settings.h"
#include "app/texts/translations.h"

namespace quorvel {

namespace {

// Expects a task that ended without an error. For most kinds with a total, 0 means that there was
// nothing to do and is tested before the counts, so that such a task does not claim a result of 0.
// Where issues are looked at, they win over the plain success sentence.
QString kindLine(const TaskRecord &task, const texts::Translations &texts, const CountryNameOf &countryName)
{
    const auto &outcome = texts.tasks().outcome();
    // An empty market list gives an empty country, since first() must not be called on it.
    const QString country = task.markets.isEmpty() ? QString() : countryName(task.markets.first());
    const QString issue = task.issue.value_or(QString());
    const bool manyMarkets = task.markets.size() >= 2;
    const bool issues = task.issues > 0;
    switch (task.kind) {
    case ETaskKind::scan:
        if (task.total > 0)
            return issues ? outcome.scanIssues({.count = task.issues, .error = issue})
                          : outcome.scanned({.count = task.count});
        // A scan that had nothing to do is explained by how it was asked: for chosen keywords they
        // were fresh already, and for the whole app the reason comes from noKeywords.
        if (!task.keywordIds.isEmpty())
            return outcome.keywordsFresh();
        return scanNeedLine(task.noKeywords ? EScanNeed::noKeywords : EScanNeed::searchedToday, texts);
    case ETaskKind::charts:
        if (task.total == 0)
            return outcome.nothingToRead();
        return issues ? outcome.chartIssues({.count = task.issues, .error = issue})
                      : outcome.chartsRead({.count = task.count});
    case ETaskKind::findKeywords:
        // One market, or none, gets the sentence with a country, chosen by count alone. From two
        // markets on, issues come first: 2 issues with 7 added keywords tell both numbers.
        if (!manyMarkets)
            return task.count > 0 ? outcome.keywordsAdded({.count = task.count, .country = country})
                                  : outcome.noNewKeywords({.country = country});
        if (issues)
            return outcome.keywordsIssues({.count = task.issues, .added = task.count, .error = issue});
        return task.count > 0 ? outcome.added({.count = task.count}) : outcome.noNewKeywordsAnywhere();
    case ETaskKind::bringKeywords:
        return task.count > 0 ? outcome.added({.count = task.count}) : outcome.nothingToBring();
    case ETaskKind::meanings:
        return outcome.meaningsWritten({.count = task.count});
    case ETaskKind::draftListing:
        if (!manyMarkets)
            return outcome.draftsReady({.country = country});
        return issues ? outcome.draftsIssues({.count = task.issues, .ready = task.count, .error = issue})
                      : outcome.draftsReadyMany({.count = task.count});
    case ETaskKind::draftVariant:
        return outcome.variantReady({.country = country});
    case ETaskKind::draftDescription:
        return outcome.descriptionReady({.country = country});
    case ETaskKind::directions:
        return task.count > 0 ? outcome.directionsReady({.count = task.count}) : outcome.directionsNone();
    case ETaskKind::shapeIdea: {
        // Each part is optional. A name and a category are joined by the separator, one alone
        // stands without it, and with neither the sentence says that the idea was kept.
        QStringList parts;
        if (task.ideaName)
            parts << outcome.ideaNamed({.name = *task.ideaName});
        if (task.ideaCategory)
            parts << outcome.ideaPlaced({.category = *task.ideaCategory});
        return parts.isEmpty() ? outcome.ideaKept() : parts.join(QStringLiteral(" \u00B7 "));
    }
    case ETaskKind::checkKeywords:
        return issues ? outcome.checkIssues({.count = task.issues, .error = issue})
                      : outcome.checked({.count = task.count});
    case ETaskKind::numbers:
        if (task.total == 0)
            return outcome.nothingToAsk();
        return issues ? outcome.numbersIssues({.count = task.issues, .read = task.count, .error = issue})
                      : outcome.numbersRead({.count = task.count});
    }
    // Reached only by a kind outside the enumeration, since each case above returns.
    return QString();
}

} // namespace

QString scanNeedLine(EScanNeed need, const texts::Translations &texts)
{
    const auto &outcome = texts.tasks().outcome();
    switch (need) {
    case EScanNeed::something:
        // There was something to search, so there is no reason to give and the empty text below is
        // returned.
        break;
    case EScanNeed::searchedToday:
        return outcome.nothingToScan();
    case EScanNeed::noKeywords:
        // "Already searched" only where there was something to search.
        return outcome.noKeywords();
    }
    return QString();
}

// The order matters: a stopped task says so even when its record also holds an error, and an error
// hides whatever the counters say.
QString taskOutcomeLine(const TaskRecord &task, const texts::Translations &texts, const CountryNameOf &countryName)
{
    const auto &outcome = texts.tasks().outcome();
    if (task.state == ETaskState::stopped)
        return outcome.stopped();
    if (task.error) {
        // An error that is not a refusal is shown word for word. A refusal is wrapped in a
        // sentence about giving up, with a separate one for charts.
        if (!task.refused)
            return *task.error;
        return task.kind == ETaskKind::charts ? outcome.chartsGaveUp({.error = *task.error})
                                              : outcome.gaveUp({.error = *task.error});
    }
    QString line = kindLine(task, texts, countryName);
    // A keyword search can succeed while one of its helpers failed. Each trouble is added after a
    // space, the AI's first, so the main result stays at the front.
    if (task.kind == ETaskKind::findKeywords) {
        if (task.aiTrouble)
            line += QLatin1Char(' ') + outcome.withoutAi({.error = *task.aiTrouble});
        if (task.moduleTrouble)
            line += QLatin1Char(' ') + *task.moduleTrouble;
    }
    return line;
}

QString taskOutcomeLine(const TaskRecord &task)
{
    const auto &texts = texts::currentTranslations();
    // The lambda refers to the same translations as the sentence, so both use one language. It is
    // used only during this call, which the captured reference outlives.
    return taskOutcomeLine(task, texts, [&texts](const QString &code) { return marketCountryName(texts, code); });
}

} // namespace quorvel
