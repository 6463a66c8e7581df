#pragma once

// A real host window around the fake app, with a recording tray and a daily scan
// job in a private unit folder.

#include "runner/desktop_bridge.h"
#include "runner/host_window.h"
#include "runner/launch_mode.h"
#include "tests/runner/fake_app.h"
#include "tests/runner/recording_tray.h"
#include "tests/support/test_support.h"

#include <QPointer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace quorvel::test {

class RunnerFixture : public ::testing::Test
{
protected:
    void start(std::vector<const char *> commandLine = {"Quorvel"})
    {
        createWindow(std::move(commandLine));
        ASSERT_TRUE(spinUntil([] { return FakeApp::instance().started(); }));
        // The window of the window mode shows with the app's first frame.
        if (runner::readLaunchMode(runner::processArguments()) == "window")
            ASSERT_TRUE(spinUntil([this] { return window->isVisible(); }));
    }

    // The window made and its app on its way, before anything of it has run.
    void createWindow(std::vector<const char *> commandLine = {"Quorvel"})
    {
        m_commandLine = std::move(commandLine);
        runner::setProcessCommandLine(int(m_commandLine.size()), m_commandLine.data());
        FakeApp::instance().reset();
        runner::HostWindow::Options options;
        options.linkedEntry = &FakeApp::entry;
        options.createTray = [this] {
            auto tray = std::make_unique<RecordingTray>();
            m_tray = tray.get();
            m_trayRemoves = tray->removes;
            return tray;
        };
        options.dailyTask.backend = desktop::DailyScanTask::Backend::systemd;
        options.dailyTask.unitFolder = m_units.path();
        options.dailyTask.programPath = QStringLiteral("/opt/quorvel/Quorvel");
        window = std::make_unique<runner::HostWindow>(engine::EngineProject{}, options);
        ASSERT_TRUE(window->create(QStringLiteral("Quorvel"), QPoint(10, 20), QSize(1000, 700)));
    }

    void TearDown() override
    {
        window.reset();
        FakeApp::instance().reset();
        runner::setProcessCommandLine(0, nullptr);
    }

    FakeApp &app() { return FakeApp::instance(); }
    runner::DesktopBridge &bridge() { return *window->bridge(); }
    RecordingTray &tray() { return *m_tray; }
    // How often the tray was removed: still readable once the tray is gone.
    int trayRemoves() const { return m_trayRemoves ? *m_trayRemoves : 0; }
    QString unitFolder() const { return m_units.path(); }

    bool waitForEvent(const std::string &name)
    {
        return spinUntil([&] {
            for (const auto &event : app().events())
                if (event.name == name)
                    return true;
            return false;
        });
    }

    std::unique_ptr<runner::HostWindow> window;

private:
    ScopedHome m_home;
    QTemporaryDir m_units;
    std::vector<const char *> m_commandLine;
    RecordingTray *m_tray = nullptr;
    std::shared_ptr<int> m_trayRemoves;
};

} // namespace quorvel::test
