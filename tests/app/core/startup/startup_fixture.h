#pragma once

#include "app/core/startup/app_startup.h"
#include "platform/desktop/instance_lock.h"
#include "tests/app/core/lifecycle/fake_runner.h"
#include "tests/app/core/lifecycle/port_doubles.h"
#include "tests/support/test_support.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace quorvel::test {

// One start of the app's entry on a real engine, with a fake runner, a lock of this
// test's own (so tests do not share the process-wide one), and an exit that is
// recorded instead of ending the test program.
class StartupTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        resetStartupSlots();
        if (m_lockFd >= 0)
            ::close(m_lockFd);
    }

    StartupOptions testOptions()
    {
        StartupOptions options;
        options.acquireInstanceLock = [this] {
            ++lockAttempts;
            if (m_lockFd >= 0)
                return true;
            // The same kind of lock as the product's, on this test's own descriptor.
            const QByteArray path = QFile::encodeName(home.filePath(QStringLiteral("app.lock")));
            const int fd = ::open(path.constData(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
            if (fd < 0)
                throw std::runtime_error("The test lock file does not open");
            if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
                ::close(fd);
                return false;
            }
            m_lockFd = fd;
            return true;
        };
        options.showRunningInstance = [this]() -> QCoro::Task<void> {
            ++handOffs;
            co_return;
        };
        options.exitProcess = [this](int code) { exitCodes.push_back(code); };
        options.seeds.makeIdleTimer = [timer = idleTimer] { return std::make_unique<ManualIdleTimer>(timer); };
        return options;
    }

    // Runs the entry with `options` and waits until the start-up ended one way or another.
    void start(StartupOptions options)
    {
        s_options = std::move(options);
        engine.runWithEntry([](engine::EngineHost *host) { startApp(host, s_options); });
        spinUntil(
            [] { return startupOutcome() == StartupOutcome::finished || startupOutcome() == StartupOutcome::stopped; });
    }

    QStringList homeEntries() const
    {
        return QDir(home.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }

    ScopedHome home;
    engine::Engine engine{engine::EngineProject{}};
    FakeRunner runner{engine};
    std::shared_ptr<ManualTimerState> idleTimer = std::make_shared<ManualTimerState>();
    int lockAttempts = 0;
    int handOffs = 0;
    std::vector<int> exitCodes;

    static inline StartupOptions s_options;

private:
    int m_lockFd = -1;
};

} // namespace quorvel::test
