#include "app/ai/actions/tool_arguments.h"

#include "app/core/util/operation_error.h"

#include <gtest/gtest.h>

#include <functional>

using namespace quorvel;

namespace {

TrackedApp appIn(EStore store, QStringList markets)
{
    TrackedApp app;
    app.id = QStringLiteral("a");
    app.name = QStringLiteral("Tally");
    app.store = store;
    app.markets = std::move(markets);
    return app;
}

// The failure of a call, or none when it succeeded.
std::optional<OperationError> failureOf(const std::function<void()> &call)
{
    try {
        call();
    } catch (const OperationError &error) {
        return error;
    }
    return std::nullopt;
}

ToolArgs parsed(const char *json)
{
    return ToolArgs::parse(json);
}

} // namespace

TEST(ToolArguments, OptionalTexts)
{
    const auto args = parsed(R"({"a": "  x  ", "empty": "", "n": null, "num": 3, "list": ["x"]})");
    EXPECT_EQ(toolArgOptionalText(args, "a"), QStringLiteral("x"));
    EXPECT_EQ(toolArgOptionalText(args, "empty"), QString());
    EXPECT_FALSE(toolArgOptionalText(args, "n"));
    EXPECT_FALSE(toolArgOptionalText(args, "absent"));
    EXPECT_TRUE(hasToolArg(args, "num"));
    EXPECT_FALSE(hasToolArg(args, "n"));
    for (const char *name : {"num", "list"}) {
        const auto error = failureOf([&] { toolArgOptionalText(args, name); });
        ASSERT_TRUE(error) << name;
        EXPECT_EQ(error->kind(), EActionFailure::invalid);
        EXPECT_EQ(error->message(), QString::fromLatin1(name) + " has a wrong value.");
    }
    // Arguments that are not even an object hold nothing.
    EXPECT_FALSE(toolArgOptionalText(parsed("[1, 2]"), "a"));
}

TEST(ToolArguments, MarketsOfAnApp)
{
    struct Case
    {
        EStore store;
        QStringList markets;
        const char *value;
        const char *market; // null: not found
    };
    const Case cases[] = {
        {EStore::appStore, {"us", "de"}, "de", "de"},
        {EStore::appStore, {"us", "de"}, " US ", "us"},
        {EStore::googlePlay, {"gp-us", "gp-de"}, "de", "gp-de"},
        {EStore::googlePlay, {"gp-us"}, "gp-us", "gp-us"},
        {EStore::appStore, {"us", "de"}, "gp-de", "de"},
        {EStore::ruStore, {"rs-ru"}, "ru", "rs-ru"},
        {EStore::googlePlay, {"gp-us"}, "fr", nullptr},
        {EStore::appStore, {"us"}, "gp-", nullptr},
    };
    for (const auto &c : cases) {
        const auto app = appIn(c.store, c.markets);
        if (c.market) {
            EXPECT_EQ(appMarketArg(app, c.value), QString::fromLatin1(c.market)) << c.value;
            continue;
        }
        const auto error = failureOf([&] { appMarketArg(app, c.value); });
        ASSERT_TRUE(error) << c.value;
        EXPECT_EQ(error->kind(), EActionFailure::notFound);
        EXPECT_EQ(error->message(), QStringLiteral("Tally does not track the market ") + c.value + ".");
        EXPECT_EQ(error->hint(), "The markets of this app: " + c.markets.join(", ") + ".");
    }
    const auto app = appIn(EStore::googlePlay, {"gp-us"});
    EXPECT_FALSE(optionalAppMarketArg(app, parsed(R"({"market": ""})")));
    EXPECT_FALSE(optionalAppMarketArg(app, parsed(R"({})")));
    EXPECT_EQ(optionalAppMarketArg(app, parsed(R"({"market": "US"})")), QStringLiteral("gp-us"));
    EXPECT_TRUE(failureOf([&] { optionalAppMarketArg(app, parsed(R"({"market": 7})")); }));
}

TEST(ToolArguments, KeywordObjects)
{
    EXPECT_TRUE(keywordsArgObjects(parsed(R"({"keywords": []})")).empty());
    const auto two = keywordsArgObjects(parsed(R"({"keywords": [{"phrase": "a"}, {}]})"));
    ASSERT_EQ(two.size(), 2u);
    EXPECT_EQ(two[0]["phrase"], "a");
    struct Case
    {
        const char *args;
        const char *message;
    };
    for (const auto &c :
         {Case{R"({"keywords": ["a"]})", "keywords has a wrong value."},
          Case{R"({"keywords": "a"})", "keywords has a wrong value."},
          Case{R"({"keywords": [{}, 3]})", "keywords has a wrong value."}, Case{R"({})", "keywords is missing."},
          Case{R"({"keywords": null})", "keywords is missing."}}) {
        const auto error = failureOf([&] { keywordsArgObjects(parsed(c.args)); });
        ASSERT_TRUE(error) << c.args;
        EXPECT_EQ(error->kind(), EActionFailure::invalid);
        EXPECT_EQ(error->message(), QString::fromLatin1(c.message));
        EXPECT_FALSE(error->hint());
        EXPECT_TRUE(error->choices().empty());
    }
    TaskRecord task;
    task.kind = ETaskKind::findKeywords;
    EXPECT_TRUE(isFindKeywordsTask(task));
    task.kind = ETaskKind::bringKeywords;
    EXPECT_FALSE(isFindKeywordsTask(task));
}
