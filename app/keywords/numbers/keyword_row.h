#pragma once

#include "app/core/records/domain_records.h"
#include "app/core/records/number_records.h"
#include "app/core/records/row_records.h"
#include "app/core/util/enums.h"
#include "app/core/util/shared_optional.h"
#include "app/core/util/shared_vector.h"
#include "app/core/util/sorted_vector_map.h"
#include "app/keywords/numbers/builtin_numbers.h"

#include <QSet>

#include <map>
#include <optional>

namespace quorvel {

// A number source as the formulas and the settings list it.
struct NumberSource
{
    QString id;
    QString name;
    ENumbersKind kind = ENumbersKind::module;
    bool operator==(const NumberSource &) const = default;
};

// One number of one formula for one row.
struct FormulaNumber
{
    std::optional<int> value;
    std::optional<QString> problem; // for the user: ran out of time, not a number, failed
    QStringList sources; // number sources the formula's text uses that have a number on the row
    bool builtIn = false; // the row's built-in number: the formula does not work this one out
    bool operator==(const FormulaNumber &) const = default;
};

struct FormulaNumbers
{
    FormulaNumber volume;
    FormulaNumber difficulty;
    bool operator==(const FormulaNumbers &) const = default;
};

// Each formula's numbers for one row, by formula id.
using FormulaNumbersById = SortedVectorMap<QString, FormulaNumbers>;

QUORVEL_ENUM(ESourceGap, noNumber, gone, formulaFailed, formulaEmpty)

// One kind of number of a row from its chosen source.
struct NumberResult
{
    std::optional<int> value;
    NumberLead source; // the chosen source that gave it
    QStringList trace; // the sources whose numbers gave the value; empty for the built-in one
    std::optional<ESourceGap> gap; // only when the value is absent
    std::optional<QString> error; // only with formulaFailed
    bool operator==(const NumberResult &) const = default;
};

struct NumberResults
{
    NumberResult volume;
    NumberResult difficulty;
    bool operator==(const NumberResults &) const = default;
};

// What a row's latest search and the one before gave.
struct KeywordSearchPart
{
    std::optional<QString> day; // absent when the phrase was never searched
    std::optional<QDateTime> takenAt;
    std::optional<QString> source;
    std::optional<int> rank; // 1-based
    std::optional<int> rankBefore;
    std::optional<QString> dayBefore;
    QStringList ranking;
    QStringList rankingBefore;
    SharedVector<AppCard> leaders; // the first ten
    SharedVector<double> leaderRelevance;
    bool operator==(const KeywordSearchPart &) const = default;
};

// One tracked keyword joined with its latest search and the one before, and
// what was worked out from them. Fields in their fixed order.
struct KeywordRow
{
    DBKeywordItem keyword;
    int answerSize = 0;
    BuiltInNumbers builtIn;
    EStance verdict = EStance::unchecked;
    EListingSpot spot = EListingSpot::none;
    std::optional<EReach> reach;
    // Out of line and shared between copies of the row: none on a phrase never searched,
    // and the table copies rows into every view of them.
    SharedOptional<KeywordSearchPart> searchPart;
    // Filled by the number code when it copies the row with its sources' numbers.
    NumbersBySource numbersBySource;
    QSet<QString> staleModuleFormulas;
    FormulaNumbersById formulaResults;
    // Out of line: none while both numbers come from the built-in source, as on most rows.
    SharedOptional<NumberResults> numberResults;

    // The search's fields; a row never searched reads the defaults.
    const KeywordSearchPart &search() const;
    const std::optional<QString> &day() const { return search().day; }
    const std::optional<QDateTime> &takenAt() const { return search().takenAt; }
    const std::optional<QString> &source() const { return search().source; }
    const std::optional<int> &rank() const { return search().rank; }
    const std::optional<int> &rankBefore() const { return search().rankBefore; }
    const std::optional<QString> &dayBefore() const { return search().dayBefore; }
    const QStringList &ranking() const { return search().ranking; }
    const QStringList &rankingBefore() const { return search().rankingBefore; }
    const SharedVector<AppCard> &leaders() const { return search().leaders; }
    const SharedVector<double> &leaderRelevance() const { return search().leaderRelevance; }
    // The search's fields to change, made on the first change.
    KeywordSearchPart &editSearch();
};

inline const KeywordSearchPart &KeywordRow::search() const
{
    static const KeywordSearchPart none;
    return searchPart ? *searchPart : none;
}

inline KeywordSearchPart &KeywordRow::editSearch()
{
    if (!searchPart)
        searchPart.emplace();
    return *searchPart;
}

} // namespace quorvel
