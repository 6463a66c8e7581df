/*
 * Checks two handlers of the AI actions: the order in which tracked apps are listed, and the JSON
 * answer about the settings. The first test works on plain values. The second registers the
 * services, saves settings through the store and asks the action for them through a registry over
 * the same services, once in manual mode and once with the AI on.
 */
#include "app/ai/actions/handlers/app_list_actions.h"

#include "app/core/services/service_registration.h"
#include "app/core/settings/settings_store.h"
#include "tests/support/await_task.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <QTimeZone>

using namespace quorvel;
using namespace quorvel::test;

namespace {

TrackedApp appOf(const char *id, EAppKind kind, qint64 order)
{
    TrackedApp app;
    app.id = QString::fromLatin1(id);
    app.kind = kind;
    app.order = order;
    return app;
}

QStringList idsOf(const std::vector<TrackedApp> &apps)
{
    QStringList ids;
    for (const auto &app : apps)
        ids.append(app.id);
    return ids;
}

} // namespace

// The input mixes kinds and orders so that neither alone gives the expected list: i1 has order 0,
// yet comes last because its kind does.
TEST(AppListActions, AppsAreListedByKindThenOrder)
{
    const std::vector<TrackedApp> apps = {appOf("i1", EAppKind::idea, 0), appOf("c2", EAppKind::competitor, 2),
                                          appOf("m1", EAppKind::mine, 1), appOf("c1", EAppKind::competitor, 1),
                                          appOf("m0", EAppKind::mine, 0)};
    EXPECT_EQ(idsOf(listStoreApps(apps)), QStringList({"m0", "m1", "c1", "c2", "i1"}));
}

// What the settings say of the AI, the look and the keys, without an address or key.
TEST(AppListActions, SettingsReadLeavesOutAddressesAndKeys)
{
    // Declared before the services, so it is destroyed after them.
    ScopedHome home;
    auto services = awaitTask(registerServices(ServiceSeeds{}));
    SettingsStore &store = services->resolve<SettingsStore>();
    // The edits go to a copy; the store learns of them through saveSettings.
    AppSettings next = store.current();
    next.look = ELook::plain;
    next.language = QStringLiteral("ru");
    next.aiMode = EAiMode::manual;
    AiConnection connection;
    connection.id = QStringLiteral("c1");
    connection.service = EAiService::anthropic;
    connection.name = QStringLiteral("Work");
    // The host occurs nowhere else in the settings, so finding it in the answer can only mean that
    // the address got out.
    connection.address = QStringLiteral("https://secret.example/v1");
    // Saved at 12:00 in UTC+3: 09:00 in UTC.
    connection.keySavedAt = QDateTime(QDate(2026, 3, 1), QTime(12, 0), QTimeZone(3 * 3600));
    next.aiConnections = {connection};
    // The role names its connection by id, which must match the one set above. The translation
    // role is not set here and has to come back as null.
    next.aiSmart = AiRoleChoice{QStringLiteral("c1"), QStringLiteral("model-x"), EAiEffort::high};
    awaitTask(store.saveSettings(next));

    const ActionRegistry registry(services);
    auto answer = awaitTask(settingsReadAction(registry, ToolArgs::object(), ActionCallContext{}));
    EXPECT_EQ(answer.at("look"), "plain");
    EXPECT_EQ(answer.at("language"), "ru");
    // Manual mode: no AI, whatever role is set.
    EXPECT_EQ(answer.at("aiEnabled"), false);
    // Comparing the dumped text fixes the set of fields and their order, so an extra field in a
    // connection fails here.
    EXPECT_EQ(answer.at("aiConnections").dump(),
              R"([{"id":"c1","service":"anthropic","name":"Work","keySaved":"2026-03-01T09:00:00.000Z"}])");
    EXPECT_EQ(answer.at("aiSmart").dump(), R"({"connection":"c1","model":"model-x","effort":"high"})");
    EXPECT_TRUE(answer.at("aiTranslation").is_null());
    EXPECT_EQ(answer.dump().find("secret.example"), std::string::npos);

    // The registry is not rebuilt, so the second answer shows that the action reads the settings
    // at the time of the call.
    next.aiMode = EAiMode::ai;
    awaitTask(store.saveSettings(next));
    answer = awaitTask(settingsReadAction(registry, ToolArgs::object(), ActionCallContext{}));
    EXPECT_EQ(answer.at("aiEnabled"), true);
    EXPECT_EQ(answer.at("aiMode"), "ai");
    awaitTask(services->disposeAll());
}
