#pragma once

#include <algorithm>
#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

namespace quorvel {

// Runs of values carved from a few large blocks: what is handed out stays where it is
// while later runs go in, and the whole is freed block by block, not value by value.
// Values are made when their block is and live until the arena goes.
// BlockSize: the largest block, reached after a few doublings.
template <typename Value, size_t BlockSize>
class SlabArena
{
public:
    SlabArena() = default;
    // The blocks move whole; the one moved from is left empty.
    SlabArena(SlabArena &&other) noexcept
        : m_blocks(std::exchange(other.m_blocks, {}))
        , m_next(std::exchange(other.m_next, nullptr))
        , m_left(std::exchange(other.m_left, 0))
        , m_nextSize(std::exchange(other.m_nextSize, firstSize))
        , m_lastSize(std::exchange(other.m_lastSize, 0))
    {}
    SlabArena &operator=(SlabArena &&other) noexcept
    {
        m_blocks = std::exchange(other.m_blocks, {});
        m_next = std::exchange(other.m_next, nullptr);
        m_left = std::exchange(other.m_left, 0);
        m_nextSize = std::exchange(other.m_nextSize, firstSize);
        m_lastSize = std::exchange(other.m_lastSize, 0);
        return *this;
    }
    SlabArena(const SlabArena &) = delete;
    SlabArena &operator=(const SlabArena &) = delete;

    // `count` values side by side; a run longer than a block gets a block of its own. The
    // blocks double from a small first one, so a cache of a few texts stays small.
    Value *take(size_t count)
    {
        if (count > m_left) {
            m_nextSize = std::min(BlockSize, m_nextSize * 2);
            const size_t size = std::max(count, m_nextSize);
            m_blocks.push_back(std::make_unique<Value[]>(size));
            m_next = m_blocks.back().get();
            m_left = size;
            m_lastSize = size;
        }
        Value *run = m_next;
        m_next += count;
        m_left -= count;
        return run;
    }

    // Hands the last block out again from its start and frees the others: for values that
    // live until the next of their kind, so that one block serves them all. What was handed
    // out before is no longer valid.
    void rewind()
    {
        if (m_blocks.empty())
            return;
        if (m_blocks.size() > 1) {
            std::unique_ptr<Value[]> last = std::move(m_blocks.back());
            m_blocks.clear();
            m_blocks.push_back(std::move(last));
        }
        m_next = m_blocks.back().get();
        m_left = m_lastSize;
    }

    size_t blockCount() const { return m_blocks.size(); }

private:
    std::vector<std::unique_ptr<Value[]>> m_blocks;
    Value *m_next = nullptr;
    size_t m_left = 0;
    static constexpr size_t firstSize = BlockSize / 256 > 0 ? BlockSize / 256 : 1;
    size_t m_nextSize = firstSize;
    size_t m_lastSize = 0;
};

} // namespace quorvel
