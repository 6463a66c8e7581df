// frame_watch against real windows on a private X display: a peer that paints on a known
// schedule shows whether the watcher waits out the quiet spell and no longer, follows its
// own program's window only, and reads that program's memory.

#include "tests/program/x_display.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <csignal>

using namespace quorvel::test;

namespace {

struct WatchResult
{
    int exitCode = -1;
    nlohmann::json report;
    qint64 wallMs = 0;
};

class FrameWatchTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_display.isRunning()) << "Xvfb did not start"; }

    WatchResult watch(const QStringList &arguments)
    {
        QProcess watcher;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DISPLAY"), m_display.name());
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        watcher.setProcessEnvironment(environment);
        watcher.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QElapsedTimer wall;
        wall.start();
        watcher.start(QStringLiteral(FRAME_WATCH), arguments);
        WatchResult result;
        if (!watcher.waitForFinished(60000)) {
            watcher.kill();
            watcher.waitForFinished(5000);
            return result;
        }
        result.wallMs = wall.elapsed();
        result.exitCode = watcher.exitCode();
        result.report = nlohmann::json::parse(watcher.readAllStandardOutput().toStdString(), nullptr, false);
        return result;
    }

    static QStringList peer(const QStringList &schedule)
    {
        return QStringList{QStringLiteral("--"), QStringLiteral(PAINT_PEER)} + schedule;
    }

    XDisplay m_display{640, 480};
};

} // namespace

// The frame ends at the last repaint before 300 ms without one: a pause shorter than
// that belongs to the frame, a longer one ends it, and a late window counts from the spawn.
TEST_F(FrameWatchTest, TheFrameEndsAtTheLastDamageBeforeTheQuietSpell)
{
    struct Case
    {
        const char *what;
        QStringList schedule; // show after, burst, gap, burst ...
        double minSpanMs; // from the first damage to the last
        double maxSpanMs;
        double minMapMs;
    };
    const std::vector<Case> cases = {
        {"one burst", {"0", "600"}, 540, 760, 0},
        {"a pause shorter than the quiet spell", {"0", "300", "150", "300"}, 690, 910, 0},
        {"a pause longer than the quiet spell", {"0", "300", "700", "300"}, 240, 460, 0},
        {"a window shown late", {"700", "200"}, 140, 360, 700},
    };
    for (const auto &item : cases) {
        SCOPED_TRACE(item.what);
        const WatchResult result = watch(peer(item.schedule));
        ASSERT_EQ(result.exitCode, 0) << result.report.dump();
        const auto &report = result.report;
        ASSERT_TRUE(report.is_object());
        const double span = report["frameMs"].get<double>() - report["firstDamageMs"].get<double>();
        EXPECT_GE(span, item.minSpanMs) << report.dump();
        EXPECT_LE(span, item.maxSpanMs) << report.dump();
        EXPECT_GE(report["mapMs"].get<double>(), item.minMapMs) << report.dump();
        EXPECT_LE(report["mapMs"].get<double>(), report["firstDamageMs"].get<double>());
        EXPECT_GT(report["damages"].get<int>(), 1);
        EXPECT_EQ(report["width"], 200);
        EXPECT_EQ(report["height"], 150);
        // It answered only after the whole quiet spell, and not long after it.
        EXPECT_GE(double(result.wallMs), report["frameMs"].get<double>() + 300) << report.dump();
        EXPECT_LE(double(result.wallMs), report["frameMs"].get<double>() + 300 + 1500) << report.dump();
    }
}

// A window of another process that starts at the same time and keeps painting is not
// the program's: the watched one still settles, and on its own schedule.
TEST_F(FrameWatchTest, OnlyTheProgramsOwnWindowCounts)
{
    const QString command = QStringLiteral("'%1' --end-after 6000 0 6000 & exec '%1' 400 500").arg(PAINT_PEER);
    const WatchResult result = watch({QStringLiteral("--"), QStringLiteral("sh"), QStringLiteral("-c"), command});
    ASSERT_EQ(result.exitCode, 0) << result.report.dump();
    const auto &report = result.report;
    const double span = report["frameMs"].get<double>() - report["firstDamageMs"].get<double>();
    EXPECT_GE(span, 440) << report.dump();
    EXPECT_LE(span, 660) << report.dump();
    EXPECT_GE(report["mapMs"].get<double>(), 400) << report.dump();
    EXPECT_LT(report["frameMs"].get<double>(), 6000) << report.dump();
}

// Rss and Pss are the program's: 64 MiB it filled show in both.
TEST_F(FrameWatchTest, ReadsTheProgramsMemory)
{
    const WatchResult plain = watch(peer({"0", "100"}));
    const WatchResult holding = watch(peer({"--hold", "64", "0", "100"}));
    ASSERT_EQ(plain.exitCode, 0) << plain.report.dump();
    ASSERT_EQ(holding.exitCode, 0) << holding.report.dump();
    for (const auto *report : {&plain.report, &holding.report}) {
        EXPECT_GT((*report)["pssKiB"].get<long>(), 0);
        EXPECT_LE((*report)["pssKiB"].get<long>(), (*report)["rssKiB"].get<long>());
    }
    EXPECT_GE(holding.report["rssKiB"].get<long>() - plain.report["rssKiB"].get<long>(), 60 * 1024);
    EXPECT_GE(holding.report["pssKiB"].get<long>() - plain.report["pssKiB"].get<long>(), 60 * 1024);
}

// A program without a window gives an error and is not left running.
TEST_F(FrameWatchTest, AProgramThatShowsNothingIsAnErrorAndIsEnded)
{
    struct Case
    {
        const char *what;
        QStringList arguments;
        int exitCode;
        qint64 maxWallMs;
    };
    const std::vector<Case> cases = {
        {"ends at once", {"--", "true"}, 1, 5000},
        {"never shows a window", {"--timeout", "800", "--", "sleep", "30"}, 1, 5000},
        {"cannot be started", {"--", "/nonexistent/program"}, 2, 5000},
        {"no program", {"--quiet", "300"}, 2, 5000},
        {"a quiet spell that is no number", {"--quiet", "soon", "--", "true"}, 2, 5000},
    };
    for (const auto &item : cases) {
        SCOPED_TRACE(item.what);
        const WatchResult result = watch(item.arguments);
        EXPECT_EQ(result.exitCode, item.exitCode);
        EXPECT_LE(result.wallMs, item.maxWallMs);
        ASSERT_TRUE(result.report.is_object()) << result.report.dump();
        EXPECT_TRUE(result.report.contains("error"));
        if (result.report.contains("pid")) {
            // Ended and reaped: the id names no process of ours any more.
            EXPECT_NE(::kill(result.report["pid"].get<pid_t>(), 0), 0);
        }
    }
}
