#pragma once

// The memory of a script's tree: nodes are placed one after another in large blocks and
// freed all together with the script, instead of one heap block per node.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <vector>

namespace quorvel::dava {

class NodeArena
{
public:
    NodeArena() = default;
    NodeArena(const NodeArena &) = delete;
    NodeArena &operator=(const NodeArena &) = delete;
    ~NodeArena()
    {
        for (std::byte *block : m_blocks)
            ::operator delete(block);
    }

    void *allocate(size_t bytes, size_t align)
    {
        size_t skip = (align - reinterpret_cast<uintptr_t>(m_next) % align) % align;
        if (m_next == nullptr || size_t(m_end - m_next) < skip + bytes) {
            newBlock(bytes + align);
            skip = (align - reinterpret_cast<uintptr_t>(m_next) % align) % align;
        }
        void *at = m_next + skip;
        m_next += skip + bytes;
        return at;
    }

private:
    static constexpr size_t kBlockBytes = 64 * 1024;

    void newBlock(size_t atLeast)
    {
        size_t bytes = atLeast > kBlockBytes ? atLeast : kBlockBytes;
        m_blocks.reserve(m_blocks.size() + 1);
        auto *block = static_cast<std::byte *>(::operator new(bytes));
        m_blocks.push_back(block);
        m_next = block;
        m_end = block + bytes;
    }

    std::vector<std::byte *> m_blocks;
    std::byte *m_next = nullptr;
    std::byte *m_end = nullptr;
};

// Ends a node's life without freeing its memory: that goes with the arena.
struct NodeDelete
{
    template <class T>
    void operator()(T *node) const
    {
        node->~T();
    }
};

template <class T>
using NodeP = std::unique_ptr<T, NodeDelete>;

} // namespace quorvel::dava
