// The gateway: which client a connection gets, when it is rebuilt, and how
// askAi picks the role and falls back, against stand-ins of two services.

#include "ai_standin.h"
#include "ai_test_driver.h"

#include "app/ai/clients/ai_gateway.h"
#include "app/ai/clients/ai_services.h"
#include "app/core/secrets/credential_store.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::test;

namespace {

// The content is a text that itself holds JSON, as a chat service gives it; the client has to
// parse it a second time to get the object.
AiStandIn::Reply chat(const char *content)
{
    return AiStandIn::json(AiJson{{"choices", AiJson::array({{{"message", {{"content", content}}}}})}});
}

// The name is made from the id, main gives "Conn main", and the messages the tests expect are
// built on it.
AiConnection connectionOf(const QString &id, EAiService service, const QString &address = {})
{
    AiConnection connection;
    connection.id = id;
    connection.service = service;
    connection.name = QStringLiteral("Conn ") + id;
    connection.address = address;
    connection.context = 16384;
    return connection;
}

class AiGatewayTest : public ::testing::Test
{
protected:
    AiGatewayTest()
    {
        // The credential store works on the map entries instead of a real keyring, so a test can
        // put a key in or look at what was saved.
        CredentialEntryOps ops;
        ops.read = [this](const QString &name) -> std::optional<CredentialEntryOps::Entry> {
            if (!entries.contains(name))
                return std::nullopt;
            return CredentialEntryOps::Entry{entries.value(name), {}};
        };
        ops.write = [this](const QString &name, const QByteArray &secret, const QString &) { entries[name] = secret; };
        ops.remove = [this](const QString &name) { return entries.remove(name) > 0; };
        credentials = std::make_shared<CredentialStore>(ops);
        // The gateway gets a function and not a copy, so a test can change settings at any time
        // and the next question follows the change.
        gateway = std::make_unique<AiGateway>([this] { return settings; }, credentials.get());

        settings.aiMode = EAiMode::ai;
        settings.aiConnections = {connectionOf("main", EAiService::otherService, main.address()),
                                  connectionOf("spare", EAiService::otherService, spare.address()),
                                  connectionOf("words", EAiService::otherService, words.address())};
        settings.aiSmart = AiRoleChoice{"main", "m1", EAiEffort::high};
        settings.aiFallback = AiRoleChoice{"spare", "m2", EAiEffort::auto_};
        main.setScenario([](const AiStandIn::Request &) { return AiStandIn::json(AiJson{{"error", "nope"}}, 400); });
        spare.setScenario([](const AiStandIn::Request &) { return chat("{\"from\":\"spare\"}"); });
        words.setScenario([](const AiStandIn::Request &) { return chat("{\"from\":\"words\"}"); });
    }
    std::shared_ptr<AiOutcome<AiJson>> ask(AiPurpose purpose = AiPurpose::smart, CancelHandle cancel = nullptr)
    {
        AiRequest request;
        request.purpose = purpose;
        request.schema = AiJson::object();
        return finishAi(*clocks.clock, askAi(*gateway, request, cancel));
    }

    // Members are destroyed in reverse order: the gateway goes before the settings and credentials
    // it uses, and the clock goes last. Keep that order when adding one.
    ManualClockScope clocks;
    QHash<QString, QByteArray> entries;
    std::shared_ptr<CredentialStore> credentials;
    AppSettings settings;
    std::unique_ptr<AiGateway> gateway;
    AiStandIn main, spare, words;
};

} // namespace

TEST_F(AiGatewayTest, CreatesTheClientOrSaysWhatIsMissing)
{
    struct Case
    {
        const char *label;
        AiConnection connection;
        // None and an empty text both count as no key; the second row covers the empty one.
        std::optional<QString> key;
        QString message; // empty when a client is made
    };
    const std::vector<Case> cases = {
        {"openAi without a key", connectionOf("a", EAiService::openAi), std::nullopt,
         "“Conn a” has no API key. Add it: Settings → AI → Connections."},
        {"anthropic with an empty key", connectionOf("b", EAiService::anthropic), QString(),
         "“Conn b” has no API key. Add it: Settings → AI → Connections."},
        {"other service with a blank address", connectionOf("c", EAiService::otherService, "   "), std::nullopt,
         "“Conn c” has no address. Type it in: Settings → AI → Connections."},
        {"other local without a key", connectionOf("d", EAiService::otherLocal), std::nullopt, ""},
        {"ollama with a blank address uses its default", connectionOf("e", EAiService::ollama, " "), std::nullopt, ""},
        {"gemini with a key", connectionOf("f", EAiService::gemini), QStringLiteral("k-123456"), ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        // Both ways are checked: a client made where a message was expected fails in the try, and
        // an error where none was expected fails against the empty message.
        try {
            EXPECT_TRUE(gateway->createAiClient(c.connection, c.key));
            EXPECT_TRUE(c.message.isEmpty());
        } catch (const AiError &error) {
            EXPECT_EQ(error.message(), c.message);
        }
    }
    EXPECT_EQ(connectionBaseAddress(connectionOf("e", EAiService::ollama, " ")),
              QStringLiteral("http://127.0.0.1:11434"));
    // An effort that is not passed on to a service becomes auto_, not its nearest neighbour:
    // medium turns into auto_ for deepSeek, while max stays max.
    EXPECT_EQ(effortForProvider(EAiService::deepSeek, EAiEffort::medium), EAiEffort::auto_);
    EXPECT_EQ(effortForProvider(EAiService::deepSeek, EAiEffort::max), EAiEffort::max);
    EXPECT_EQ(effortForProvider(EAiService::cursor, EAiEffort::low), EAiEffort::auto_);
}

TEST_F(AiGatewayTest, KeepsTheClientUntilTheConnectionOrKeyChanges)
{
    AiConnection openAi = connectionOf("o", EAiService::openAi, main.address());
    openAi.keySavedAt = QDateTime::currentDateTime();
    // Put straight into the map under the name the store itself would look up, so no save through
    // the gateway has happened yet.
    entries[CredentialStore::credentialTargetName(CredentialStore::aiKeyName("o"), 1)] = "sk-first-123";
    // Without a stored key the remote service cannot work.
    auto noKey = finishAi(*clocks.clock, gateway->aiClientFor(connectionOf("x", EAiService::openAi)));
    ASSERT_TRUE(noKey->error);
    EXPECT_EQ(noKey->error->kind(), AiErrorKind::noKey);

    auto first = finishAi(*clocks.clock, gateway->aiClientFor(openAi));
    ASSERT_TRUE(first->value) << (first->error ? first->error->message().toStdString() : "");
    auto again = finishAi(*clocks.clock, gateway->aiClientFor(openAi));
    // The same client object, not merely an equal one.
    EXPECT_EQ(*first->value, *again->value);

    AiConnection renamed = openAi;
    renamed.name = QStringLiteral("Renamed");
    auto afterRename = finishAi(*clocks.clock, gateway->aiClientFor(renamed));
    // A new name alone is enough for a new client, although the address and the key are the same.
    EXPECT_NE(*afterRename->value, *first->value);

    // The gateway is a parameter and not a capture: parameters are kept in the coroutine's frame,
    // while the captures of this temporary lambda would be gone after its first suspension
    // outlives the expression.
    finishAi(*clocks.clock, [](AiGateway &g) -> QCoro::Task<bool> {
        co_await g.saveConnectionKey(QStringLiteral("o"), QStringLiteral("sk-second-456"));
        co_return true;
    }(*gateway));
    // The connection is the same as in the last call, so only the new key can be the cause of a
    // new client.
    auto afterKey = finishAi(*clocks.clock, gateway->aiClientFor(renamed));
    EXPECT_NE(*afterKey->value, *afterRename->value);
    EXPECT_TRUE(std::any_of(entries.begin(), entries.end(), [](const QByteArray &v) { return v == "sk-second-456"; }));

    // The new key is what goes out.
    main.setScenario([](const AiStandIn::Request &) { return chat("{}"); });
    finishAi(*clocks.clock, (*afterKey->value)->answer({}, nullptr, EAiEffort::auto_, QStringLiteral("m")));
    EXPECT_EQ(main.requests().last().headers.at("authorization"), "Bearer sk-second-456");
}

TEST_F(AiGatewayTest, AskAiFallsBackOnceWithOneNoticePerFailingConnection)
{
    QSignalSpy notices(gateway.get(), &AiGateway::notice);
    // Two questions, and both are answered by the spare; the second must not repeat the notice,
    // since the main connection is already known to be failing.
    for (int round = 0; round < 2; ++round) {
        auto outcome = ask();
        ASSERT_TRUE(outcome->value) << (outcome->error ? outcome->error->message().toStdString() : "");
        EXPECT_EQ(*outcome->value, AiJson({{"from", "spare"}}));
    }
    EXPECT_EQ(notices.count(), 1);
    EXPECT_EQ(notices.first().first().toString(),
              QStringLiteral("Conn spare answers instead of Conn main: Conn main failed (HTTP 400): nope"));
    EXPECT_TRUE(gateway->isFailing("main"));
    // The smart role's effort reached the main service; the fallback's model went to the spare.
    EXPECT_EQ(main.requests().last().json()["reasoning_effort"], "high");
    EXPECT_EQ(spare.requests().last().json()["model"], "m2");

    // The translation role serves translations.
    settings.aiTranslation = AiRoleChoice{"words", "w", EAiEffort::auto_};
    EXPECT_EQ(*ask(AiPurpose::translation)->value, AiJson({{"from", "words"}}));

    // Both failing: one error naming both; a stop never falls back.
    spare.setScenario([](const AiStandIn::Request &) { return AiStandIn::json(AiJson{{"error", "down too"}}, 418); });
    auto both = ask();
    ASSERT_TRUE(both->error);
    EXPECT_EQ(both->error->message(),
              QStringLiteral("Conn main failed (HTTP 400): nope The fallback did not answer "
                             "either: Conn spare failed (HTTP 418): down too"));
    const int spareAsked = spare.requests().size();
    auto cancel = std::make_shared<CancelToken>();
    // Stopped before the question is asked. This ends as stopped, and the count taken above shows
    // that the spare was not asked in its place.
    cancel->cancel();
    auto stopped = ask(AiPurpose::smart, cancel);
    ASSERT_TRUE(stopped->error);
    EXPECT_EQ(stopped->error->kind(), AiErrorKind::stopped);
    EXPECT_EQ(spare.requests().size(), spareAsked);

    // Once the main connection answers it is no longer failing.
    main.setScenario([](const AiStandIn::Request &) { return chat("{\"from\":\"main\"}"); });
    // The main connection is still marked as failing here and answers all the same: the mark
    // silences notices but does not keep it from being asked.
    EXPECT_EQ(*ask()->value, AiJson({{"from", "main"}}));
    EXPECT_FALSE(gateway->isFailing("main"));

    // The connections and roles stay set; the mode alone turns every question into an off error.
    settings.aiMode = EAiMode::manual;
    auto off = ask();
    ASSERT_TRUE(off->error);
    EXPECT_EQ(off->error->kind(), AiErrorKind::off);
}
