#pragma once

#include "app/core/util/shared_box.h"

#include <initializer_list>
#include <vector>

namespace quorvel {

// A std::vector whose copies share one set of items until one of them is changed: copying
// costs one reference count whatever the items, and an empty list one pointer. Reads as a
// const std::vector; changes copy the items first when they are shared.
template <typename T>
class SharedVector
{
public:
    using value_type = T;
    using size_type = typename std::vector<T>::size_type;
    using iterator = typename std::vector<T>::iterator;
    using const_iterator = typename std::vector<T>::const_iterator;

    SharedVector() = default;
    SharedVector(std::vector<T> items) { assignItems(std::move(items)); }
    SharedVector(std::initializer_list<T> items) { assignItems(std::vector<T>(items)); }
    SharedVector &operator=(std::vector<T> items)
    {
        assignItems(std::move(items));
        return *this;
    }

    SharedVector &operator=(std::initializer_list<T> items)
    {
        assignItems(std::vector<T>(items));
        return *this;
    }

    const std::vector<T> &items() const { return m_items ? *m_items : none(); }
    operator const std::vector<T> &() const { return items(); }

    size_type size() const { return items().size(); }
    bool empty() const { return items().empty(); }
    const T &operator[](size_type i) const { return items()[i]; }
    const T &at(size_type i) const { return items().at(i); }
    const T &front() const { return items().front(); }
    const T &back() const { return items().back(); }
    const_iterator begin() const { return items().begin(); }
    const_iterator end() const { return items().end(); }
    const_iterator cbegin() const { return items().begin(); }
    const_iterator cend() const { return items().end(); }

    // The items to change, this copy's own from here on.
    std::vector<T> &edit()
    {
        if (!m_items)
            m_items = SharedBox<std::vector<T>>::make();
        else if (m_items.useCount() > 1)
            m_items = SharedBox<std::vector<T>>::make(*m_items);
        return *m_items;
    }
    T &operator[](size_type i) { return edit()[i]; }
    // An empty list is walked without making items of its own: a million empty lists of a
    // table's rows would each take a block for nothing.
    iterator begin() { return m_items ? edit().begin() : iterator(); }
    iterator end() { return m_items ? edit().end() : iterator(); }
    void push_back(T item) { edit().push_back(std::move(item)); }
    template <typename... Args>
    T &emplace_back(Args &&...args)
    {
        return edit().emplace_back(std::forward<Args>(args)...);
    }
    void reserve(size_type count) { edit().reserve(count); }
    template <typename Iterator>
    void assign(Iterator first, Iterator last)
    {
        assignItems(std::vector<T>(first, last));
    }
    void clear() { m_items.reset(); }

    friend bool operator==(const SharedVector &a, const SharedVector &b)
    {
        return a.m_items.sameValue(b.m_items) || a.items() == b.items();
    }
    friend bool operator==(const SharedVector &a, const std::vector<T> &b) { return a.items() == b; }

private:
    static const std::vector<T> &none()
    {
        static const std::vector<T> empty;
        return empty;
    }
    void assignItems(std::vector<T> items)
    {
        if (items.empty())
            m_items.reset();
        else
            m_items = SharedBox<std::vector<T>>::make(std::move(items));
    }

    SharedBox<std::vector<T>> m_items;
};

} // namespace quorvel
