/*
 * Checks how the chat's two switches, expert and tools, are chosen, stored and priced. The smart
 * role's connection and model make a key such as c1/m1; a mode stored under that key wins, and a
 * default applies when there is none. Modes go through the preferences as one JSON text, which the
 * reader takes whole or refuses with an exception. The cost of a switch is measured on the system
 * text itself, so it follows the wording.
 */
#include "app/ai/chat/chat_modes.h"
#include "app/ai/chat/chat_system_text.h"
#include "app/core/prefs/preferences_access.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::test;

namespace {

// The order of the members matters, because each initializer uses the one above it: the home gives
// the path, the path the store, the store the access.
struct Prefs
{
    ScopedHome home;
    QString file = home.filePath(QString::fromLatin1(PreferenceStore::fileName));
    std::shared_ptr<PreferenceStore> store = std::make_shared<PreferenceStore>(PreferenceStore::load(file));
    PreferencesAccess access{store};
};

AppSettings smartOn(EAiService service)
{
    AiConnection connection;
    connection.id = QStringLiteral("c1");
    connection.service = service;
    AppSettings settings;
    settings.aiConnections = {connection};
    settings.aiSmart = AiRoleChoice{QStringLiteral("c1"), QStringLiteral("m1"), EAiEffort::auto_};
    return settings;
}

} // namespace

TEST(ChatModes, EachModelKeepsItsOwnModeAndLocalModelsStartPlain)
{
    const ChatModes stored{{QStringLiteral("c1/m1"), ChatMode{true, false}}};
    // In the first case no smart choice means no key to look up, so the stored c1/m1 entry is
    // passed over and both switches come out on.
    const struct
    {
        const char *name;
        AppSettings settings;
        ChatModes modes;
        ChatMode mode;
    } cases[] = {
        {"no smart choice", AppSettings{}, stored, ChatMode{true, true}},
        {"stored for the model", smartOn(EAiService::openAi), stored, ChatMode{true, false}},
        {"stored beats local", smartOn(EAiService::ollama), stored, ChatMode{true, false}},
        {"local, nothing stored", smartOn(EAiService::lmStudio), {}, ChatMode{false, false}},
        {"service, nothing stored", smartOn(EAiService::anthropic), {}, ChatMode{true, true}},
        {"another model's mode",
         smartOn(EAiService::openAi),
         {{QStringLiteral("c1/m2"), ChatMode{false, false}}},
         ChatMode{true, true}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(chatModeForSmartRole(c.settings, c.modes), c.mode) << c.name;
}

TEST(ChatModes, ModesAreWrittenWholeAndABadTextFailsToRead)
{
    Prefs p;
    EXPECT_TRUE(readChatModes(p.access).empty());
    storeChatMode(p.access, QStringLiteral("c1/m1"), ChatMode{true, false});
    storeChatMode(p.access, QStringLiteral("c2/m9"), ChatMode{false, true});
    const ChatModes modes = readChatModes(p.access);
    EXPECT_EQ(modes.size(), 2u);
    EXPECT_EQ(modes.at(QStringLiteral("c1/m1")), (ChatMode{true, false}));
    EXPECT_EQ(p.access.textValue(QStringLiteral("chatModes")),
              R"({"c1/m1":{"expert":true,"tools":false},"c2/m9":{"expert":false,"tools":true}})");
    // Each text breaks one rule: JSON syntax, an object at the root, an object per model, real
    // booleans, both fields present.
    for (const char *bad : {"not json", "[]", R"({"c1/m1": true})", R"({"c1/m1": {"expert": 1, "tools": true}})",
                            R"({"c1/m1": {"expert": true}})"}) {
        p.access.setText(QStringLiteral("chatModes"), QString::fromUtf8(bad));
        EXPECT_THROW(readChatModes(p.access), std::runtime_error) << bad;
    }
}

TEST(ChatModes, TheCostOfASwitchIsTheLengthItAddsDividedByFour)
{
    const qsizetype plain = chatSystemText({}, ChatMode{false, false}).size();
    const ModeCost cost = estimateModeCost({});
    // Whole-number division drops the remainder: 403 added units cost 100, 404 cost 101.
    EXPECT_EQ(cost.toolsTokens, int((chatSystemText({}, ChatMode{false, true}).size() - plain) / 4));
    EXPECT_EQ(cost.expertTokens, int((chatSystemText({}, ChatMode{true, false}).size() - plain) / 4));
    EXPECT_GT(cost.toolsTokens, 100); // the action lists are long
}
