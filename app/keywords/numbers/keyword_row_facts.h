#pragma once
// What every written form of the keyword table (copied text, exports, the JSON document)
// reads off a row the same way: its chosen numbers, its move since the scan before, and
// what its ten leaders show.
#include "app/core/util/enums.h"
#include "app/keywords/numbers/keyword_row.h"

#include <optional>

namespace quorvel {

QUORVEL_ENUM(ERankMove, entered, fellOut, up, down, same)

// Whether the row has a scan before its latest one to compare with.
bool hasEarlierScan(const KeywordRow &row);
// The volume and difficulty of the chosen sources when the row carries them, else the
// built-in ones.
std::optional<qint64> rowVolumeOf(const KeywordRow &row);
std::optional<qint64> rowDifficultyOf(const KeywordRow &row);
// How the rank moved since the scan before; none without an earlier scan.
std::optional<ERankMove> rankMoveOf(const KeywordRow &row);
// The move as exported files and the JSON document write it: "entered", "fell_out", ...
QString rankMoveFileName(ERankMove move);
// How many of the ten leaders carry the phrase in their names; none when never searched.
std::optional<qint64> leadersTitledWith(const KeywordRow &row);
// The smallest audience among the ten leaders in the store, rounded; none when none is known.
std::optional<qint64> leadersEntryFloor(const KeywordRow &row, EStore store);

} // namespace quorvel
