/*
 * Checks values computed from other reactive values: when they recompute, when they announce a
 * change and what they hold after a failing computation. Listeners count the changed signals,
 * while a scoped reporter collects the errors that are not thrown to the caller. The last test
 * covers the order of work when a listener writes a second value before the derived one has heard
 * of the change.
 */
#include "app/core/controllers/derived_value.h"

#include <gtest/gtest.h>

using namespace quorvel;

namespace {

// Collects reported errors for the length of one test. The installed reporter captures this
// object, so the destructor has to take it out again; otherwise a later report would write into a
// destroyed object.
struct Reports
{
    Reports()
    {
        setDerivedValueErrorReporter([this](const QString &context, const QString &error) {
            contexts << context;
            errors << error;
        });
    }
    ~Reports() { setDerivedValueErrorReporter({}); }
    QStringList contexts;
    QStringList errors;
};

} // namespace

TEST(DerivedValue, FollowsItsSourceAndNotifiesOnlyWhenTheMappedValueChanges)
{
    ReactiveValue<int> source{3};
    auto parity = deriveValue(source, [](int v) { return v % 2 == 0; });
    auto label =
        mapSharedValue(*parity, [](bool even) { return even ? QStringLiteral("even") : QStringLiteral("odd"); });
    int parityCalls = 0, labelCalls = 0;
    QObject::connect(parity.get(), &SharedValueBase::changed, [&] { ++parityCalls; });
    QObject::connect(label.get(), &SharedValueBase::changed, [&] { ++labelCalls; });
    EXPECT_FALSE(parity->value());
    EXPECT_EQ(label->value(), QStringLiteral("odd"));

    // 3 and 5 are both odd, so parity stays false and neither it nor the label built on it
    // announces anything. Going on to 6 flips parity once, and the label follows once.
    source.set(5);
    EXPECT_EQ(parityCalls, 0) << "still odd: nobody is told";
    source.set(6);
    EXPECT_EQ(parityCalls, 1);
    EXPECT_EQ(labelCalls, 1);
    EXPECT_EQ(label->value(), QStringLiteral("even"));
}

TEST(DerivedValue, AFailingSelectorFailsFirstThenKeepsTheEarlierValueAndReports)
{
    Reports reports;
    ReactiveValue<int> source{0};
    // The first computation has no earlier value to fall back on, so the exception comes straight
    // out of deriveValue.
    EXPECT_THROW(deriveValue(source,
                             [](int v) -> int {
                                 if (v == 0)
                                     throw std::domain_error("no value yet");
                                 return v;
                             }),
                 std::domain_error);

    source.set(1);
    auto checked = deriveValue(source, [](int v) -> int {
        if (v < 0)
            throw std::domain_error("negative");
        return v * 10;
    });
    int calls = 0;
    QObject::connect(checked.get(), &SharedValueBase::changed, [&] { ++calls; });
    // The change arrives from the event loop's side: nothing may escape from it.
    EXPECT_NO_THROW(source.set(-1));
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(checked->value(), 10) << "the earlier value stands in";
    ASSERT_GE(reports.errors.size(), 1);
    EXPECT_EQ(reports.errors.front(), QStringLiteral("negative"));
    EXPECT_TRUE(reports.contexts.front().startsWith(QStringLiteral("while dispatching notifications for ")));
    EXPECT_TRUE(reports.contexts.front().contains(QStringLiteral("DerivedValue<int>")));

    source.set(4);
    EXPECT_EQ(checked->value(), 40) << "a read recomputes from the current source";
    // The failed step to -1 announced nothing, so the single call is for the move from 10 to 40.
    EXPECT_EQ(calls, 1);
}

TEST(MappedValue, OverASharedValueMapsOnEachReadAndKeepsTheEarlierValueOnFailure)
{
    Reports reports;
    ReactiveValue<int> a{2};
    // Captured by reference and not a reactive value: changing it sends no signal, so the new
    // factor shows only when the mapping runs again on a read.
    int factor = 2;
    auto scaled = mapSharedValue(a, [&factor](int v) -> int {
        if (v < 0)
            throw std::domain_error("negative");
        return v * factor;
    });
    int calls = 0;
    QObject::connect(scaled.get(), &SharedValueBase::changed, [&] { ++calls; });
    EXPECT_EQ(scaled->value(), 4);
    a.set(5);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(scaled->value(), 10);
    // What the mapping reads besides its source counts at the next read.
    factor = 3;
    EXPECT_EQ(scaled->value(), 15);
    // A failing mapping keeps the earlier value and says why.
    a.set(-1);
    // The value kept is the last one computed, 5 * 3 = 15 from the read above, not the 10 that was
    // current when the source last changed.
    EXPECT_EQ(scaled->value(), 15);
    EXPECT_FALSE(reports.errors.isEmpty());
    EXPECT_EQ(reports.errors.first(), QStringLiteral("negative"));
}

// A listener of the source that writes another shared value runs before the derived
// value has heard of the change; the write first brings the derived value up to date.
TEST(FlushBeforeWrite, AWriteFirstRunsTheRecomputationsThatAreDue)
{
    struct Case
    {
        const char *what;
        bool flush;
        int seen;
    };
    // With source going from 1 to 2, the first listener writes other while tenfold still holds 10.
    // Flushing recomputes tenfold before other announces its change, so 20 is seen; without it the
    // listener sees the old 10.
    for (const Case c : {Case{"switch on", true, 20}, Case{"switch off", false, 10}}) {
        SCOPED_TRACE(c.what);
        setFlushBeforeWrite(c.flush);
        ReactiveValue<int> source{1};
        ReactiveValue<int> other{0};
        // Connected before the derived value exists, so it hears the change first.
        QObject::connect(&source, &SharedValueBase::changed, [&] { other.set(source.value()); });
        auto tenfold = deriveValue(source, [](int v) { return v * 10; });
        int seenByOther = -1;
        int tenfoldCalls = 0;
        // Uses lastValue() because reading value() could recompute and hide whether the flush had
        // happened.
        QObject::connect(&other, &SharedValueBase::changed, [&] { seenByOther = tenfold->lastValue(); });
        QObject::connect(tenfold.get(), &SharedValueBase::changed, [&] { ++tenfoldCalls; });

        source.set(2);
        EXPECT_EQ(seenByOther, c.seen);
        EXPECT_EQ(tenfold->lastValue(), 20);
        EXPECT_EQ(tenfoldCalls, 1) << "each change is announced once";
    }
    // The switch is set through a free function and outlasts this test's values, so it is left off
    // for the tests that follow.
    setFlushBeforeWrite(false);
}
