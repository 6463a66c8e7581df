#pragma once

#include <QString>

namespace quorvel {

// A stored reading of a phrase that does not read, by its phrase, market and day.
struct UnreadReading
{
    QString phrase;
    QString marketCode;
    QString day;
    bool operator==(const UnreadReading &) const = default;
};

} // namespace quorvel
