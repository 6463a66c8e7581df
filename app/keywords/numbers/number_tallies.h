#pragma once

// How much each source of numbers holds: the phrases it has numbers for and its newest
// day, over the stored phrase numbers; and forgetting one source's numbers.

#include <qcoro/qcorotask.h>

#include <QString>

#include <vector>

namespace quorvel {

class LocalDatabase;

struct SourceTally
{
    QString source;
    int phrases = 0; // distinct phrases in any market
    QString newestDay; // empty when none is recorded
    bool operator==(const SourceTally &) const = default;
};

// One per source with stored numbers, by source id.
QCoro::Task<std::vector<SourceTally>> readNumberTallies(LocalDatabase &database);
// Deletes every stored number of the source; gives how many rows went.
QCoro::Task<qint64> forgetSourceNumbers(LocalDatabase &database, QString source);

} // namespace quorvel
