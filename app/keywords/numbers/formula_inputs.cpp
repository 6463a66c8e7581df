/*
 * Builds the JSON inputs a formula sees for one keyword row, and the identifiers by which it can
 * name the number sources. The identifiers are made first from the list of sources, kept clear of
 * the reserved words and of each other, and then serve as the keys of the volumes and difficulties
 * maps. Values a row lacks are written as null instead of being left out, so the set of inputs is
 * the same for every row.
 */
#include "app/keywords/numbers/formula_inputs.h"

#include "app/keywords/numbers/source_variable_name.h"
#include "app/sources/markets/market_tables.h"

#include <QSet>

namespace quorvel {

using nlohmann::ordered_json;

// This order must match the one in which formulaInputsOf fills its object, so a new input has to
// be added in both places.
const QStringList &formulaVariableNames()
{
    static const QStringList names{"ours",    "volumes", "difficulties", "hints",      "rank",
                                   "listing", "spot",    "titleShare",   "answerSize", "marketScale",
                                   "phrase",  "words",   "market",       "store",      "day"};
    return names;
}

const QStringList &formulaReservedWords()
{
    // Built once, on the first call, from the input names and the list below, so a new input
    // becomes reserved by itself.
    static const QStringList words = [] {
        QStringList all = formulaVariableNames();
        for (const char *word :
             {"abstract",  "as",        "assert",     "async",   "await",  "break",   "case",   "catch",   "class",
              "const",     "construct", "continue",   "default", "delete", "do",      "else",   "enum",    "export",
              "extends",   "external",  "factory",    "false",   "final",  "finally", "for",    "fun",     "function",
              "get",       "if",        "implements", "import",  "in",     "is",      "late",   "library", "mixin",
              "namespace", "new",       "null",       "of",      "return", "set",     "static", "struct",  "super",
              "switch",    "this",      "throw",      "true",    "try",    "type",    "typeof", "var",     "when",
              "while",     "with",      "k"})
            all << QString::fromLatin1(word);
        return all;
    }();
    return words;
}

EListingPresence listingPresence(EListingSpot spot)
{
    // Any spot not matched above the end of the switch counts as absent, as none does.
    switch (spot) {
    case EListingSpot::name:
    case EListingSpot::subtitle:
        return EListingPresence::whole;
    case EListingSpot::field:
    case EListingSpot::spread:
        return EListingPresence::scattered;
    case EListingSpot::none:
        break;
    }
    return EListingPresence::absent;
}

SourceIdentifiers sourceScriptNames(const std::vector<NumberSource> &sources)
{
    // Starts with the reserved words and grows with each name given out, so one test covers both
    // kinds of clash. A source whose base name is rank becomes rank_2, and a third astro becomes
    // astro_3. The names depend on the order of the sources: without the first of two astro
    // sources, the second one is called astro.
    QSet<QString> taken(formulaReservedWords().begin(), formulaReservedWords().end());
    SourceIdentifiers identifiers;
    for (const NumberSource &source : sources) {
        const QString base = sourceVariableName(source.name);
        QString identifier = base;
        for (int n = 2; taken.contains(identifier); ++n)
            identifier = base + QStringLiteral("_%1").arg(n);
        taken.insert(identifier);
        identifiers.emplace_back(source.id, identifier);
    }
    return identifiers;
}

namespace {

template <typename T>
ordered_json orNull(const std::optional<T> &value)
{
    return value ? ordered_json(*value) : ordered_json();
}

ordered_json textOrNull(const std::optional<QString> &value)
{
    return value ? ordered_json(value->toStdString()) : ordered_json();
}

// Null stands for a proof that is neither confirmed nor unconfirmed, which a formula can tell
// apart from the 0 of an unconfirmed one.
ordered_json hintsOf(const QString &proof)
{
    if (proof == QLatin1String("confirmed"))
        return 1;
    if (proof == QLatin1String("unconfirmed"))
        return 0;
    return nullptr;
}

} // namespace

ordered_json formulaInputsOf(const KeywordRow &row, const SourceIdentifiers &identifiers, double marketScale)
{
    ordered_json volumes = ordered_json::object();
    ordered_json difficulties = ordered_json::object();
    // Each identifier gets a key even when the row has nothing from its source; formulaNumberOf
    // takes such a null as a source not used.
    for (const auto &[sourceId, identifier] : identifiers) {
        const auto found = row.numbersBySource.find(sourceId);
        const bool has = found != row.numbersBySource.end();
        volumes[identifier.toStdString()] = has ? orNull(found->second.volume) : ordered_json();
        difficulties[identifier.toStdString()] = has ? orNull(found->second.difficulty) : ordered_json();
    }
    // The share of leaders with a relevance of at least 0.8: scores of 0.9, 0.8, 0.5 and 0.1 give
    // 2 / 4 = 0.5. It stays null for a row without a day or without scores, which also avoids
    // dividing by zero.
    ordered_json titleShare;
    if (row.day() && !row.leaderRelevance().empty()) {
        int strong = 0;
        for (const double score : row.leaderRelevance())
            strong += score >= 0.8;
        titleShare = double(strong) / double(row.leaderRelevance().size());
    }
    const QString &phrase = row.keyword.phrase;
    ordered_json inputs = ordered_json::object();
    inputs["ours"] = builtInNumbersJson(row.builtIn);
    inputs["volumes"] = std::move(volumes);
    inputs["difficulties"] = std::move(difficulties);
    inputs["hints"] = hintsOf(row.keyword.proof);
    inputs["rank"] = orNull(row.rank());
    inputs["listing"] = enumName(listingPresence(row.spot)).toStdString();
    inputs["spot"] = enumName(row.spot).toStdString();
    inputs["titleShare"] = std::move(titleShare);
    inputs["answerSize"] = row.answerSize;
    inputs["marketScale"] = marketScale;
    inputs["phrase"] = phrase.toStdString();
    // Empty parts are skipped, so a doubled space does not add a word.
    inputs["words"] = phrase.split(QLatin1Char(' '), Qt::SkipEmptyParts).size();
    inputs["market"] = row.keyword.marketCode.toStdString();
    inputs["store"] = enumName(storeOfMarketCode(row.keyword.marketCode)).toStdString();
    inputs["day"] = textOrNull(row.day());
    return inputs;
}

} // namespace quorvel
