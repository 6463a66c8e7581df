/*
 * Checks what terminal output and channel messages look like on the wire by sending them through a
 * real local socket and reading them back as lines. The fixture connects both ends before each
 * test and hands the server's end to the channel that the senders write to. Both ends live in one
 * thread, so the tests spin until the data arrives instead of blocking on it. Each test finishes
 * its sending with a marker message, which tells the reader where to stop.
 */
#include "app/core/console/channel_output.h"
#include "app/core/util/operation_error.h"
#include "tests/support/test_support.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QUuid>

#include <gtest/gtest.h>

#include <memory>

using namespace quorvel;
using quorvel::test::spinUntil;

namespace {

// A real local socket pair: the app's end writes, the tool's end reads lines.
class ChannelOutputTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A random name keeps test processes running at the same time from listening on the same
        // socket.
        const QString name = QStringLiteral("quorvel-test-") + QUuid::createUuid().toString(QUuid::Id128);
        ASSERT_TRUE(server.listen(name));
        reader.connectToServer(name);
        // The connection may be pending already; otherwise each turn waits for it for up to 10 ms.
        ASSERT_TRUE(spinUntil([&] { return server.hasPendingConnections() || server.waitForNewConnection(10); }));
        appSide = server.nextPendingConnection();
        ASSERT_NE(appSide, nullptr);
        ASSERT_TRUE(spinUntil([&] { return reader.state() == QLocalSocket::ConnectedState; }));
        channel.socket = appSide;
    }

    // Every line up to and including the one that holds `last`.
    std::vector<std::string> linesUntil(const std::string &last)
    {
        // `last` has to belong to the final message sent: all waiting lines are taken before the
        // newest is checked, so a line behind the marker would hide it. If the marker never comes,
        // the lines read so far are returned and the caller's count check fails.
        std::vector<std::string> lines;
        spinUntil([&] {
            while (reader.canReadLine())
                lines.push_back(reader.readLine().toStdString());
            return !lines.empty() && lines.back().find(last) != std::string::npos;
        });
        return lines;
    }

    QLocalServer server;
    QLocalSocket reader;
    // Owned by the server, which deletes it as its child.
    QLocalSocket *appSide = nullptr;
    ChannelEnd channel;
};

} // namespace

TEST_F(ChannelOutputTest, EachMessageIsOneJsonLine)
{
    const TerminalOutput out{&channel, false};
    const TerminalOutput err{&channel, true};
    sendTerminalOutput(out, QStringLiteral("first\nsecond"));
    sendTerminalOutput(out, QString()); // empty: nothing
    sendTerminalOutput(out, QStringLiteral(" "));
    sendTerminalOutput(err, QStringLiteral("Привет \"quoted\""));
    sendTerminalOutput(out, QVariant(42));
    sendTerminalOutput(out, QVariant()); // no text form: nothing
    const OperationError failure(EActionFailure::notFound, QStringLiteral("No such app"));
    writeChannelMessage(channel, errorMessage(failure));

    const std::vector<std::string> lines = linesUntil("\"error\"");
    // Six outputs less the two that write nothing, plus the error message.
    ASSERT_EQ(lines.size(), 5u);
    // The line break inside the text travels escaped, so the message still takes one line.
    EXPECT_EQ(lines[0], "{\"type\":\"output\",\"stream\":\"out\",\"text\":\"first\\nsecond\"}\n");
    EXPECT_EQ(lines[1], "{\"type\":\"output\",\"stream\":\"out\",\"text\":\" \"}\n");
    // Compared as parsed JSON, so the check holds whether or not the Cyrillic letters are escaped.
    EXPECT_EQ(nlohmann::ordered_json::parse(lines[2]),
              (nlohmann::ordered_json{{"type", "output"}, {"stream", "err"}, {"text", "Привет \"quoted\""}}));
    EXPECT_EQ(lines[3], "{\"type\":\"output\",\"stream\":\"out\",\"text\":\"42\"}\n");
    const auto error = nlohmann::ordered_json::parse(lines[4]);
    EXPECT_EQ(error["type"], "error");
    EXPECT_EQ(operationErrorFromJson(error["error"]), failure);
}

TEST_F(ChannelOutputTest, NothingIsWrittenOnceTheChannelIsClosed)
{
    const TerminalOutput out{&channel, false};
    sendTerminalOutput(out, QStringLiteral("before"));
    channel.closed = true;
    sendTerminalOutput(out, QStringLiteral("after close"));
    // Code 1 here and 0 below: the last line read shows which of the two got through, and that
    // this one was dropped, not kept for later.
    writeChannelMessage(channel, {{"type", "exit"}, {"code", 1}});
    // Opened again only to mark where the test's reading ends.
    channel.closed = false;
    writeChannelMessage(channel, {{"type", "exit"}, {"code", 0}});
    const std::vector<std::string> lines = linesUntil("\"exit\"");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find("before"), std::string::npos);
    EXPECT_EQ(lines[1], "{\"type\":\"exit\",\"code\":0}\n");

    // A socket that is gone or no longer open is the same as a closed end.
    appSide->close();
    // The closed flag is still false here, so only the socket's own state can stop the write.
    EXPECT_NO_THROW(sendTerminalOutput(out, QStringLiteral("socket closed")));
    ChannelEnd noSocket;
    EXPECT_NO_THROW(writeChannelMessage(noSocket, {{"type", "exit"}}));
    EXPECT_NO_THROW(sendTerminalOutput(TerminalOutput{}, QStringLiteral("no channel")));
}
