#pragma once

#include <QChar>
#include <QtGlobal>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <vector>

namespace quorvel {

// Values found by the buffer and length of a text, with no hashing of the text itself: a
// flat table probed from the buffer's address, each slot holding the length beside it, so a
// look reads one slot where a node map reads a bucket, a node and the text. The owner keeps
// each buffer alive while its slot stays, so an address is never another text's.
template <typename Value>
class TextBufferIndex
{
public:
    Value *find(const QChar *buffer, qsizetype size) const
    {
        if (m_slots.empty())
            return nullptr;
        for (size_t at = slotOf(buffer);; at = (at + 1) & mask()) {
            const Slot &slot = m_slots[at];
            if (!slot.buffer)
                return nullptr;
            if (slot.buffer == buffer)
                return slot.size == size ? slot.value : nullptr;
        }
    }

    // Puts the value in the buffer's slot, in place of one it held before.
    void insert(const QChar *buffer, qsizetype size, Value *value)
    {
        if (2 * (m_used + 1) > m_slots.size())
            grow();
        put(Slot{buffer, size, value});
    }

    // Keeps the slots whose value passes `keep`, drops the others.
    template <typename Keep>
    void keepIf(Keep keep)
    {
        std::vector<Slot> old;
        old.swap(m_slots);
        m_used = 0;
        m_slots.assign(old.size(), Slot{});
        for (const Slot &slot : old)
            if (slot.buffer && keep(*slot.value))
                put(slot);
    }

    void clear()
    {
        m_slots.clear();
        m_used = 0;
    }
    size_t size() const { return m_used; }

private:
    struct Slot
    {
        const QChar *buffer = nullptr;
        qsizetype size = 0;
        Value *value = nullptr;
    };

    size_t mask() const { return m_slots.size() - 1; }
    // Fibonacci hashing of the address: its low bits are alike (alignment), its high ones
    // spread the slots.
    size_t slotOf(const QChar *buffer) const
    {
        const std::uint64_t mixed = std::uint64_t(reinterpret_cast<quintptr>(buffer)) * 0x9E3779B97F4A7C15ull;
        return size_t(mixed >> (64 - std::countr_zero(m_slots.size())));
    }
    void put(const Slot &slot)
    {
        for (size_t at = slotOf(slot.buffer);; at = (at + 1) & mask()) {
            Slot &there = m_slots[at];
            if (!there.buffer) {
                there = slot;
                ++m_used;
                return;
            }
            if (there.buffer == slot.buffer) {
                there = slot;
                return;
            }
        }
    }
    void grow()
    {
        std::vector<Slot> old;
        old.swap(m_slots);
        m_used = 0;
        m_slots.assign(std::max<size_t>(64, 2 * old.size()), Slot{});
        for (const Slot &slot : old)
            if (slot.buffer)
                put(slot);
    }

    std::vector<Slot> m_slots; // a power of two in size, at most half full
    size_t m_used = 0;
};

} // namespace quorvel
