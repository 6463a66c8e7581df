#pragma once
// Rows held elsewhere, read as rows: a list of pointers that iterates, indexes and
// compares like a list of rows, without copying them. Whoever keeps one keeps the rows
// it points to alive.
#include "app/keywords/numbers/keyword_row.h"
#include "app/keywords/table/row_pointer_list.h"

#include <cstddef>
#include <iterator>
#include <utility>
#include <vector>

namespace quorvel {

class KeywordRowRefs
{
public:
    class const_iterator
    {
    public:
        using iterator_category = std::random_access_iterator_tag;
        using value_type = KeywordRow;
        using difference_type = std::ptrdiff_t;
        using pointer = const KeywordRow *;
        using reference = const KeywordRow &;

        const_iterator() = default;
        explicit const_iterator(const KeywordRow *const *at) : m_at(at) {}

        reference operator*() const { return **m_at; }
        pointer operator->() const { return *m_at; }
        reference operator[](difference_type n) const { return *m_at[n]; }
        const_iterator &operator++()
        {
            ++m_at;
            return *this;
        }
        const_iterator operator++(int) { return const_iterator(m_at++); }
        const_iterator &operator--()
        {
            --m_at;
            return *this;
        }
        const_iterator operator--(int) { return const_iterator(m_at--); }
        const_iterator &operator+=(difference_type n)
        {
            m_at += n;
            return *this;
        }
        const_iterator &operator-=(difference_type n)
        {
            m_at -= n;
            return *this;
        }
        friend const_iterator operator+(const_iterator it, difference_type n) { return it += n; }
        friend const_iterator operator+(difference_type n, const_iterator it) { return it += n; }
        friend const_iterator operator-(const_iterator it, difference_type n) { return it -= n; }
        friend difference_type operator-(const_iterator a, const_iterator b) { return a.m_at - b.m_at; }
        friend auto operator<=>(const_iterator a, const_iterator b) = default;

    private:
        const KeywordRow *const *m_at = nullptr;
    };
    using iterator = const_iterator;
    using value_type = KeywordRow;
    using size_type = std::size_t;

    KeywordRowRefs() = default;
    explicit KeywordRowRefs(std::vector<const KeywordRow *> rows) : m_rows(std::move(rows)) {}
    explicit KeywordRowRefs(const std::vector<KeywordRow> &rows)
    {
        m_rows.reserve(rows.size());
        for (const KeywordRow &row : rows)
            m_rows.push_back(&row);
    }

    void reserve(size_type count) { m_rows.reserve(count); }
    void push_back(const KeywordRow &row) { m_rows.push_back(&row); }
    void clear() { m_rows.clear(); }

    size_type size() const { return m_rows.size(); }
    bool empty() const { return m_rows.empty(); }
    const KeywordRow &operator[](size_type index) const { return *m_rows.data()[index]; }
    const KeywordRow &front() const { return *m_rows.data()[0]; }
    const KeywordRow &back() const { return *m_rows.data()[size() - 1]; }
    const_iterator begin() const { return const_iterator(m_rows.begin()); }
    const_iterator end() const { return const_iterator(m_rows.end()); }

    // The rows themselves, for a list that outlives the rows pointed to.
    std::vector<KeywordRow> copied() const { return std::vector<KeywordRow>(begin(), end()); }

private:
    // A huge table's groups are mostly of one row each: that row is held in place, not in a
    // list of its own, once in the groups and once in the view.
    RowPointerList m_rows;
};

} // namespace quorvel
