#pragma once

#include <QStringList>

#include <nlohmann/json.hpp>

#include <optional>

namespace quorvel {

// The words a draft's variants are checked against, each lower case.
struct DraftBrandWords
{
    QStringList ownBrand;
    QStringList otherNames;
    QStringList categoryWords;
    bool operator==(const DraftBrandWords &) const = default;
};

// The words of a list: each item as text, trimmed, lower case, single-spaced, 1 to 60
// characters, each once in first-seen order. None when the value is not a list.
std::optional<QStringList> cleanWordList(const nlohmann::json &value);

// The three word lists of a scout answer (an empty list where one is missing), or none
// when it holds none of them.
std::optional<DraftBrandWords> readScoutBrandWords(const nlohmann::json &answer);

} // namespace quorvel
