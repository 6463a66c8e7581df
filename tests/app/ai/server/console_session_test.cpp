#include "server_fixture.h"
#include "server_peer.h"

#include "app/ai/server/terminal_bridge.h"

using namespace quorvel;
using namespace quorvel::test;
using nlohmann::ordered_json;

namespace {

ordered_json consoleSessionLine(ordered_json argv = ordered_json::array({"apps"}))
{
    return {{"type", "session"},       {"version", 2},
            {"kind", "console"},       {"appVersion", "1.0"},
            {"argv", std::move(argv)}, {"terminal", {{"input", true}, {"output", true}, {"errors", true}}}};
}

// A command that asks until the input ends, echoing each answer, and exits with the
// number of interrupts it saw.
class EchoingRunner : public ConsoleCommandRunner
{
public:
    QCoro::Task<void> run(ConsoleSession console) override
    {
        argv = console.message.argv;
        terminal = console.message.terminal;
        session = console.session;
        while (true) {
            auto asking = console.input->askLine();
            const std::optional<QString> answer = co_await asking;
            sendTerminalOutput(*console.writer, false, answer ? QStringLiteral("got ") + *answer : QString());
            if (!answer)
                break;
        }
        sessionClosedAtEnd = console.session->isClosed();
        finishConsoleSession(console, console.input->interruptCount());
    }

    QStringList argv;
    TerminalFlags terminal;
    std::shared_ptr<ActionSession> session;
    bool sessionClosedAtEnd = false;
};

class ConsoleSessionTest : public ServerFixture
{
protected:
    std::unique_ptr<ServerPeer> openConsole(ordered_json session = consoleSessionLine())
    {
        auto peer = std::make_unique<ServerPeer>(server->port());
        peer->send(secretLine());
        peer->sendJson(session);
        EXPECT_EQ(peer->nextLine(), R"({"type":"hello","version":2,"by":"Quorvel"})");
        return peer;
    }
};

} // namespace

// This build runs no console command: one "err" line, exit code 1, the end.
TEST_F(ConsoleSessionTest, ConsoleCommandsAreNotInThisBuild)
{
    startAccepting();
    auto peer = openConsole();
    EXPECT_EQ(peer->nextLine(),
              R"({"type":"output","stream":"err","text":"Console commands are not in this build of Quorvel.\n"})");
    EXPECT_EQ(peer->nextLine(), R"({"type":"exit","code":1})");
    EXPECT_TRUE(peer->waitClosed());
    EXPECT_EQ(peer->received(), QByteArray());
    EXPECT_TRUE(spinUntil([this] { return server->openConnectionCount() == 0; }));
}

// Questions and answers, with lines split at CR, LF and CR LF, unreadable lines skipped,
// interrupts counted, and a line without text answering none.
TEST_F(ConsoleSessionTest, TheInputSideAnswersQuestionsAndCountsInterrupts)
{
    auto runner = std::make_shared<EchoingRunner>();
    ActionServerOptions options = productActionServerOptions();
    options.console = runner;
    startAccepting(options);
    auto peer = openConsole(consoleSessionLine(ordered_json::array({1, "--json"})));
    EXPECT_EQ(peer->nextLine(), R"({"type":"ask"})");
    // An answer before a question is dropped; here the question is pending.
    peer->send(R"({"type":"interrupt"})"
               "\r"
               R"({"type":"line","text":5})"
               "\r\n"
               R"({"type":"line","text":"yes"})"
               "\n");
    EXPECT_EQ(peer->nextLine(), R"({"type":"output","stream":"out","text":"got yes"})");
    EXPECT_EQ(peer->nextLine(), R"({"type":"ask"})");
    peer->send("not json\n"
               R"({"type":"interrupt"})"
               "\n"
               R"({"type":"line"})"
               "\n");
    EXPECT_EQ(peer->nextLine(), R"({"type":"exit","code":2})");
    EXPECT_TRUE(peer->waitClosed());
    EXPECT_EQ(runner->argv, QStringList({"1", "--json"}));
    EXPECT_EQ(runner->terminal, (TerminalFlags{true, true, true}));
    EXPECT_FALSE(runner->sessionClosedAtEnd);
    EXPECT_TRUE(runner->session->isClosed());
}

// Closing the tool's sending side during a question answers it with none and closes
// the session, so that its calls see a cancel.
TEST_F(ConsoleSessionTest, TheEndOfTheInputAnswersNoneAndEndsTheSession)
{
    auto runner = std::make_shared<EchoingRunner>();
    ActionServerOptions options = productActionServerOptions();
    options.console = runner;
    startAccepting(options);
    auto peer = openConsole();
    EXPECT_EQ(peer->nextLine(), R"({"type":"ask"})");
    peer->socket().disconnectFromHost();
    ASSERT_TRUE(spinUntil([runner] { return runner->session && runner->session->isClosed(); }));
    EXPECT_TRUE(runner->sessionClosedAtEnd);
    EXPECT_TRUE(spinUntil([this] { return server->openConnectionCount() == 0; }));
}

// A session of the console without "terminal" has all three flags false.
TEST_F(ConsoleSessionTest, NoTerminalMemberMeansNoTerminal)
{
    auto runner = std::make_shared<EchoingRunner>();
    ActionServerOptions options = productActionServerOptions();
    options.console = runner;
    startAccepting(options);
    ordered_json session = consoleSessionLine();
    session.erase("terminal");
    auto peer = openConsole(session);
    EXPECT_EQ(peer->nextLine(), R"({"type":"ask"})");
    EXPECT_EQ(runner->terminal, TerminalFlags{});
}
