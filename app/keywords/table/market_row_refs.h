#pragma once
// A phrase's rows held elsewhere, one per market, by market code (ascending): iterates as
// (market code, row) pairs like a map would, keyed by the rows' own market codes, so it
// holds no key of its own. Whoever keeps one keeps the rows it points to alive.
#include "app/keywords/numbers/keyword_row.h"
#include "app/keywords/table/row_pointer_list.h"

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
        const auto at = std::lower_bound(
            m_rows.begin(), m_rows.end(), row->keyword.marketCode,
            [](const KeywordRow *held, const QString &market) { return held->keyword.marketCode < market; });
        const size_type index = size_type(at - m_rows.begin());
        if (at != m_rows.end() && (*at)->keyword.marketCode == row->keyword.marketCode)
            m_rows.replace(index, row);
        else
            m_rows.insert(index, row);
    }
    void clear() { m_rows.clear(); }

    size_type size() const { return m_rows.size(); }
    bool empty() const { return m_rows.empty(); }
    const_iterator begin() const { return const_iterator(m_rows.begin()); }
    const_iterator end() const { return const_iterator(m_rows.end()); }

private:
    // A huge table's phrases are mostly in one market: that market's row is held in place,
    // not in a list of its own.
    RowPointerList m_rows;
};

} // namespace quorvel
