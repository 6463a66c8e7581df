#include "app/core/records/shared_texts.h"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

// A text built at run time, so equal texts start out in separate strings.
QString fresh(const char *text)
{
    return QString::fromUtf8(QByteArray(text));
}

// Lists of the same ids end up holding one string per id, each in its own order.
TEST(SharedTexts, ListsOfTheSameIdsHoldOneStringEach)
{
    SharedTexts texts;
    QStringList first{fresh("tally"), fresh("board"), QString()};
    QStringList second{fresh("board"), fresh("grid"), fresh("tally")};
    texts.share(first);
    texts.share(second);
    EXPECT_EQ(first, QStringList({"tally", "board", QString()}));
    EXPECT_EQ(second, QStringList({"board", "grid", "tally"}));
    EXPECT_EQ(first[0].constData(), second[2].constData());
    EXPECT_EQ(first[1].constData(), second[0].constData());
}

// A list already made of kept texts is left as it is: its copies still share it, so a table
// holding the decoded reading's list keeps no second one.
TEST(SharedTexts, AListOfKeptTextsStaysSharedWithItsCopies)
{
    SharedTexts texts;
    QStringList decoded{fresh("tally"), fresh("board")};
    texts.share(decoded);
    QStringList copy = decoded;
    texts.share(copy);
    EXPECT_TRUE(copy.isSharedWith(decoded));
    // Once a text is not the kept one the list takes the kept one, in a copy of its own.
    QStringList other = decoded;
    other[1] = fresh("board");
    QStringList otherCopy = other;
    texts.share(other);
    EXPECT_FALSE(other.isSharedWith(otherCopy));
    EXPECT_EQ(other[1].constData(), decoded[1].constData());
    EXPECT_EQ(otherCopy, other);
}

} // namespace
} // namespace quorvel
