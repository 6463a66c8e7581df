// Saving a connection with its key in the real keyring, deleting the key or the whole
// connection, the key cache, and the checks of a connection and of a role.

#include "ai_settings_fixture.h"

#include "app/ai/agents/agent_client.h"
#include "app/ai/settings/ai_connection_actions.h"
#include "app/ai/settings/ai_settings_records.h"
#include "tests/support/await_task.h"
#include "tests/support/keyring_session.h"

#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <QSignalSpy>
#include <QUrl>

using namespace quorvel;
using namespace quorvel::test;

namespace {

std::optional<QByteArray> keyringEntry(const QString &id)
{
    QByteArray output;
    if (KeyringSession::secretTool(
            {QStringLiteral("lookup"), QStringLiteral("target"), QStringLiteral("Quorvel/ai/") + id}, &output) != 0)
        return std::nullopt;
    return output;
}

void putKeyringEntry(const QString &id, const QByteArray &secret)
{
    ASSERT_EQ(KeyringSession::secretTool({QStringLiteral("store"), QStringLiteral("--label=test"),
                                          QStringLiteral("target"), QStringLiteral("Quorvel/ai/") + id},
                                         nullptr, secret),
              0);
}

class AiConnectionActionsTest : public AiSettingsFixture
{
protected:
    void SetUp() override { ASSERT_TRUE(KeyringSession::isReady()); }
};

TEST_F(AiConnectionActionsTest, SavingAKeyWritesItToTheKeyringAndStampsTheConnection)
{
    const AiConnection connection = aiConnection(freshId(), EAiService::openAi);
    awaitTask(saveAiConnection(gateway, settings, connection, QStringLiteral("  sk-first-key-1234  ")));

    EXPECT_EQ(keyringEntry(connection.id), QByteArray("sk-first-key-1234"));
    const auto stored = findAiConnection(settings.current(), connection.id);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->keySavedAt, clock->now().toLocalTime());
    // The first connection becomes the smart role's, with no model and effort auto.
    EXPECT_EQ(settings.current().aiSmart, (AiRoleChoice{connection.id, QString(), EAiEffort::auto_}));
    // The saved key is what the gateway gives from then on.
    EXPECT_EQ(awaitTask(gateway.savedConnectionKey(*stored)), QStringLiteral("sk-first-key-1234"));
}

TEST_F(AiConnectionActionsTest, AKeyOfBlanksWritesNothingAndKeepsTheKeyTime)
{
    AiConnection connection = aiConnection(freshId(), EAiService::openAi);
    const QDateTime earlier(QDate(2025, 1, 2), QTime(3, 4, 5));
    connection.keySavedAt = earlier;
    awaitTask(saveAiConnection(gateway, settings, connection, QStringLiteral(" \t  ")));

    EXPECT_FALSE(keyringEntry(connection.id));
    EXPECT_EQ(findAiConnection(settings.current(), connection.id)->keySavedAt, earlier);
}

TEST_F(AiConnectionActionsTest, ASecondConnectionLeavesTheSmartRoleAlone)
{
    const AiConnection first = aiConnection(freshId(), EAiService::openAi);
    const AiConnection second = aiConnection(freshId(), EAiService::gemini);
    awaitTask(saveAiConnection(gateway, settings, first));
    awaitTask(saveAiConnection(gateway, settings, second));
    ASSERT_EQ(settings.current().aiConnections.size(), 2u);
    EXPECT_EQ(settings.current().aiSmart->connectionId, first.id);

    // Saving again replaces the connection in its place rather than adding it.
    AiConnection renamed = first;
    renamed.name = QStringLiteral("Renamed");
    awaitTask(saveAiConnection(gateway, settings, renamed));
    ASSERT_EQ(settings.current().aiConnections.size(), 2u);
    EXPECT_EQ(settings.current().aiConnections[0].name, QStringLiteral("Renamed"));
}

TEST_F(AiConnectionActionsTest, DeletingTheKeyRemovesTheEntryAndKeepsTheConnectionAndItsRoles)
{
    const AiConnection connection = aiConnection(freshId(), EAiService::anthropic);
    awaitTask(saveAiConnection(gateway, settings, connection, QStringLiteral("sk-ant-to-delete")));
    ASSERT_TRUE(keyringEntry(connection.id));
    const AiConnection stored = *findAiConnection(settings.current(), connection.id);

    awaitTask(deleteAiConnectionKey(gateway, settings, stored));
    EXPECT_FALSE(keyringEntry(connection.id));
    const auto after = findAiConnection(settings.current(), connection.id);
    ASSERT_TRUE(after);
    EXPECT_FALSE(after->keySavedAt);
    EXPECT_EQ(settings.current().aiSmart->connectionId, connection.id);
    // The cached key went with it.
    AiConnection withTime = *after;
    withTime.keySavedAt = stored.keySavedAt;
    EXPECT_EQ(awaitTask(gateway.savedConnectionKey(withTime)), std::nullopt);
}

TEST_F(AiConnectionActionsTest, RemovingAConnectionDeletesItsKeyAndClearsOnlyTheRolesThatNamedIt)
{
    const AiConnection main = aiConnection(freshId(), EAiService::openAi);
    const AiConnection spare = aiConnection(freshId(), EAiService::gemini);
    awaitTask(saveAiConnection(gateway, settings, main, QStringLiteral("sk-main-key")));
    awaitTask(saveAiConnection(gateway, settings, spare));
    AppSettings next = settings.current();
    next.aiTranslation = AiRoleChoice{main.id, QStringLiteral("m"), EAiEffort::low};
    next.aiFallback = AiRoleChoice{spare.id, QString(), EAiEffort::auto_};
    awaitTask(settings.saveSettings(next));
    const AiConnection stored = *findAiConnection(settings.current(), main.id);
    gateway.recordConnectionCheck(stored, {QStringLiteral("Works"), false, std::nullopt});
    QSignalSpy changed(&gateway, &AiGateway::checksChanged);

    awaitTask(removeAiConnection(gateway, settings, stored));
    EXPECT_FALSE(keyringEntry(main.id));
    EXPECT_FALSE(findAiConnection(settings.current(), main.id));
    EXPECT_FALSE(settings.current().aiSmart);
    EXPECT_FALSE(settings.current().aiTranslation);
    EXPECT_EQ(settings.current().aiFallback->connectionId, spare.id);
    EXPECT_FALSE(gateway.connectionCheck(main.id));
    EXPECT_GE(changed.count(), 1);
}

TEST_F(AiConnectionActionsTest, TheKeyCacheKeepsWhatWasFoundAndAsksAgainAfterAMiss)
{
    // Without a key time nothing is read, even with an entry of its name.
    AiConnection connection = aiConnection(freshId(), EAiService::openAi);
    putKeyringEntry(connection.id, "sk-there-all-along");
    EXPECT_EQ(awaitTask(gateway.savedConnectionKey(connection)), std::nullopt);

    // With a key time and no entry: a miss, asked again next time.
    AiConnection missing = aiConnection(freshId(), EAiService::openAi);
    missing.keySavedAt = clock->now();
    EXPECT_EQ(awaitTask(gateway.savedConnectionKey(missing)), std::nullopt);
    putKeyringEntry(missing.id, "sk-arrived-later");
    EXPECT_EQ(awaitTask(gateway.savedConnectionKey(missing)), QStringLiteral("sk-arrived-later"));

    // A key found is kept: a change behind the app's back is not seen.
    putKeyringEntry(missing.id, "sk-changed-outside");
    EXPECT_EQ(awaitTask(gateway.savedConnectionKey(missing)), QStringLiteral("sk-arrived-later"));
}

TEST_F(AiConnectionActionsTest, ACheckUsesTheTypedKeyElseTheSavedOneAndKeepsOnlyTheLatter)
{
    AiConnection connection = aiConnection(freshId(), EAiService::openRouter, service.address());
    awaitTask(saveAiConnection(gateway, settings, connection, QStringLiteral("sk-saved-one")));
    connection = *findAiConnection(settings.current(), connection.id);

    const AiCheckResult typed = awaitTask(checkAiConnection(gateway, connection, QStringLiteral(" sk-typed-one ")));
    EXPECT_FALSE(typed.failed) << typed.message.toStdString();
    EXPECT_EQ(typed.message, QStringLiteral("Works · 2 models"));
    ASSERT_FALSE(service.requests().isEmpty());
    EXPECT_EQ(service.requests().last().headers.at("authorization"), QByteArray("Bearer sk-typed-one"));
    EXPECT_FALSE(gateway.connectionCheck(connection.id)) << "a typed key's check is not the stored connection's";

    const AiCheckResult saved = awaitTask(checkAiConnection(gateway, connection, QString()));
    EXPECT_FALSE(saved.failed);
    EXPECT_EQ(service.requests().last().headers.at("authorization"), QByteArray("Bearer sk-saved-one"));
    ASSERT_TRUE(gateway.connectionCheck(connection.id));
    EXPECT_EQ(gateway.connectionCheck(connection.id)->result, saved);

    // An edited connection (another address) is not the stored one: nothing kept for it.
    gateway.dropConnectionCaches(connection.id);
    AiConnection edited = connection;
    edited.address = service.address(QStringLiteral("/v2"));
    awaitTask(checkAiConnection(gateway, edited, QString()));
    EXPECT_FALSE(gateway.connectionCheck(connection.id));
}

TEST_F(AiConnectionActionsTest, AFailingCheckIsAFailedResultWithTheReason)
{
    struct Case
    {
        const char *what;
        AiConnection connection;
        QString key;
        QString message;
    };
    AiConnection refused = aiConnection(freshId(), EAiService::otherService, service.address());
    service.setScenario([](const AiStandIn::Request &) {
        return AiStandIn::json(nlohmann::ordered_json{{"error", {{"message", "invalid api key"}}}}, 401);
    });
    const Case cases[] = {
        {"a remote service without any key", aiConnection(QStringLiteral("keyless"), EAiService::openAi), QString(),
         QStringLiteral("“Conn keyless” has no API key. Add it: Settings → AI → Connections.")},
        {"other service without an address", aiConnection(QStringLiteral("nowhere"), EAiService::otherService),
         QString(), QString()},
        {"the service refuses the key", refused, QStringLiteral("sk-wrong"), QString()},
    };
    for (const Case &c : cases) {
        const AiCheckResult result = awaitTask(checkAiConnection(gateway, c.connection, c.key));
        EXPECT_TRUE(result.failed) << c.what;
        EXPECT_FALSE(result.message.isEmpty()) << c.what;
        if (!c.message.isEmpty()) {
            EXPECT_EQ(result.message, c.message) << c.what;
        }
        EXPECT_FALSE(result.message.contains(QStringLiteral("sk-wrong"))) << c.what;
    }
}

TEST_F(AiConnectionActionsTest, ARoleCheckPingsItsConnectionAndKeepsTheResult)
{
    AiConnection connection = aiConnection(freshId(), EAiService::otherService, service.address());
    awaitTask(saveAiConnection(gateway, settings, connection));
    AppSettings next = settings.current();
    next.aiMode = EAiMode::ai;
    next.aiSmart = AiRoleChoice{connection.id, QStringLiteral("gpt-a"), EAiEffort::auto_};
    awaitTask(settings.saveSettings(next));

    const AiCheckResult passed = awaitTask(checkRoleConnection(gateway, EAiRole::smart));
    ASSERT_FALSE(passed.failed) << passed.message.toStdString();
    EXPECT_TRUE(passed.message.startsWith(QStringLiteral("Works: gpt-a, answered in ")))
        << passed.message.toStdString();
    ASSERT_TRUE(passed.elapsed);
    const auto body = service.requests().last().json();
    EXPECT_EQ(body["model"], "gpt-a");
    EXPECT_NE(body.dump().find("Set \\\"ok\\\" to true."), std::string::npos) << body.dump();
    ASSERT_TRUE(gateway.roleCheck(EAiRole::smart));
    EXPECT_EQ(gateway.roleCheck(EAiRole::smart)->result, passed);
    EXPECT_EQ(gateway.connectionCheck(connection.id)->result, passed);

    // {"ok": false} is an answer, but not the one asked for; kept for the role and its
    // connection alike.
    gateway.dropConnectionCaches(connection.id);
    service.setScenario([](const AiStandIn::Request &request) { return openAiStyleAnswer(request, "{\"ok\":false}"); });
    const AiCheckResult wrong = awaitTask(checkRoleConnection(gateway, EAiRole::smart));
    EXPECT_TRUE(wrong.failed);
    EXPECT_EQ(wrong.message, QStringLiteral("Conn %1 answered, but not what was asked.").arg(connection.id));
    EXPECT_EQ(gateway.roleCheck(EAiRole::smart)->result, wrong);
    ASSERT_TRUE(gateway.connectionCheck(connection.id));
    EXPECT_EQ(gateway.connectionCheck(connection.id)->result, wrong);
}

// A saved connection that becomes Smart's turns the AI on, and a passed check of a
// service that lists one model gives Smart that model; otherwise the role names none.
TEST_F(AiConnectionActionsTest, ASavedConnectionServingSmartTurnsTheAiOnAndTakesItsOnlyModel)
{
    const struct
    {
        const char *what;
        std::vector<const char *> models; // what the service lists
        bool checkFailed;
        const char *smartModel;
    } cases[] = {
        {"one model, checked", {"m-only"}, false, "m-only"},
        {"two models, checked", {"m-one", "m-two"}, false, ""},
        {"one model, the check failed", {"m-only"}, true, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        AppSettings cleared = settings.current();
        cleared.aiMode = EAiMode::manual;
        cleared.aiSmart.reset();
        cleared.aiConnections.clear();
        awaitTask(settings.saveSettings(cleared));
        nlohmann::ordered_json listed = nlohmann::ordered_json::array();
        for (const char *model : c.models)
            listed.push_back({{"id", model}, {"object", "model"}});
        service.setScenario([listed](const AiStandIn::Request &) {
            return AiStandIn::json(nlohmann::ordered_json{{"object", "list"}, {"data", listed}});
        });
        const AiConnection connection = aiConnection(freshId(), EAiService::otherService, service.address());
        awaitTask(saveAiConnection(gateway, settings, connection, QString(),
                                   AiCheckResult{QStringLiteral("Works"), c.checkFailed, std::nullopt}));
        EXPECT_EQ(settings.current().aiMode, EAiMode::ai);
        EXPECT_EQ(settings.current().aiSmart,
                  (AiRoleChoice{connection.id, QString::fromUtf8(c.smartModel), EAiEffort::auto_}));
        // A second connection saved later leaves the mode and Smart as they are.
        const AiConnection second = aiConnection(freshId(), EAiService::otherService, service.address());
        const auto smartBefore = settings.current().aiSmart;
        awaitTask(saveAiConnection(gateway, settings, second, QString(),
                                   AiCheckResult{QStringLiteral("Works"), false, std::nullopt}));
        EXPECT_EQ(settings.current().aiSmart, smartBefore);
        EXPECT_EQ(settings.current().aiMode, EAiMode::ai);
    }
}

TEST_F(AiConnectionActionsTest, ARoleWhoseConnectionWasDeletedFailsAsOffAndKeepsNothing)
{
    AppSettings next = settings.current();
    next.aiMode = EAiMode::ai;
    next.aiSmart = AiRoleChoice{QStringLiteral("gone"), QString(), EAiEffort::auto_};
    awaitTask(settings.saveSettings(next));
    const AiCheckResult result = awaitTask(checkRoleConnection(gateway, EAiRole::smart));
    EXPECT_TRUE(result.failed);
    EXPECT_EQ(result.message, QStringLiteral("AI is off. Choose a connection for the smart model: Settings → AI."));
    EXPECT_FALSE(gateway.roleCheck(EAiRole::smart));
}

TEST_F(AiConnectionActionsTest, AnAgentConnectionIsCheckedByFindingItsProgram)
{
    gateway.setAgentClientFactory(&makeAgentClient);
    QTemporaryDir folder;
    const QString program = folder.filePath(QStringLiteral("claude"));
    QFile script(program);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write("#!/bin/sh\necho '9.9.9 (Claude Code)'\n");
    script.close();
    script.setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner);

    const AiCheckResult found =
        awaitTask(checkAiConnection(gateway, aiConnection(freshId(), EAiService::claudeCode, program), QString()));
    EXPECT_FALSE(found.failed) << found.message.toStdString();
    EXPECT_EQ(found.message, QStringLiteral("Found: %1 · 9.9.9 (Claude Code)").arg(program));

    const QString missing = folder.filePath(QStringLiteral("gone/claude"));
    const AiCheckResult absent =
        awaitTask(checkAiConnection(gateway, aiConnection(freshId(), EAiService::claudeCode, missing), QString()));
    EXPECT_TRUE(absent.failed);
    EXPECT_TRUE(absent.message.contains(missing)) << absent.message.toStdString();
}

QStringList capturedLog;
void captureLog(QtMsgType, const QMessageLogContext &, const QString &message)
{
    capturedLog << message;
}

TEST_F(AiConnectionActionsTest, ASavedKeyIsInNoFileLogLineOrResultWhenTheServiceEchoesIt)
{
    const QString key = QStringLiteral("sk-echoed-") + freshId();
    // The service puts the key it was sent into its error, plain and URL-encoded.
    service.setScenario([](const AiStandIn::Request &request) {
        const QByteArray sent = request.headers.count("authorization") ? request.headers.at("authorization") : "";
        const QByteArray echoed = sent + " " + QUrl::toPercentEncoding(QString::fromUtf8(sent));
        return AiStandIn::json(nlohmann::ordered_json{{"error", {{"message", "bad key " + echoed.toStdString()}}}},
                               400);
    });
    capturedLog.clear();
    const QtMessageHandler previous = qInstallMessageHandler(&captureLog);
    AiConnection connection = aiConnection(freshId(), EAiService::otherService, service.address());
    awaitTask(saveAiConnection(gateway, settings, connection, key));
    connection = *findAiConnection(settings.current(), connection.id);
    const AiCheckResult checked = awaitTask(checkAiConnection(gateway, connection, QString()));
    const AiCheckResult typed = awaitTask(checkAiConnection(gateway, connection, key));
    AppSettings next = settings.current();
    next.aiSmart = AiRoleChoice{connection.id, QStringLiteral("m"), EAiEffort::auto_};
    awaitTask(settings.saveSettings(next));
    const AiCheckResult role = awaitTask(checkRoleConnection(gateway, EAiRole::smart));
    awaitTask(settings.waitForSaves());
    qInstallMessageHandler(previous);

    ASSERT_TRUE(service.requests().size() >= 3);
    const QString encoded = QString::fromUtf8(QUrl::toPercentEncoding(key));
    for (const AiCheckResult &result : {checked, typed, role}) {
        EXPECT_TRUE(result.failed);
        EXPECT_FALSE(result.message.contains(key)) << result.message.toStdString();
        EXPECT_TRUE(result.message.contains(QStringLiteral("bad key"))) << "the echo reached the message";
    }
    for (const QString &line : capturedLog)
        EXPECT_FALSE(line.contains(key) || line.contains(encoded)) << line.toStdString();
    QDirIterator files(home.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    int scanned = 0;
    while (files.hasNext()) {
        QFile file(files.next());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        ++scanned;
        EXPECT_FALSE(bytes.contains(key.toUtf8()) || bytes.contains(encoded.toUtf8())) << file.fileName().toStdString();
    }
    EXPECT_GE(scanned, 1) << "the settings document is in the support folder";
}

TEST(RoleAnswerText, NamesTheModelAndTheSecondsWithTwoDecimals)
{
    using std::chrono::milliseconds;
    EXPECT_EQ(roleAnswerText(QStringLiteral("gpt-a"), milliseconds(1234)),
              QStringLiteral("Works: gpt-a, answered in 1.23 s"));
    EXPECT_EQ(roleAnswerText(QString(), milliseconds(50)), QStringLiteral("Works: default model, answered in 0.05 s"));
}

} // namespace
