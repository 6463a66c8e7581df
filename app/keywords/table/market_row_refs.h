#pragma once
// A phrase's rows held elsewhere, one per market, by market code (ascending): iterates as
// (market code, row) pairs like a map would, keyed by the rows' own market codes, so it
// holds no key of its own. Whoever keeps one keeps the rows it points to alive.
#include "app/keywords/numbers/keyword_row.h"

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <utility>
#include <vector>

namespace quorvel {

class MarketRowRefs
{
public:
    using value_type = std::pair<const QString &, const KeywordRow *>;
    using size_type = std::size_t;

    class const_iterator
    {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = MarketRowRefs::value_type;
        using difference_type = std::ptrdiff_t;
        using reference = value_type;

        const_iterator() = default;
        explicit const_iterator(const KeywordRow *const *at) : m_at(at) {}

        reference operator*() const { return {(*m_at)->keyword.marketCode, *m_at}; }
        const_iterator &operator++()
        {
            ++m_at;
            return *this;
        }
        const_iterator operator++(int) { return const_iterator(m_at++); }
        friend bool operator==(const_iterator a, const_iterator b) = default;

    private:
        const KeywordRow *const *m_at = nullptr;
    };
    using iterator = const_iterator;

    // Adds the row under its market, in place of the row held for that market before.
    void assign(const KeywordRow *row)
    {
        if (!m_one && m_rows.empty()) {
            m_one = row;
            return;
        }
        if (m_rows.empty()) {
            if (m_one->keyword.marketCode == row->keyword.marketCode) {
                m_one = row;
                return;
            }
            m_rows.push_back(m_one);
        }
        const auto at = std::lower_bound(
            m_rows.begin(), m_rows.end(), row->keyword.marketCode,
            [](const KeywordRow *held, const QString &market) { return held->keyword.marketCode < market; });
        if (at != m_rows.end() && (*at)->keyword.marketCode == row->keyword.marketCode)
            *at = row;
        else
            m_rows.insert(at, row);
    }
    void clear()
    {
        m_one = nullptr;
        m_rows.clear();
    }

    size_type size() const { return m_rows.empty() ? (m_one ? 1 : 0) : m_rows.size(); }
    bool empty() const { return size() == 0; }
    const_iterator begin() const { return const_iterator(data()); }
    const_iterator end() const { return const_iterator(data() + size()); }

private:
    const KeywordRow *const *data() const { return m_rows.empty() ? &m_one : m_rows.data(); }

    // One market's row is held in place: a huge table's phrases are mostly in one market, and
    // a list of its own would take a block of the heap for each of them.
    const KeywordRow *m_one = nullptr;
    std::vector<const KeywordRow *> m_rows; // from two markets on; then m_one is not read
};

} // namespace quorvel
