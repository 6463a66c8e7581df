/*
 * Gives the server tests a running ActionServer and the means to reach it. startAccepting makes
 * and starts the server and waits until it takes connections; the port, the secret and the paths
 * are useful after that. A test that wants manual time calls useManualClock before starting.
 * TearDown stops the server and puts the clock back.
 */
#pragma once
// A real action server in a fresh support folder, its channel file read back, and the
// debug lines written meanwhile.
#include "app/ai/server/action_server.h"
#include "app/ai/server/channel_file.h"
#include "app/sources/calls/wait_clock.h"
#include "tests/support/await_task.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>
#include <QThread>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <atomic>
#include <memory>

namespace quorvel::test {

// Every debug line while it lives.
class CapturedLog
{
public:
    // Qt takes a plain function as its handler, so the lambda cannot capture and the lines live in
    // a static list. A new instance empties that list, also for one still alive.
    CapturedLog()
    {
        lines().clear();
        m_previous = qInstallMessageHandler(
            [](QtMsgType, const QMessageLogContext &, const QString &text) { lines().append(text); });
    }
    ~CapturedLog() { qInstallMessageHandler(m_previous); }
    static QStringList &lines()
    {
        static QStringList captured;
        return captured;
    }
    QStringList linesStartingWith(const QString &start) const
    {
        // The start is put into a regular expression as it is, so special characters in it need
        // escaping.
        return lines().filter(QRegularExpression("^" + start));
    }

private:
    QtMessageHandler m_previous = nullptr;
};

// A description that waits until the test lets it go.
struct DescriptionGate
{
    std::shared_ptr<std::atomic<bool>> open = std::make_shared<std::atomic<bool>>(false);
    // The returned function blocks its thread, looking every 2 ms, so the gate must be opened from
    // another one. It holds the flag itself and may outlive the gate.
    std::function<QByteArray()> describe(QByteArray text = R"({"format":1,"sessions":[]})") const
    {
        return [held = open, text] {
            while (!held->load())
                QThread::msleep(2);
            return text;
        };
    }
};

class ServerFixture : public ::testing::Test
{
protected:
    // The server is stopped and destroyed while the test's clock is still set, and only then does
    // the earlier clock return.
    void TearDown() override
    {
        if (server)
            awaitTask(server->stop());
        server.reset();
        if (previousClock)
            setWaitClock(previousClock);
    }

    void useManualClock() { previousClock = setWaitClock(clock); }

    void startServer(ActionServerOptions options = productActionServerOptions())
    {
        server = std::make_unique<ActionServer>(std::move(options));
        awaitTask(server->start());
    }
    void startAccepting(ActionServerOptions options = productActionServerOptions())
    {
        startServer(std::move(options));
        ASSERT_TRUE(server->isCurrent()) << server->actionServerFailure().value_or("").toStdString();
        // Starting does not mean accepting yet, hence the wait.
        ASSERT_TRUE(spinUntil([this] { return server->isAccepting(); }, std::chrono::seconds(30)));
    }

    QString channelPath() const { return home.filePath(QString::fromLatin1(channelFileName)); }
    QString describedPath() const { return home.filePath(QString::fromLatin1(descriptionFileName)); }
    nlohmann::ordered_json channel() const
    {
        // A file that cannot be opened gives null, and secret() then throws on the missing string.
        QFile file(channelPath());
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return nlohmann::ordered_json::parse(file.readAll().toStdString());
    }
    QByteArray secret() const { return QByteArray::fromStdString(channel()["secret"].get<std::string>()); }
    QByteArray secretLine() const { return secret() + '\n'; }

    ScopedHome home;
    std::shared_ptr<ManualWaitClock> clock = std::make_shared<ManualWaitClock>(1'000'000);
    std::shared_ptr<WaitClock> previousClock;
    std::unique_ptr<ActionServer> server;
};

inline nlohmann::ordered_json mcpSessionLine(const char *appVersion = "9.8.7")
{
    return {{"type", "session"}, {"version", 2}, {"kind", "mcp"}, {"appVersion", appVersion}};
}

} // namespace quorvel::test
