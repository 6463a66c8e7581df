#pragma once

#include <atomic>
#include <cstddef>
#include <utility>

namespace quorvel {

// One value on the heap shared by its copies, held by a single pointer: the count lives
// beside the value, so a box costs a pointer where std::shared_ptr costs two, and its
// block carries no weak count or deleter. For the out-of-line parts of records held a
// million times over. Copies may be made and let go on any thread.
template <typename T>
class SharedBox
{
public:
    SharedBox() = default;
    SharedBox(const SharedBox &other) noexcept : m_block(other.m_block)
    {
        if (m_block)
            m_block->refs.fetch_add(1, std::memory_order_relaxed);
    }
    SharedBox(SharedBox &&other) noexcept : m_block(std::exchange(other.m_block, nullptr)) {}
    ~SharedBox() { release(); }

    SharedBox &operator=(const SharedBox &other) noexcept
    {
        SharedBox(other).swap(*this);
        return *this;
    }
    SharedBox &operator=(SharedBox &&other) noexcept
    {
        SharedBox(std::move(other)).swap(*this);
        return *this;
    }

    // A box of its own holding T made from the arguments.
    template <typename... Args>
    static SharedBox make(Args &&...args)
    {
        SharedBox box;
        box.m_block = new Block(std::forward<Args>(args)...);
        return box;
    }

    T *get() const { return m_block ? &m_block->value : nullptr; }
    T &operator*() const { return m_block->value; }
    T *operator->() const { return &m_block->value; }
    explicit operator bool() const { return m_block != nullptr; }
    // How many boxes hold this value (0 for an empty box).
    long useCount() const { return m_block ? m_block->refs.load(std::memory_order_acquire) : 0; }
    bool sameValue(const SharedBox &other) const { return m_block == other.m_block; }

    void reset() noexcept { SharedBox().swap(*this); }
    void swap(SharedBox &other) noexcept { std::swap(m_block, other.m_block); }

private:
    struct Block
    {
        template <typename... Args>
        explicit Block(Args &&...args) : value(std::forward<Args>(args)...)
        {}
        std::atomic<long> refs{1};
        T value;
    };

    void release() noexcept
    {
        if (m_block && m_block->refs.fetch_sub(1, std::memory_order_acq_rel) == 1)
            delete m_block;
        m_block = nullptr;
    }

    Block *m_block = nullptr;
};

} // namespace quorvel
