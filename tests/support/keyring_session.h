#pragma once

// A private session bus with a throw-away, unlocked GNOME Keyring for the tests that
// store secrets. It is set up once per test program, before anything talks
// to the bus, and the environment points the program at it.

#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace quorvel::test {

class KeyringSession : public ::testing::Environment
{
public:
    void SetUp() override;
    void TearDown() override;

    static bool isReady() { return s_ready; }
    // secret-tool against the private keyring; returns its exit code and output.
    static int secretTool(const QStringList &arguments, QByteArray *output = nullptr, const QByteArray &input = {});

private:
    void startSession();

    QTemporaryDir m_dir;
    QProcess m_bus;
    QProcess m_keyring;
    static inline bool s_ready = false;
    static inline QProcessEnvironment s_environment;
};

} // namespace quorvel::test
