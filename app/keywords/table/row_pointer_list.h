#pragma once
// A list of pointers to rows held elsewhere that keeps a single one in place: a huge table's
// groups are mostly of one row, in one market, and a list of its own would take a block of the
// heap for one pointer. From two rows on the list is on the heap, and only its address is held
// here, so the empty and the one-row list are two pointers wide, not four.
#include "app/keywords/numbers/keyword_row.h"

#include <cstddef>
#include <memory>
#include <vector>

namespace quorvel {

class RowPointerList
{
public:
    using size_type = std::size_t;

    RowPointerList() = default;
    RowPointerList(const RowPointerList &other)
        : m_one(other.m_one)
        , m_many(other.m_many ? std::make_unique<std::vector<const KeywordRow *>>(*other.m_many) : nullptr)
    {}
    RowPointerList(RowPointerList &&) noexcept = default;
    RowPointerList &operator=(const RowPointerList &other)
    {
        if (this != &other)
            *this = RowPointerList(other);
        return *this;
    }
    RowPointerList &operator=(RowPointerList &&) noexcept = default;
    explicit RowPointerList(std::vector<const KeywordRow *> rows)
    {
        if (rows.size() == 1)
            m_one = rows.front();
        else if (!rows.empty())
            m_many = std::make_unique<std::vector<const KeywordRow *>>(std::move(rows));
    }

    size_type size() const { return m_many ? m_many->size() : (m_one ? 1 : 0); }
    bool empty() const { return size() == 0; }
    const KeywordRow *const *data() const { return m_many ? m_many->data() : &m_one; }
    const KeywordRow *const *begin() const { return data(); }
    const KeywordRow *const *end() const { return data() + size(); }

    void reserve(size_type count)
    {
        if (count > 1)
            many().reserve(count);
    }
    void push_back(const KeywordRow *row)
    {
        if (!m_one && !m_many) {
            m_one = row;
            return;
        }
        many().push_back(row);
    }
    // Puts the row at the index (at most size()), moving the rows from there on.
    void insert(size_type index, const KeywordRow *row)
    {
        if (!m_one && !m_many) {
            m_one = row;
            return;
        }
        std::vector<const KeywordRow *> &rows = many();
        rows.insert(rows.begin() + std::ptrdiff_t(index), row);
    }
    void replace(size_type index, const KeywordRow *row)
    {
        if (m_many)
            (*m_many)[index] = row;
        else
            m_one = row;
    }
    void clear()
    {
        m_one = nullptr;
        m_many.reset();
    }

private:
    // The list on the heap, made with the row held in place as its first.
    std::vector<const KeywordRow *> &many()
    {
        if (!m_many) {
            m_many = std::make_unique<std::vector<const KeywordRow *>>();
            if (m_one)
                m_many->push_back(m_one);
        }
        return *m_many;
    }

    const KeywordRow *m_one = nullptr; // not read once the list is on the heap
    std::unique_ptr<std::vector<const KeywordRow *>> m_many;
};

} // namespace quorvel
