#pragma once
// The app's place in a stored ranking (a JSON list of store ids), read where SQLite holds
// the text: a heavy user's history reads hundreds of thousands of rankings, and decoding
// each into texts costs more than the rest of the read.
#include <QByteArrayView>

#include <optional>

namespace quorvel {

struct RankingPlace
{
    bool readable = false; // false: not a JSON list of texts
    std::optional<int> rank; // 1 for the first id; none when the id is not in it
    bool operator==(const RankingPlace &) const = default;
};

// The first place of `storeId` (UTF-8) in the ranking's text.
RankingPlace placeInRanking(QByteArrayView ranking, QByteArrayView storeId);

} // namespace quorvel
