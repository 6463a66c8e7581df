/*
 * Builds the arguments for asking a formula module about one phrase, by trimming the common
 * formula inputs and adding the leading apps of the row.
 */
#include "app/keywords/numbers/formula_request.h"

#include "app/keywords/numbers/formula_inputs.h"

namespace quorvel {

using nlohmann::ordered_json;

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

} // namespace

ordered_json formulaRequestArguments(const KeywordRow &row, double marketScale)
{
    // No identifiers are passed, so both source maps come back empty and are erased below with the
    // market and the store. The other inputs keep their order.
    ordered_json arguments = formulaInputsOf(row, {}, marketScale);
    for (const char *left : {"volumes", "difficulties", "market", "store"})
        arguments.erase(left);
    ordered_json apps = ordered_json::array();
    // A row with fewer than ten leaders sends those it has, and one without leaders an empty
    // array.
    for (size_t i = 0; i < row.leaders().size() && i < 10; ++i) {
        const AppCard &card = row.leaders()[i];
        // Unset optional values go out as null, so every app has the same keys.
        apps.push_back({{"id", card.id.toStdString()},
                        {"name", card.name.toStdString()},
                        {"subtitle", card.subtitle.toStdString()},
                        {"developer", card.developer.toStdString()},
                        {"ratings", card.ratings},
                        {"stars", orNull(card.stars)},
                        {"installs", orNull(card.installs)},
                        {"installsBelow", orNull(card.installsBelow)},
                        {"genre", textOrNull(card.genre)}});
    }
    arguments["apps"] = std::move(apps);
    return arguments;
}

} // namespace quorvel
