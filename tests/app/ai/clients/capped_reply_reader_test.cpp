// The reply reader against a peer on a thread of its own that floods a posted request's
// answer as fast as loopback takes it, while the app's thread is busy elsewhere.

#include "app/ai/clients/capped_reply_reader.h"
#include "tests/support/peak_memory.h"
#include "tests/support/test_support.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>

#include <atomic>
#include <future>
#include <thread>

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::test;

namespace {

// Answers one request with an endless chunked body, written with the blocking calls of
// its own thread, so it goes on writing while the app's thread does not run. It reports
// how much the network took and whether the reading side stopped taking more.
class FloodPeer
{
public:
    FloodPeer()
    {
        std::promise<quint16> listening;
        auto port = listening.get_future();
        m_thread = std::thread([this, &listening] { serve(listening); });
        m_port = port.get();
    }
    ~FloodPeer()
    {
        m_stop = true;
        m_thread.join();
    }
    QUrl address() const { return QUrl(QStringLiteral("http://127.0.0.1:%1/chat").arg(m_port)); }
    qint64 written() const { return m_written; }
    bool stalled() const { return m_stalled; }

private:
    void serve(std::promise<quint16> &listening)
    {
        QTcpServer server;
        server.listen(QHostAddress::LocalHost);
        listening.set_value(server.serverPort());
        while (!m_stop && !server.waitForNewConnection(100)) {
        }
        std::unique_ptr<QTcpSocket> socket(server.nextPendingConnection());
        if (!socket)
            return;
        while (!m_stop && !socket->readAll().contains("\r\n\r\n"))
            socket->waitForReadyRead(100);
        socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nTransfer-Encoding: chunked\r\n\r\n");
        const QByteArray piece = QByteArray::number(64 * 1024, 16) + "\r\n" + QByteArray(64 * 1024, 'x') + "\r\n";
        while (!m_stop && socket->state() == QAbstractSocket::ConnectedState) {
            socket->write(piece);
            // Nothing taken for a while: the reading side holds back, as it should.
            while (socket->bytesToWrite() > 0 && !m_stop)
                if (!socket->waitForBytesWritten(300))
                    m_stalled = true;
            m_written += piece.size();
        }
    }

    std::thread m_thread;
    quint16 m_port = 0;
    std::atomic<bool> m_stop = false;
    std::atomic<qint64> m_written = 0;
    std::atomic<bool> m_stalled = false;
};

} // namespace

// The app's thread is held up the moment the answer's headers come in, before the reader
// sees them: the network side must already keep to the reader's buffer by then, or it
// reads the flood into memory for as long as the app's thread is away.
TEST(CappedReplyReader, AFloodWhileTheAppIsBusyStaysWithinTheCap)
{
    FloodPeer peer;
    QNetworkAccessManager network;
    QNetworkRequest request(peer.address());
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    const PeakMemoryProbe memory;
    ASSERT_TRUE(memory.isReady());
    QNetworkReply *reply = network.post(request, QByteArray("{\"q\":1}"));
    constexpr qint64 enoughToTell = qint64(160) << 20;
    // Connected before the reader, so it runs first: busy until the peer is held back or
    // has sent far more than the cap.
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [&] {
        while (!peer.stalled() && peer.written() < enoughToTell)
            std::this_thread::yield();
    });
    CappedReplyReader reader(reply);
    ASSERT_TRUE(spinUntil([&] { return reply->isFinished(); }));
    reader.finish();
    EXPECT_TRUE(reader.overflowed());
    EXPECT_TRUE(reader.bytes().isEmpty());
    EXPECT_LT(peer.written(), qint64(64) << 20) << "the network read on while the app was busy";
    EXPECT_LT(memory.growthKiB(), 64 * 1024);
    delete reply;
}
