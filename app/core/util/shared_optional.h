#pragma once

#include "app/core/util/shared_box.h"

#include <optional>
#include <utility>

namespace quorvel {

// A std::optional kept out of line: an absent value costs one pointer instead of the
// value's whole size (the count sits beside the value), and copies share one value until
// one of them is changed. For a record held a million times over where the value is
// mostly absent. Reads as a const std::optional; changes copy the value first when it is
// shared.
template <typename T>
class SharedOptional
{
public:
    using value_type = T;

    SharedOptional() = default;
    SharedOptional(std::nullopt_t) {}
    SharedOptional(T value) : m_value(SharedBox<T>::make(std::move(value))) {}
    SharedOptional(const std::optional<T> &value) { assign(value); }

    SharedOptional &operator=(std::nullopt_t)
    {
        m_value.reset();
        return *this;
    }
    SharedOptional &operator=(T value)
    {
        m_value = SharedBox<T>::make(std::move(value));
        return *this;
    }
    SharedOptional &operator=(const std::optional<T> &value)
    {
        assign(value);
        return *this;
    }

    bool has_value() const { return bool(m_value); }
    explicit operator bool() const { return has_value(); }
    const T &operator*() const { return *m_value; }
    const T *operator->() const { return m_value.get(); }
    const T &value() const
    {
        if (!m_value)
            throw std::bad_optional_access();
        return *m_value;
    }
    T value_or(T fallback) const { return m_value ? *m_value : std::move(fallback); }
    std::optional<T> toOptional() const { return m_value ? std::optional<T>(*m_value) : std::nullopt; }

    // The value to change, this copy's own from here on.
    T &operator*() { return edit(); }
    T *operator->() { return &edit(); }
    template <typename... Args>
    T &emplace(Args &&...args)
    {
        m_value = SharedBox<T>::make(std::forward<Args>(args)...);
        return *m_value;
    }
    void reset() { m_value.reset(); }

    friend bool operator==(const SharedOptional &a, const SharedOptional &b)
    {
        return a.m_value.sameValue(b.m_value) || (a.m_value && b.m_value && *a.m_value == *b.m_value);
    }
    friend bool operator==(const SharedOptional &a, std::nullopt_t) { return !a.m_value; }
    friend bool operator==(const SharedOptional &a, const T &b) { return a.m_value && *a.m_value == b; }

private:
    void assign(const std::optional<T> &value)
    {
        if (value)
            m_value = SharedBox<T>::make(*value);
        else
            m_value.reset();
    }
    T &edit()
    {
        if (m_value.useCount() > 1)
            m_value = SharedBox<T>::make(*m_value);
        return *m_value;
    }

    SharedBox<T> m_value;
};

} // namespace quorvel
