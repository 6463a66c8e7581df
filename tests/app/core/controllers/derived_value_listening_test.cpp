// Listening to a derived value: equal results call nothing; a cancelled listener never
// hears again; a mapped derived value follows the first.
#include "app/core/controllers/derived_value_listening.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

using namespace quorvel;

TEST(DerivedValueListening, CallsOnlyForNewResultsUntilCancelled)
{
    ReactiveValue<int> source{1};
    auto parity = deriveValue(source, [](const int &value) { return value % 2; });
    std::vector<int> heard;
    Subscription listening = listenDerivedValue(*parity, [&heard](int value) { heard.push_back(value); });
    source.set(3); // odd again: the same result
    QCoreApplication::processEvents();
    EXPECT_TRUE(heard.empty());
    source.set(4);
    QCoreApplication::processEvents();
    EXPECT_EQ(heard, std::vector<int>{0});
    source.set(6);
    source.set(7);
    QCoreApplication::processEvents();
    EXPECT_EQ(heard, (std::vector<int>{0, 1}));
    listening.cancel();
    source.set(8);
    QCoreApplication::processEvents();
    EXPECT_EQ(heard, (std::vector<int>{0, 1}));

    auto label =
        mapDerivedValue(*parity, [](const int &bit) { return bit ? QStringLiteral("odd") : QStringLiteral("even"); });
    EXPECT_EQ(label->value(), QStringLiteral("even"));
    source.set(9);
    EXPECT_EQ(label->value(), QStringLiteral("odd"));
}
