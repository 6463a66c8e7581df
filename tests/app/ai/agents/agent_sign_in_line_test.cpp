// The sign-in line each agent connection shows when its program is signed out: a
// command the user's terminal runs as it stands.

#include "app/ai/agents/agent_client.h"
#include "app/ai/clients/ai_error.h"
#include "tests/app/ai/agents/fake_agent.h"
#include "tests/app/ai/clients/ai_test_driver.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::test;

TEST(AgentSignInLine, NamesThePathWhereTheTerminalWouldNotFindTheBareName)
{
    ManualClockScope clocks;
    struct Case
    {
        EAiService service;
        const char *program;
        const char *connection;
        QByteArray signedOut; // what the program prints when it is signed out
        QString login; // the words after the program on the sign-in line
    };
    const Case cases[] = {
        {EAiService::claudeCode, "claude", "Claude",
         R"({"is_error":true,"result":"Invalid API key · Please run /login"})", ""},
        {EAiService::codex, "codex", "Codex", R"({"type":"error","message":"Please log in first"})", " login"},
        {EAiService::openCode, "opencode", "OpenCode",
         R"({"type":"error","error":{"name":"ProviderAuthError","message":"x","data":{"message":"Invalid API key"}}})",
         " auth login"},
        {EAiService::cursor, "cursor-agent", "Cursor", R"({"is_error":true,"result":"Authentication required"})",
         " login"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.program);
        FakeAgent fake(QString::fromLatin1(c.program));
        // Installed only in one of the agents' own places under the home, which the app
        // searches and a terminal's PATH does not name.
        QTemporaryDir root;
        const QString home = root.filePath("my home");
        const QString place = home + "/.opencode/bin";
        ASSERT_TRUE(QDir().mkpath(place));
        const QString program = place + "/" + c.program;
        ASSERT_TRUE(QFile::copy(fake.program(), program));
        QFile::setPermissions(program, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        fake.set("HOME", home.toUtf8());

        AiConnection connection;
        connection.id = QStringLiteral("agent");
        connection.service = c.service;
        connection.name = QString::fromLatin1(c.connection);
        connection.address = program;
        AiRequest request;
        request.system = QStringLiteral("Be brief.");
        request.user = QStringLiteral("ping?");
        request.schemaName = QStringLiteral("ping");
        request.schema = AiJson::parse(R"({"type":"object"})");
        const auto signInLine = [&] {
            fake.script(c.signedOut, 1);
            auto outcome = startAi(makeAgentClient(connection)->answer(request, nullptr, EAiEffort::auto_, {}));
            EXPECT_TRUE(runUntil(
                *clocks.clock, [&] { return outcome->done; }, false));
            if (!outcome->error || outcome->error->kind() != AiErrorKind::notSignedIn)
                return QStringLiteral("(no sign-in error)");
            const QString message = outcome->error->message();
            const qsizetype from = message.indexOf(QStringLiteral("“"));
            return message.mid(from + 1, message.indexOf(QStringLiteral("”")) - from - 1);
        };
        // The space in the path is quoted so that the shell reads one word.
        EXPECT_EQ(signInLine().toStdString(), ("'" + program + "'" + c.login).toStdString());

        // Once the place is on the PATH, the bare name finds this very program.
        fake.set("PATH", (place + ":" + qgetenv("PATH")).toUtf8());
        EXPECT_EQ(signInLine().toStdString(), (QString::fromLatin1(c.program) + c.login).toStdString());
    }
}
