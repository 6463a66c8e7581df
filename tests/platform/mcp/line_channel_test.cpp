#include "platform/mcp/line_channel.h"
#include "platform/mcp/memory_pipe.h"
#include "tests/support/test_support.h"

#include <QCoreApplication>
#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>

namespace quorvel::mcp {
namespace {

using nlohmann::ordered_json;

struct Received
{
    std::vector<std::string> messages;
    QStringList badLines;
    int closes = 0;
};

void listen(LineChannel &channel, Received &received)
{
    QObject::connect(&channel, &LineChannel::messageReceived,
                     [&](const ordered_json &message) { received.messages.push_back(message.dump()); });
    QObject::connect(&channel, &LineChannel::badLine, [&](const QString &reason) { received.badLines.append(reason); });
    QObject::connect(&channel, &LineChannel::closed, [&] { ++received.closes; });
}

// However the bytes are cut into chunks, the same messages come out in order, the bytes
// read before the channel took the device come first, and the end comes after the last line.
TEST(LineChannel, ChunksAreCutIntoLinesWhateverTheirBoundaries)
{
    const QByteArray stream = "{\"a\":1}\r\n{\"b\":\"\xc3\xa9\"}\n\n  \n[1,2]\n{\"c\":3}";
    const std::vector<std::string> expected = {"{\"a\":1}", "{\"b\":\"\xc3\xa9\"}", "[1,2]", "{\"c\":3}"};
    for (qsizetype cut : {qsizetype(1), qsizetype(3), qsizetype(7), stream.size()}) {
        SCOPED_TRACE(cut);
        MemoryPipe pipe;
        LineChannel channel(pipe.first.get(), QByteArray("{\"early\":0}\n{\"ea"));
        Received received;
        listen(channel, received);
        channel.start();
        pipe.second->write("rly2\":0}\n");
        for (qsizetype at = 0; at < stream.size(); at += cut)
            pipe.second->write(stream.mid(at, cut));
        pipe.second->close();
        ASSERT_TRUE(test::spinUntil([&] { return received.closes > 0; }));
        std::vector<std::string> all = {"{\"early\":0}", "{\"early2\":0}"};
        all.insert(all.end(), expected.begin(), expected.end());
        // The last line has no line feed: a message is only a whole line.
        all.pop_back();
        EXPECT_EQ(received.messages, all);
        EXPECT_TRUE(received.badLines.isEmpty());
        EXPECT_EQ(received.closes, 1);
    }
}

TEST(LineChannel, SendWritesCompactJsonWithOneLineFeedAndNothingOnceClosed)
{
    MemoryPipe pipe;
    LineChannel channel(pipe.first.get());
    channel.start();
    channel.send(ordered_json{{"x", {1, 2}}, {"y", "é\n"}});
    ASSERT_TRUE(test::spinUntil([&] { return pipe.second->bytesAvailable() > 0; }));
    EXPECT_EQ(pipe.second->readAll(), QByteArray("{\"x\":[1,2],\"y\":\"\xc3\xa9\\n\"}\n"));
    channel.close();
    EXPECT_TRUE(channel.isClosed());
    channel.send(ordered_json{{"late", true}});
    QCoreApplication::processEvents();
    EXPECT_EQ(pipe.second->bytesAvailable(), 0);
}

// On a socket each line leaves as it is sent, not on the loop's next turn, and a small
// line right after another is not held back for the first one's acknowledgement.
TEST(LineChannel, OnASocketEachLineLeavesAtOnce)
{
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    QTcpSocket peer;
    peer.connectToHost(QHostAddress::LocalHost, server.serverPort());
    ASSERT_TRUE(peer.waitForConnected(10000));
    ASSERT_TRUE(server.waitForNewConnection(10000));
    QTcpSocket *socket = server.nextPendingConnection();
    LineChannel channel(socket);
    EXPECT_EQ(socket->socketOption(QAbstractSocket::LowDelayOption).toInt(), 1);

    QByteArray received;
    for (int n = 0; n < 2; ++n) {
        channel.send(ordered_json::object({{"n", n}}));
        // The peer's wait turns no event loop: only bytes already written can come.
        while (received.count('\n') < n + 1) {
            ASSERT_TRUE(peer.waitForReadyRead(10000)) << n;
            received += peer.readAll();
        }
    }
    EXPECT_EQ(received, QByteArray("{\"n\":0}\n{\"n\":1}\n"));
}

// Answers to a peer that has gone: the write that fails closes the channel, once, and
// what is sent after that is dropped.
TEST(LineChannel, AnswersToAPeerThatIsGoneCloseTheChannelOnce)
{
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    QTcpSocket peer;
    peer.connectToHost(QHostAddress::LocalHost, server.serverPort());
    ASSERT_TRUE(peer.waitForConnected(10000));
    ASSERT_TRUE(server.waitForNewConnection(10000));
    QTcpSocket *socket = server.nextPendingConnection();
    LineChannel channel(socket);
    Received received;
    listen(channel, received);
    channel.start();

    peer.abort();
    const ordered_json answer =
        ordered_json::object({{"jsonrpc", "2.0"}, {"id", 1}, {"result", ordered_json::object()}});
    EXPECT_TRUE(test::spinUntil([&] {
        channel.send(answer);
        return received.closes > 0;
    }));
    channel.send(answer);
    QCoreApplication::processEvents();
    EXPECT_EQ(received.closes, 1);
    EXPECT_TRUE(channel.isClosed());
}

} // namespace
} // namespace quorvel::mcp
