#pragma once
// Two connected byte devices in memory: what one end writes, the other reads, on the next
// turn of the loop as a socket would give it. Closing an end finishes the other's reading.
// For servers that answer a caller in the same process, and for tests.
#include <QByteArray>
#include <QIODevice>
#include <QPointer>

#include <memory>

namespace quorvel::mcp {

class MemoryPipeEnd : public QIODevice
{
    Q_OBJECT

public:
    explicit MemoryPipeEnd(QObject *parent = nullptr);
    ~MemoryPipeEnd() override;

    // Joins two ends and opens both for reading and writing.
    static void join(MemoryPipeEnd &first, MemoryPipeEnd &second);

    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override;
    void close() override;
    // The other end closed: nothing more will arrive.
    bool peerClosed() const { return m_peerClosed; }

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *data, qint64 size) override;

private:
    void receive(const QByteArray &bytes);
    void peerHasClosed();

    QPointer<MemoryPipeEnd> m_peer;
    QByteArray m_incoming;
    bool m_peerClosed = false;
    bool m_readyReadQueued = false;
};

// A pair of joined ends, owned together.
struct MemoryPipe
{
    MemoryPipe();
    std::unique_ptr<MemoryPipeEnd> first;
    std::unique_ptr<MemoryPipeEnd> second;
};

} // namespace quorvel::mcp
