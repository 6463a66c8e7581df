// Values found by a text's buffer and length: every buffer put in is found again after the
// table has grown many times, a buffer asked for with another length is not, and a sweep
// keeps only the values it is told to.

#include "app/keywords/matching/text_buffer_index.h"

#include <QString>

#include <gtest/gtest.h>

#include <vector>

using namespace quorvel;

TEST(TextBufferIndex, FindsEachBufferByItsLengthThroughGrowthAndSweeps)
{
    std::vector<QString> texts;
    std::vector<int> values(5000);
    for (int i = 0; i < 5000; ++i)
        texts.push_back(QStringLiteral("text %1").arg(i));
    TextBufferIndex<int> index;
    EXPECT_EQ(index.find(texts[0].constData(), texts[0].size()), nullptr);
    for (int i = 0; i < 5000; ++i) {
        values[size_t(i)] = i;
        index.insert(texts[size_t(i)].constData(), texts[size_t(i)].size(), &values[size_t(i)]);
    }
    EXPECT_EQ(index.size(), 5000u);
    for (int i = 0; i < 5000; ++i) {
        const QString &text = texts[size_t(i)];
        ASSERT_EQ(index.find(text.constData(), text.size()), &values[size_t(i)]) << i;
        EXPECT_EQ(index.find(text.constData(), text.size() - 1), nullptr) << i;
    }

    // Put in again, a buffer takes the new value in its one slot.
    int replaced = -1;
    index.insert(texts[7].constData(), texts[7].size(), &replaced);
    EXPECT_EQ(index.find(texts[7].constData(), texts[7].size()), &replaced);
    EXPECT_EQ(index.size(), 5000u);

    index.keepIf([](int value) { return value % 2 == 0; });
    EXPECT_EQ(index.size(), 2500u);
    for (int i = 0; i < 5000; ++i) {
        const QString &text = texts[size_t(i)];
        EXPECT_EQ(index.find(text.constData(), text.size()) != nullptr, i % 2 == 0 && i != 7) << i;
    }
    index.clear();
    EXPECT_EQ(index.find(texts[0].constData(), texts[0].size()), nullptr);
}
