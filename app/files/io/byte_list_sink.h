#pragma once

#include "app/files/io/byte_types.h"

namespace quorvel::archive {

// A consumer of byte lists, given in order; each list handed over belongs to the sink.
class ByteListSink
{
public:
    virtual ~ByteListSink() = default;
    virtual void add(ByteList bytes) = 0;
    virtual void close() = 0;
};

// A sink that keeps every list it is given, for callers that want the bytes back
// in one piece.
class ByteListCollector final : public ByteListSink
{
public:
    void add(ByteList bytes) override;
    void close() override { m_closed = true; }

    const std::vector<ByteList> &lists() const { return m_lists; }
    ByteList joined() const;
    std::int64_t totalSize() const { return m_total; }
    bool isClosed() const { return m_closed; }

private:
    std::vector<ByteList> m_lists;
    std::int64_t m_total = 0;
    bool m_closed = false;
};

} // namespace quorvel::archive
