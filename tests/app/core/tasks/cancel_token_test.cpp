/*
 * Covers three small helpers for tasks: a token that runs callbacks or resumes coroutines when it
 * is cancelled, the random ids, and the text form of a duration. The token's tests rely on
 * cancel() doing its work before it returns, so they check results on the very next line with no
 * event loop.
 */
#include "app/core/tasks/cancel_token.h"
#include "app/core/tasks/duration_text.h"
#include "app/core/tasks/unique_id.h"

#include <qcoro/qcorotask.h>

#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

namespace quorvel::test {
namespace {

TEST(CancelTokenTest, CallbacksRunOnceInOrderAndOnlyTheRemainingOnes)
{
    auto token = std::make_shared<CancelToken>();
    QStringList heard;
    listenWithRemover(token, [&] { heard << "first"; });
    const auto removeSecond = listenWithRemover(token, [&] { heard << "second"; });
    // A callback that adds another while the token cancels: the new one is not run now.
    listenWithRemover(token, [&] {
        heard << "third";
        token->addCallback([&] { heard << "added late"; });
    });
    removeSecond();
    removeSecond(); // twice is harmless

    EXPECT_FALSE(token->isCancelled());
    token->cancel();
    EXPECT_TRUE(token->isCancelled());
    EXPECT_EQ(heard, QStringList({"first", "third"}));
    // A second cancel runs nothing again, and the callback added during the first one still does
    // not run.
    token->cancel();
    EXPECT_EQ(heard, QStringList({"first", "third"}));
}

TEST(CancelTokenTest, ListeningToACancelledTokenRunsTheCallbackAtOnce)
{
    auto token = std::make_shared<CancelToken>();
    token->cancel();
    int calls = 0;
    const auto remove = listenWithRemover(token, [&] { ++calls; });
    EXPECT_EQ(calls, 1);
    remove();
    token->cancel();
    EXPECT_EQ(calls, 1);
}

TEST(CancelTokenTest, AnAwaitingWorkGoesOnWhenTheTokenIsCancelled)
{
    auto token = std::make_shared<CancelToken>();
    int stage = 0;
    auto work = [](std::shared_ptr<CancelToken> t, int &at) -> QCoro::Task<void> {
        at = 1;
        co_await whenCancelled(t);
        at = 2;
        co_await whenCancelled(t); // already cancelled: no wait
        at = 3;
    };
    // A QCoro task starts at the call and runs to its first wait, so stage is 1 here; the
    // coroutine writes through a reference, so stage must outlive it.
    QCoro::Task<void> running = work(token, stage);
    EXPECT_EQ(stage, 1);
    token->cancel();
    EXPECT_EQ(stage, 3);
    EXPECT_TRUE(running.isReady());
}

TEST(UniqueIdTest, IdsAreRandomVersionFourInTheirTextForm)
{
    const QRegularExpression form(
        QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$"));
    QSet<QString> seen;
    for (int i = 0; i < 200; ++i) {
        const QString id = newUniqueId();
        EXPECT_TRUE(form.match(id).hasMatch()) << id.toStdString();
        // A set drops duplicates, so a size of 200 proves that no id came twice.
        seen.insert(id);
    }
    EXPECT_EQ(seen.size(), 200);
}

TEST(DurationTextTest, EachRangeHasItsForm)
{
    using std::chrono::microseconds;
    struct Case
    {
        qint64 micros;
        const char *text;
    };
    // Values are cut, not rounded: 12'345'678 gives 12.34 s, and 59'999'999 stays 59.99 s. From
    // one minute on the seconds have two digits, and minutes do not turn into hours: 3725 s is 62
    // * 60 + 5. A negative duration reads as 0 ms.
    const std::vector<Case> cases = {
        {0, "0 ms"},
        {999, "0 ms"},
        {850'400, "850 ms"},
        {999'999, "999 ms"},
        {1'000'000, "1.00 s"},
        {1'050'000, "1.05 s"},
        {12'345'678, "12.34 s"},
        {59'999'999, "59.99 s"},
        {60'000'000, "1 min 00 s"},
        {185'900'000, "3 min 05 s"},
        {3'725'000'000, "62 min 05 s"},
        {-5, "0 ms"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(formatDuration(microseconds(c.micros)), QString::fromUtf8(c.text)) << c.micros;
}

} // namespace
} // namespace quorvel::test
