#pragma once

#include "app/core/records/row_records.h"
#include "app/core/util/enums.h"
#include "app/core/util/sorted_vector_map.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace quorvel {

// What a formula worked out for one phrase of an app on one day.
struct FormulaResult
{
    QString module;
    QString version;
    QString appId;
    QString marketCode;
    QString phrase;
    QString day;
    std::optional<qint64> volume;
    std::optional<qint64> difficulty;
    std::optional<QString> why;
    std::optional<EStance> verdict;
    std::optional<EReach> reach;
    QDateTime workedAt;

    bool operator==(const FormulaResult &) const = default;
};

// Search volume and difficulty of a phrase from one source on one day.
struct PhraseNumber
{
    QString source;
    QString marketCode;
    QString phrase;
    QString day;
    std::optional<qint64> volume;
    std::optional<qint64> difficulty;
    std::optional<double> rawVolume;
    std::optional<double> rawDifficulty;
    std::optional<QString> raw;
    QDateTime readAt;
    std::optional<QString> why;
    std::optional<EStance> verdict;
    std::optional<EReach> reach;

    bool operator==(const PhraseNumber &) const = default;
};

// A source's stored number as a keyword row keeps it: the row holds the phrase and market
// and its map the source, so they are not repeated on each of a million rows; nor are the
// raw cells and the read time, which only the store and its exports read.
struct SourceNumber
{
    SourceNumber() = default;
    SourceNumber(const PhraseNumber &number) // NOLINT(google-explicit-constructor): a row's copy of it
        : day(number.day)
        , volume(number.volume)
        , difficulty(number.difficulty)
        , why(number.why)
        , verdict(number.verdict)
        , reach(number.reach)
    {}
    // A module's result of the day, as the row keeps it under the module's id.
    explicit SourceNumber(const FormulaResult &result)
        : day(result.day)
        , volume(result.volume)
        , difficulty(result.difficulty)
        , why(result.why)
        , verdict(result.verdict)
        , reach(result.reach)
    {}

    QString day;
    std::optional<qint64> volume;
    std::optional<qint64> difficulty;
    std::optional<QString> why;
    std::optional<EStance> verdict;
    std::optional<EReach> reach;

    bool operator==(const SourceNumber &) const = default;
};

// A phrase's latest number of each source, by source id.
using NumbersBySource = SortedVectorMap<QString, SourceNumber>;

// "run tracker|us": the key that groups numbers and results by phrase and market.
inline QString phraseMarketKey(const QString &phrase, const QString &marketCode)
{
    return phrase + QLatin1Char('|') + marketCode;
}

FormulaResult formulaResultFromRow(const DBFormulaResultItem &row);
DBFormulaResultItem formulaResultToRow(const FormulaResult &result);
PhraseNumber phraseNumberFromRow(const DBPhraseNumberItem &row);
DBPhraseNumberItem phraseNumberToRow(const PhraseNumber &number);

} // namespace quorvel
