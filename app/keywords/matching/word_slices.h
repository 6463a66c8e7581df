#pragma once

#include <QHashFunctions>
#include <QStringList>
#include <QStringView>

#include <cstddef>

namespace quorvel {

// The words (or keys) of one text, as slices of text the match cache holds: valid while
// the cache holds the text, so a word kept past the pass is copied out (`toString`,
// `toStringList`).
class WordSlices
{
public:
    WordSlices() = default;
    WordSlices(const QStringView *first, qsizetype count) : m_first(first), m_count(count) {}

    qsizetype size() const { return m_count; }
    bool isEmpty() const { return m_count == 0; }
    QStringView operator[](qsizetype at) const { return m_first[at]; }
    QStringView first() const { return m_first[0]; }
    QStringView last() const { return m_first[m_count - 1]; }
    const QStringView *begin() const { return m_first; }
    const QStringView *end() const { return m_first + m_count; }
    // Where the slices are kept: the same for every look at the same text.
    const QStringView *data() const { return m_first; }

    bool contains(QStringView word) const
    {
        for (QStringView one : *this)
            if (one == word)
                return true;
        return false;
    }
    QStringList toStringList() const
    {
        QStringList copied;
        copied.reserve(m_count);
        for (QStringView one : *this)
            copied.append(one.toString());
        return copied;
    }

    friend bool operator==(WordSlices a, WordSlices b)
    {
        if (a.m_count != b.m_count)
            return false;
        for (qsizetype at = 0; at < a.m_count; ++at)
            if (a[at] != b[at])
                return false;
        return true;
    }
    friend bool operator!=(WordSlices a, WordSlices b) { return !(a == b); }

private:
    const QStringView *m_first = nullptr;
    qsizetype m_count = 0;
};

// The distinct keys of a text in an open table the cache holds: a power of two of slots,
// at most half full, an empty slot a null view (no key is empty).
class WordSliceSet
{
public:
    WordSliceSet() = default;
    WordSliceSet(const QStringView *table, size_t slotCount) : m_table(table), m_slotCount(slotCount) {}

    static size_t slotCountFor(qsizetype keys)
    {
        size_t count = 8;
        while (count < 2 * size_t(keys))
            count *= 2;
        return count;
    }
    static size_t slotOf(QStringView key, size_t slotCount) { return qHash(key) & (slotCount - 1); }
    // Puts the key in the table unless it is there.
    static void insert(QStringView *table, size_t slotCount, QStringView key)
    {
        for (size_t at = slotOf(key, slotCount);; at = (at + 1) & (slotCount - 1)) {
            if (table[at].isNull()) {
                table[at] = key;
                return;
            }
            if (table[at] == key)
                return;
        }
    }

    bool contains(QStringView key) const
    {
        if (m_slotCount == 0 || key.isEmpty())
            return false;
        for (size_t at = slotOf(key, m_slotCount);; at = (at + 1) & (m_slotCount - 1)) {
            if (m_table[at].isNull())
                return false;
            if (m_table[at] == key)
                return true;
        }
    }

private:
    const QStringView *m_table = nullptr;
    size_t m_slotCount = 0;
};

} // namespace quorvel
