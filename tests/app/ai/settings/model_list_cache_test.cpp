// A connection's model list as the model fields get it: one listing for callers that
// ask at once, kept while the connection is unchanged, a failure not kept.

#include "ai_settings_fixture.h"
#include "tests/app/ai/clients/ai_test_driver.h"

#include "tests/support/await_task.h"

using namespace quorvel;
using namespace quorvel::test;

namespace {

class ModelListCacheTest : public AiSettingsFixture
{
protected:
    int listings() const
    {
        int count = 0;
        for (const AiStandIn::Request &request : service.requests())
            count += request.path.endsWith("/models") ? 1 : 0;
        return count;
    }

    ManualClockScope clocks;
    AiConnection connection = aiConnection(QStringLiteral("m"), EAiService::otherService, service.address());
};

TEST_F(ModelListCacheTest, TwoCallersAtOnceShareOneListingAndLaterOnesTheKeptList)
{
    auto first = startAi(gateway.modelsOfConnection(connection));
    auto second = startAi(gateway.modelsOfConnection(connection));
    ASSERT_TRUE(spinUntil([&] { return first->done && second->done; }));
    ASSERT_TRUE(first->value && second->value);
    EXPECT_EQ(first->value->size(), 2u);
    EXPECT_EQ(*first->value, *second->value);
    EXPECT_EQ(listings(), 1);

    EXPECT_EQ(awaitTask(gateway.modelsOfConnection(connection)).size(), 2u);
    EXPECT_EQ(listings(), 1);

    // A changed connection, or its caches dropped, lists again.
    AiConnection renamed = connection;
    renamed.name = QStringLiteral("Renamed");
    awaitTask(gateway.modelsOfConnection(renamed));
    EXPECT_EQ(listings(), 2);
    gateway.dropConnectionCaches(connection.id);
    awaitTask(gateway.modelsOfConnection(renamed));
    EXPECT_EQ(listings(), 3);
}

TEST_F(ModelListCacheTest, AFailedListingGivesAnEmptyListAndIsAskedAgain)
{
    service.setScenario([](const AiStandIn::Request &) {
        return AiStandIn::json(nlohmann::ordered_json{{"error", "down"}}, 400);
    });
    EXPECT_TRUE(awaitTask(gateway.modelsOfConnection(connection)).empty());
    service.setScenario([](const AiStandIn::Request &request) { return openAiStyleAnswer(request); });
    EXPECT_EQ(awaitTask(gateway.modelsOfConnection(connection)).size(), 2u);
    EXPECT_EQ(listings(), 2);
}

// However the listing fails, its callers get an empty list and the next one asks again:
// a failure kept as a listing that never ends would leave every model field waiting.
TEST_F(ModelListCacheTest, EveryKindOfFailedListingEndsAndIsAskedAgain)
{
    struct Case
    {
        const char *name;
        AiStandIn::Reply reply;
    };
    AiStandIn::Reply halfway = AiStandIn::json(nlohmann::ordered_json{{"data", nlohmann::ordered_json::array()}});
    halfway.dropHalfway = true;
    AiStandIn::Reply unreadable;
    unreadable.body = "{\"data\": [";
    const Case cases[] = {
        {"refused", AiStandIn::json(nlohmann::ordered_json{{"error", "down"}}, 503)},
        {"cut halfway", halfway},
        {"not JSON", unreadable},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        gateway.dropConnectionCaches(connection.id);
        service.setScenario([reply = c.reply](const AiStandIn::Request &) { return reply; });
        auto failed = startAi(gateway.modelsOfConnection(connection));
        ASSERT_TRUE(runUntil(*clocks.clock, [&] { return failed->done; })) << "the failed listing never ended";
        EXPECT_TRUE(failed->value && failed->value->empty());
        const int asked = listings();
        service.setScenario([](const AiStandIn::Request &request) { return openAiStyleAnswer(request); });
        EXPECT_EQ(awaitTask(gateway.modelsOfConnection(connection)).size(), 2u);
        EXPECT_EQ(listings(), asked + 1);
    }
}

} // namespace
