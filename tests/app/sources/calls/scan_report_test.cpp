/*
 * Checks the line that sums up a scan and the call tallies it is made from. Tallies keep growing
 * across scans, so the line is worked out from two copies, one taken at the start and one at the
 * end. The first test passes such copies in by hand; the second fills the shared tallies through
 * addSourceCall and reads them back.
 */
#include "app/sources/calls/scan_report.h"

#include <gtest/gtest.h>

using namespace quorvel;
using namespace std::chrono;

namespace {

SourceCallTally tally(qint64 calls, qint64 refused, qint64 pauseMs, qint64 answerMs)
{
    return SourceCallTally{calls, refused, milliseconds(pauseMs), milliseconds(answerMs)};
}

} // namespace

TEST(ScanReport, LinesNameOnlyWhatTheRunDid)
{
    // For results in store/a the difference is 14 - 10 = 4 calls, 3 - 1 = 2 refused, 4 s of pauses
    // and 500 ms of answers. Hints and store/b are equal in both copies and so drop out, and
    // cards, absent here, count from zero.
    const SourceCallTallies before = {
        {"store/a", {{DataKind::results, tally(10, 1, 1000, 2000)}, {DataKind::hints, tally(3, 0, 0, 300)}}},
        {"store/b", {{DataKind::cards, tally(4, 0, 100, 400)}}},
    };
    const SourceCallTallies now = {
        {"store/a",
         {{DataKind::results, tally(14, 3, 5000, 2500)},
          {DataKind::cards, tally(2, 0, 0, 1200)},
          {DataKind::hints, tally(3, 0, 0, 300)}}},
        {"store/b", {{DataKind::cards, tally(4, 0, 100, 400)}}},
    };
    struct Case
    {
        const char *name;
        SourceCallTallies before;
        SourceCallTallies now;
        int phrases;
        microseconds elapsed;
        microseconds waited;
        QString line;
    };
    // Zero phrases also means no time for each, which would need a division by zero.
    const std::vector<Case> cases = {
        {"no phrases has no each and no sources", {}, {}, 0, milliseconds(850), {}, "scan of X: 0 phrases in 850 ms"},
        {"a source not called since the start has no part; kinds in their order, refusals when any", before, now, 4,
         seconds(10), seconds(240),
         "scan of X: 4 phrases in 10.00 s (2.50 s each) · store/a: cards 2 (pauses 0 ms, answers 1.20 s), results 4 "
         "(pauses 4.00 s, answers 500 ms, refused 2) · waited after refusals 4 min 00 s"},
        {"no copy at the start counts from zero",
         {},
         {{"s", {{DataKind::listing, tally(1, 0, 0, 12)}}}},
         1,
         milliseconds(12),
         {},
         "scan of X: 1 phrases in 12 ms (12 ms each) · s: listing 1 (pauses 0 ms, answers 12 ms)"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(scanReportLine("scan of X", c.elapsed, c.before, c.now, c.phrases, c.waited), c.line);
    }
}

TEST(ScanReport, EachCallIsAddedToItsSourceAndKind)
{
    // The tallies are shared by the process; without the reset, calls from other tests would upset
    // the counts below.
    resetSourceCallTallies();
    addSourceCall("s", DataKind::results, milliseconds(5), milliseconds(20));
    addSourceCall("s", DataKind::results, milliseconds(0), milliseconds(30), true);
    addSourceCall("t", DataKind::cards, milliseconds(1), milliseconds(2));
    const auto tallies = sourceCallTallies();
    // A refused call counts among the calls too, and its times are added: 5 + 0 ms of pauses and
    // 20 + 30 ms of answers.
    EXPECT_EQ(tallies.at("s").at(DataKind::results), tally(2, 1, 5, 50));
    EXPECT_EQ(tallies.at("t").at(DataKind::cards), tally(1, 0, 1, 2));
    EXPECT_EQ(tallies.size(), 2u);
}
