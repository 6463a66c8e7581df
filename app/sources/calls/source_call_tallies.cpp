/*
 * Keeps the call tallies of the whole process in one static object, by source and kind. Adding a
 * call changes it in place, while sourceCallTallies gives a copy, usable as a snapshot.
 */
#include "app/sources/calls/source_call_tallies.h"

namespace quorvel {

namespace {
SourceCallTallies &talliesSlot()
{
    static SourceCallTallies tallies;
    return tallies;
}
} // namespace

SourceCallTallies sourceCallTallies()
{
    return talliesSlot();
}

void addSourceCall(const QString &sourceId, DataKind kind, std::chrono::milliseconds pause,
                   std::chrono::milliseconds answerTime, bool refused)
{
    SourceCallTally &tally = talliesSlot()[sourceId][kind];
    tally = addSourceCall(tally, answerTime, refused, pause);
}

void resetSourceCallTallies()
{
    talliesSlot().clear();
}

} // namespace quorvel
