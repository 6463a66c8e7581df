#pragma once

#include "app/core/db/local_database.h"

#include <QCoroTask>
#include <QString>

#include <vector>

namespace quorvel {

// What is stored of one source's phrase numbers: how many phrases it gave numbers
// for and the newest day of them.
struct NumberSourceTally
{
    QString source;
    qint64 phrases = 0;
    QString newestDay;
    bool operator==(const NumberSourceTally &) const = default;
};

// The tallies of every source with stored phrase numbers, by source id.
QCoro::Task<std::vector<NumberSourceTally>> numberSourceTallies(LocalDatabase &database);

} // namespace quorvel
