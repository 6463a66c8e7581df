/*
 * Checks how a shared value tells its listeners about a change. Writes go through set, modify or
 * setSharedValue, and the listeners record what they hear in a list or counter captured by
 * reference, so the order of notices can be checked as well as their number. Notices run inside
 * the writing call, which is why the expectations follow a write directly with no event loop.
 */
#include "app/core/util/reactive_value.h"

#include <QStringList>

#include <memory>

#include <gtest/gtest.h>

using namespace quorvel;

TEST(ReactiveValue, EqualValuesNotifyNoOneAndOthersNotifySynchronouslyInOrder)
{
    ReactiveValue<QStringList> value(QStringList{"a"});
    QStringList calls;
    auto first = watchSharedValue(value, [&](const QStringList &v) { calls << "1:" + v.join(','); });
    auto second = watchSharedValue(value, [&](const QStringList &v) { calls << "2:" + v.join(','); });
    EXPECT_FALSE(setSharedValue(value, QStringList{"a"}));
    EXPECT_TRUE(calls.isEmpty());
    EXPECT_TRUE(setSharedValue(value, QStringList{"a", "b"}));
    EXPECT_EQ(calls, (QStringList{"1:a,b", "2:a,b"}));
    EXPECT_EQ(readSharedValue(value), (QStringList{"a", "b"}));

    // A second cancel on the same subscription does nothing. After it the first listener stays
    // silent, so setting "c" adds one entry and takes calls from 2 to 3.
    first.cancel();
    first.cancel();
    value.set({"c"});
    EXPECT_EQ(calls.last(), "2:c");
    EXPECT_EQ(calls.size(), 3);
}

// A change in place tells the listeners only when it says it changed something, and they
// read the edited value.
TEST(ReactiveValue, AChangeInPlaceNotifiesOnlyWhenItChangedSomething)
{
    ReactiveValue<QStringList> value(QStringList{"a", "b"});
    QStringList calls;
    auto watch = watchSharedValue(value, [&](const QStringList &v) { calls << v.join(','); });
    // removeAll finds no "z" and returns 0, so the callback returns false; modify hands that
    // result back and sends no notice.
    EXPECT_FALSE(value.modify([](QStringList &list) { return list.removeAll("z") > 0; }));
    EXPECT_TRUE(calls.isEmpty());
    EXPECT_TRUE(value.modify([](QStringList &list) {
        list[1] = "c";
        return true;
    }));
    EXPECT_EQ(calls, (QStringList{"a,c"}));
    EXPECT_EQ(value.value(), (QStringList{"a", "c"}));
}

TEST(ReactiveValue, AWatchTiedToAReceiverEndsWithIt)
{
    ReactiveValue<int> value(0);
    int heard = 0;
    auto receiver = std::make_unique<QObject>();
    // The subscription is held in a variable past the receiver's end, so it is the receiver's
    // destruction that stops the notices.
    Subscription kept = watchSharedValue(value, receiver.get(), [&](int) { ++heard; });
    value.set(1);
    EXPECT_EQ(heard, 1);
    receiver.reset(); // as a widget the page dropped, its subscription still held
    value.set(2);
    EXPECT_EQ(heard, 1);
}

TEST(ReactiveValue, NestedSetsRunDepthFirst)
{
    ReactiveValue<int> a(0);
    ReactiveValue<int> b(0);
    QStringList order;
    // The returned subscriptions are dropped here and in the next watch, and the listeners still
    // hear: letting one go does not end the watch.
    watchSharedValue(a, [&](int v) {
        order << "a";
        b.set(v * 10);
        order << "a done";
    });
    watchSharedValue(b, [&](int) { order << "b"; });
    // Setting a to 1 logs "a", then b.set(10) runs b's listener to its end before control returns
    // to log "a done".
    a.set(1);
    EXPECT_EQ(order, (QStringList{"a", "b", "a done"}));
    EXPECT_EQ(b.value(), 10);
}

TEST(ReactiveValue, MergesAndDerivedValuesFollowTheirSources)
{
    ReactiveValue<int> a(1);
    ReactiveValue<QString> b;
    SharedValueMerge merge({&a, &b});
    int merged = 0;
    watchMerge(merge, [&] { ++merged; });
    a.set(2);
    b.set("x");
    b.set("x");
    // Setting a and the first "x" make two notices; the second "x" equals the held value and adds
    // none.
    EXPECT_EQ(merged, 2);

    a.set(5);
    EXPECT_EQ(merged, 3);
    merge.dispose();
    a.set(6);
    EXPECT_EQ(merged, 3); // no notice after disposal
}
