#pragma once

// The python3 fake of tests/fixtures/ai/agents/fake_agent.py installed under an
// agent's program name, scripted through the environment, with a private
// temporary folder so a test sees every "qv_ai_" folder the code leaves.

#include "tests/support/test_support.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <map>
#include <optional>

namespace quorvel::test {

class FakeAgent
{
public:
    explicit FakeAgent(const QString &programName)
    {
        m_program = m_fakes.filePath(programName);
        QFile::copy(fixturePath(QStringLiteral("ai/agents/fake_agent.py")), m_program);
        QFile::setPermissions(m_program, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        remember("TMPDIR");
        qputenv("TMPDIR", m_temp.path().toUtf8());
        set("QV_FAKE_RECORD", m_fakes.filePath(QStringLiteral("record.json")).toUtf8());
        set("QV_FAKE_PID", m_fakes.filePath(QStringLiteral("pid")).toUtf8());
    }
    ~FakeAgent()
    {
        for (const auto &[name, value] : m_saved)
            value ? qputenv(name.constData(), *value) : qunsetenv(name.constData());
    }
    FakeAgent(const FakeAgent &) = delete;
    FakeAgent &operator=(const FakeAgent &) = delete;

    QString program() const { return m_program; }
    QString folder() const { return m_fakes.path(); }
    QString filePath(const QString &name) const { return m_fakes.filePath(name); }
    // Sets a variable until the fake goes; nothing unsets it.
    void set(const char *name, const std::optional<QByteArray> &value)
    {
        remember(name);
        value ? qputenv(name, *value) : qunsetenv(name);
    }
    // The output, error text, exit code and codex answer file of the next run.
    void script(const QByteArray &output, int code = 0, const QByteArray &error = {},
                const std::optional<QByteArray> &reply = std::nullopt)
    {
        set("QV_FAKE_OUTPUT", output);
        set("QV_FAKE_CODE", QByteArray::number(code));
        set("QV_FAKE_ERROR", error);
        set("QV_FAKE_REPLY", reply);
        QFile::remove(m_fakes.filePath(QStringLiteral("record.json")));
    }
    // What the last run was given: args, cwd, input, path, files (name to text).
    QJsonObject record() const
    {
        QFile file(m_fakes.filePath(QStringLiteral("record.json")));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QJsonDocument::fromJson(file.readAll()).object();
    }
    // What runs left in the temporary folder ("qv_ai_" folders among them).
    QStringList leftInTemp() const
    {
        return QDir(m_temp.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    }
    QString tempPath() const { return m_temp.path(); }

private:
    void remember(const char *name)
    {
        if (m_saved.count(name))
            return;
        m_saved[name] = qEnvironmentVariableIsSet(name) ? std::optional<QByteArray>(qgetenv(name)) : std::nullopt;
    }

    QTemporaryDir m_fakes;
    QTemporaryDir m_temp;
    QString m_program;
    std::map<QByteArray, std::optional<QByteArray>> m_saved;
};

} // namespace quorvel::test
