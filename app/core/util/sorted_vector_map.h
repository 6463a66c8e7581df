#pragma once

#include <algorithm>
#include <initializer_list>
#include <stdexcept>
#include <tuple>
#include <utility>
#include <vector>

namespace quorvel {

// A std::map kept as one sorted vector of (key, value): for the few entries a record holds
// a million times over, where a tree spends a node of its own on each entry. Looks up,
// iterates (by key, ascending) and compares as std::map does; an insert or erase moves the
// entries after it and leaves earlier iterators invalid. Keys must not be changed in place.
template <typename Key, typename Value>
class SortedVectorMap
{
public:
    using key_type = Key;
    using mapped_type = Value;
    using value_type = std::pair<Key, Value>;
    using size_type = typename std::vector<value_type>::size_type;
    using iterator = typename std::vector<value_type>::iterator;
    using const_iterator = typename std::vector<value_type>::const_iterator;

    SortedVectorMap() = default;
    // As std::map's: of equal keys the first one stays.
    SortedVectorMap(std::initializer_list<value_type> entries)
    {
        for (const value_type &entry : entries)
            emplace(entry.first, entry.second);
    }

    size_type size() const { return m_entries.size(); }
    bool empty() const { return m_entries.empty(); }
    iterator begin() { return m_entries.begin(); }
    iterator end() { return m_entries.end(); }
    const_iterator begin() const { return m_entries.begin(); }
    const_iterator end() const { return m_entries.end(); }
    const_iterator cbegin() const { return m_entries.cbegin(); }
    const_iterator cend() const { return m_entries.cend(); }

    iterator lower_bound(const Key &key) { return std::lower_bound(begin(), end(), key, keyBefore); }
    const_iterator lower_bound(const Key &key) const { return std::lower_bound(begin(), end(), key, keyBefore); }
    iterator find(const Key &key)
    {
        const iterator at = lower_bound(key);
        return at != end() && !(key < at->first) ? at : end();
    }
    const_iterator find(const Key &key) const
    {
        const const_iterator at = lower_bound(key);
        return at != end() && !(key < at->first) ? at : end();
    }
    size_type count(const Key &key) const { return find(key) != end() ? 1 : 0; }
    bool contains(const Key &key) const { return find(key) != end(); }

    const Value &at(const Key &key) const
    {
        const const_iterator found = find(key);
        if (found == end())
            throw std::out_of_range("SortedVectorMap::at: no such key");
        return found->second;
    }
    Value &at(const Key &key)
    {
        const iterator found = find(key);
        if (found == end())
            throw std::out_of_range("SortedVectorMap::at: no such key");
        return found->second;
    }
    Value &operator[](const Key &key) { return try_emplace(key).first->second; }

    // Adds the entry unless the key is there already, as std::map's does.
    template <typename... Args>
    std::pair<iterator, bool> try_emplace(const Key &key, Args &&...args)
    {
        iterator at = lower_bound(key);
        if (at != end() && !(key < at->first))
            return {at, false};
        at = m_entries.emplace(at, std::piecewise_construct, std::forward_as_tuple(key),
                               std::forward_as_tuple(std::forward<Args>(args)...));
        return {at, true};
    }
    template <typename V>
    std::pair<iterator, bool> emplace(const Key &key, V &&value)
    {
        return try_emplace(key, std::forward<V>(value));
    }
    std::pair<iterator, bool> insert(const value_type &entry) { return try_emplace(entry.first, entry.second); }
    template <typename V>
    std::pair<iterator, bool> insert_or_assign(const Key &key, V &&value)
    {
        auto [at, added] = try_emplace(key, std::forward<V>(value));
        if (!added)
            at->second = std::forward<V>(value);
        return {at, added};
    }

    size_type erase(const Key &key)
    {
        const iterator found = find(key);
        if (found == end())
            return 0;
        m_entries.erase(found);
        return 1;
    }
    iterator erase(const_iterator at) { return m_entries.erase(at); }
    void clear() { m_entries.clear(); }
    void reserve(size_type count) { m_entries.reserve(count); }
    void shrink_to_fit() { m_entries.shrink_to_fit(); }

    friend bool operator==(const SortedVectorMap &, const SortedVectorMap &) = default;

private:
    static bool keyBefore(const value_type &entry, const Key &key) { return entry.first < key; }

    std::vector<value_type> m_entries;
};

} // namespace quorvel
