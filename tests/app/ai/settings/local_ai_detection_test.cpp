// Finding the AI on this computer: agent programs in a folder of fakes on PATH and
// model servers played on their usual ports of localhost.

#include "tests/app/ai/clients/ai_test_driver.h"

#include "app/ai/settings/local_ai_detection.h"
#include "tests/support/test_support.h"

#include <QDir>
#include <QFile>
#include <QNetworkAccessManager>
#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::test;

namespace {

// A model server on a fixed port of 127.0.0.1: answers every request with its status,
// or holds it without a word.
class PortServer
{
public:
    // Listening fails when another program holds the port. The constructor only notes this, and
    // each test has to ask isListening() before it relies on the server.
    PortServer(quint16 port, int status, bool hold = false) : m_status(status), m_hold(hold)
    {
        m_listening = m_server.listen(QHostAddress::LocalHost, port);
        QObject::connect(&m_server, &QTcpServer::newConnection, [this] {
            // One signal may stand for several waiting connections, so all of them are taken.
            while (QTcpSocket *socket = m_server.nextPendingConnection())
                serve(socket);
        });
    }
    bool isListening() const { return m_listening; }
    QString error() const { return m_server.errorString(); }
    const QList<QByteArray> &paths() const { return m_paths; }

private:
    // Answers once the blank line that ends the request head has arrived. The head may come in
    // pieces, so they are collected per socket until then.
    void serve(QTcpSocket *socket)
    {
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
            m_pending[socket] += socket->readAll();
            const QByteArray &head = m_pending[socket];
            if (!head.contains("\r\n\r\n"))
                return;
            // The second word of the request line: "GET /api/version HTTP/1.1" gives
            // "/api/version". It is noted before the hold, so a test can see that a silent server
            // was asked.
            m_paths << head.split(' ').value(1);
            if (m_hold)
                return;
            // No body and a closed connection: the status is all that a probe gets to judge by.
            socket->write("HTTP/1.1 " + QByteArray::number(m_status) +
                          " Answer\r\nContent-Length: 0\r\n"
                          "Connection: close\r\n\r\n");
            socket->disconnectFromHost();
        });
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }

    QTcpServer m_server;
    int m_status;
    bool m_hold;
    bool m_listening = false;
    QList<QByteArray> m_paths;
    QHash<QTcpSocket *, QByteArray> m_pending;
};

class LocalAiDetectionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(programs.isValid() && home.isValid());
        // The third name is there for contrast: a program on PATH that is no known agent must not
        // be reported.
        for (const char *name : {"codex", "opencode", "not-an-agent"}) {
            QFile fake(programs.filePath(QString::fromUtf8(name)));
            ASSERT_TRUE(fake.open(QIODevice::WriteOnly));
            fake.write("#!/bin/sh\nexit 0\n");
            fake.close();
            // Without the right to execute, the files would not count as programs in a search of
            // PATH.
            fake.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        }
        // Kept before the variables are replaced, since the environment belongs to the whole
        // process and later tests need it back.
        savedPath = qgetenv("PATH");
        savedHome = qgetenv("HOME");
        savedData = qgetenv("XDG_DATA_HOME");
        // Only the fakes: the agents' own install places are under an empty home.
        qputenv("PATH", programs.path().toUtf8());
        qputenv("HOME", home.path().toUtf8());
        qputenv("XDG_DATA_HOME", home.filePath(QStringLiteral(".local/share")).toUtf8());
    }
    void TearDown() override
    {
        qputenv("PATH", savedPath);
        qputenv("HOME", savedHome);
        qputenv("XDG_DATA_HOME", savedData);
    }
    // claude as its own installer leaves it: a file per version, off the search folders.
    void installClaudeVersion(const QString &version)
    {
        const QString folder = home.filePath(QStringLiteral(".local/share/claude/versions"));
        ASSERT_TRUE(QDir().mkpath(folder));
        QFile program(QDir(folder).filePath(version));
        ASSERT_TRUE(program.open(QIODevice::WriteOnly));
        program.write("#!/bin/sh\nexit 0\n");
        program.close();
        program.setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    }

    // Runs one detection to its end and returns what it found. With passWaits false the clock is
    // not moved on, so a detection that sits in a wait fails here. In that case the result is an
    // empty list, not a read of a missing value.
    std::vector<EAiService> detect(bool passWaits)
    {
        auto outcome = startAi(detectLocalAiProviders(network));
        EXPECT_TRUE(runUntil(
            *clocks.clock, [&] { return outcome->done; }, passWaits));
        return outcome->value.value_or(std::vector<EAiService>{});
    }

    QTemporaryDir programs;
    QTemporaryDir home;
    QByteArray savedPath;
    QByteArray savedHome;
    QByteArray savedData;
    ManualClockScope clocks;
    QNetworkAccessManager network;
};

TEST_F(LocalAiDetectionTest, FindsTheAgentsAndBothServersInTheOrderOfTheSearches)
{
    // Ollama answering 404 on its version path still runs.
    PortServer ollama(11434, 404);
    PortServer lmStudio(1234, 200);
    // Skipped and not failed: the ports are fixed, so a real model server on the machine running
    // the tests can hold them.
    if (!ollama.isListening() || !lmStudio.isListening())
        GTEST_SKIP() << "a server of this computer holds the port: " << ollama.error().toStdString() << " "
                     << lmStudio.error().toStdString();

    const std::vector<EAiService> found = detect(false);
    // A vector is compared, so the order counts: agents first, then Ollama, then LM Studio.
    EXPECT_EQ(
        found,
        (std::vector<EAiService>{EAiService::codex, EAiService::openCode, EAiService::ollama, EAiService::lmStudio}));
    // The whole list is compared, which also proves that each server was asked just once.
    EXPECT_EQ(ollama.paths(), QList<QByteArray>{"/api/version"});
    EXPECT_EQ(lmStudio.paths(), QList<QByteArray>{"/v1/models"});
}

TEST_F(LocalAiDetectionTest, WithoutAnyServerItEndsAtOnceWithTheAgentsOnly)
{
    // Nothing listens: each probe is refused at once, no wait of the clock is passed.
    QTcpServer check;
    // Listening for a moment is the test for a free port. It is released again before the
    // detection, so that the probe meets a closed one.
    if (!check.listen(QHostAddress::LocalHost, 11434))
        GTEST_SKIP() << "a server of this computer holds port 11434";
    check.close();
    const std::vector<EAiService> found = detect(false);
    EXPECT_EQ(found, (std::vector<EAiService>{EAiService::codex, EAiService::openCode}));
}

TEST_F(LocalAiDetectionTest, AServerThatNeverAnswersIsGivenUpAfterTwoSeconds)
{
    PortServer ollama(11434, 200, /*hold=*/true);
    PortServer lmStudio(1234, 200);
    if (!ollama.isListening() || !lmStudio.isListening())
        GTEST_SKIP() << "a server of this computer holds the port";

    auto outcome = startAi(detectLocalAiProviders(network));
    // The request must have reached the silent server before the clock is read, so that the probe
    // is already waiting when the time is counted.
    ASSERT_TRUE(spinUntil([&] { return ollama.paths().size() == 1; }));
    const qint64 start = clocks.clock->nowMicros();
    // The clock counts microseconds, so this is 1.9 seconds, just short of the limit.
    clocks.clock->set(start + 1'900'000);
    // Gives a detection that ends too early 200 ms of real time to show itself. Running out of
    // that time is the expected outcome, so the return value is not looked at.
    spinUntil([&] { return outcome->done; }, std::chrono::milliseconds(200));
    EXPECT_FALSE(outcome->done) << "given up before its two seconds";
    clocks.clock->set(start + 2'000'000);
    ASSERT_TRUE(spinUntil([&] { return outcome->done; }));
    // Only the silent server is missing. LM Studio's answer is kept although the search beside it
    // ran into its limit.
    EXPECT_EQ(*outcome->value,
              (std::vector<EAiService>{EAiService::codex, EAiService::openCode, EAiService::lmStudio}));
}

} // namespace
