/*
 * Checks the pieces around a module call: the JSON request that goes out, the error envelope that
 * may come back, and the failure text made from it for the user. Requests are compared as dumped
 * text, so the order of keys counts as much as their values. The last test covers two lookups, the
 * secret values among a module's settings and the data kind of an operation.
 */
#include "app/core/util/json_reader.h"
#include "app/core/util/operation_error.h"
#include "app/sources/calls/module_request.h"
#include "app/sources/markets/market_tables.h"

#include <gtest/gtest.h>

using namespace quorvel;
using json = nlohmann::ordered_json;

namespace {

TEST(ModuleRequest, MarketObjects)
{
    struct Case
    {
        QString code;
        const char *expected;
    };
    // The prefix of the code picks the store, and a bare code such as "us" means the App Store,
    // the one store here whose object has a storefront. Upper case is accepted and comes out in
    // lower case.
    const Case cases[] = {
        {"us", R"({"code":"us","store":"appStore","country":"us","language":"en-US","storefront":"143441-1,29"})"},
        {"GP-US", R"({"code":"gp-us","store":"googlePlay","country":"us","language":"en"})"},
        {"rs-ru", R"({"code":"rs-ru","store":"ruStore","country":"ru","language":"ru"})"},
        {"jp", R"({"code":"jp","store":"appStore","country":"jp","language":"ja","storefront":"143462-9,29"})"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(marketObject(c.code).dump(), c.expected) << c.code.toStdString();
    // The chosen language changes the storefront's middle number from 1 to 34. The choice outlives
    // this test, so the empty map below must clear it before other tests ask for "us".
    applyMarketLanguages({{"us", "ar"}});
    EXPECT_EQ(marketObject("us")["storefront"], "143441-34,29");
    applyMarketLanguages({});
    EXPECT_THROW(marketObject("zz"), OperationError);
}

TEST(ModuleRequest, RequestKeysInOrderLaterOverwriting)
{
    // Both objects set "limit". The later value 9 wins but keeps the place of the first, ahead of
    // "settings".
    const json request = buildModuleRequest(EModuleCall::results, "gp-de", json{{"phrase", "chess"}, {"limit", 5}},
                                            json{{"settings", {{"plan", "free"}}}, {"limit", 9}});
    EXPECT_EQ(request.dump(),
              R"({"format":"quorvel-request","version":1,"operation":"results",)"
              R"("market":{"code":"gp-de","store":"googlePlay","country":"de","language":"de"},)"
              R"("phrase":"chess","limit":9,"settings":{"plan":"free"}})");
}

TEST(ModuleRequest, Envelopes)
{
    struct Case
    {
        const char *answer;
        std::optional<AnswerError> error;
        QString readFault; // path and problem when the envelope does not read
    };
    using ms = std::chrono::milliseconds;
    // retryAfter is in seconds, so 2.5 becomes 2500 ms, and 0 counts as no hint. A kind that is
    // absent, unusable here or in the wrong case falls back to failed. An error wins over results
    // beside it, a top-level list has no envelope, and a null error is a fault rather than no
    // error.
    const Case cases[] = {
        {R"({"ranking": []})", std::nullopt, ""},
        {R"([{"error": {}}])", std::nullopt, ""},
        {R"({"error": {}})", AnswerError{StoreFailure::failed, "", std::nullopt}, ""},
        {R"({"error": {"kind": "limited", "retryAfter": 2.5}})", AnswerError{StoreFailure::limited, "", ms(2500)}, ""},
        {R"({"error": {"kind": "limited", "retryAfter": 0}})", AnswerError{StoreFailure::limited, "", std::nullopt},
         ""},
        {R"({"error": {"kind": "badKey", "message": 401}})", AnswerError{StoreFailure::badKey, "401", std::nullopt},
         ""},
        {R"({"error": {"kind": "unusable", "message": "x"}})", AnswerError{StoreFailure::failed, "x", std::nullopt},
         ""},
        {R"({"error": {"kind": "Limited"}})", AnswerError{StoreFailure::failed, "", std::nullopt}, ""},
        {R"({"error": {"kind": "notFound"}, "ranking": []})", AnswerError{StoreFailure::notFound, "", std::nullopt},
         ""},
        {R"({"error": null})", std::nullopt, "error: not an object"},
        {R"({"error": {"retryAfter": "soon"}})", std::nullopt, "error.retryAfter: not a number"},
    };
    for (const Case &c : cases) {
        try {
            EXPECT_EQ(answerErrorOf(json::parse(c.answer)), c.error) << c.answer;
            // Needed because the rows that expect a fault hold no error: an envelope that wrongly
            // read as fine would match them in the line above.
            EXPECT_TRUE(c.readFault.isEmpty()) << c.answer;
        } catch (const JsonReadError &error) {
            EXPECT_EQ(error.path() + ": " + error.problem(), c.readFault) << c.answer;
        }
    }
}

TEST(ModuleRequest, FailuresShownToTheUser)
{
    struct Case
    {
        AnswerError error;
        QString text;
    };
    // The module's own message replaces the standard text for its kind. A wrong key also gets the
    // way to the setting, and a secret inside a message is replaced by three dots while the words
    // around it stay.
    const Case cases[] = {
        {{StoreFailure::failed, "", std::nullopt}, "Fake store: "},
        {{StoreFailure::limited, "", std::nullopt}, "Fake store: too many requests, the source turns them away"},
        {{StoreFailure::limited, "slow down", std::nullopt}, "Fake store: slow down"},
        {{StoreFailure::badKey, "", std::nullopt},
         "Fake store: wrong key \u2014 Settings \u2192 Data sources \u2192 Fake store"},
        {{StoreFailure::badKey, "key sk-12345 expired", std::nullopt},
         "Fake store: key \u2022\u2022\u2022 expired \u2014 Settings \u2192 Data sources \u2192 Fake store"},
        {{StoreFailure::offline, "no route to sk-12345", std::nullopt}, "Fake store: no route to \u2022\u2022\u2022"},
    };
    for (const Case &c : cases) {
        const SourceError error = describeSourceFailure("Fake store", c.error, {"sk-12345", "abc"});
        EXPECT_EQ(error.message(), c.text);
        EXPECT_EQ(error.kind(), c.error.kind);
    }
    // The waiting time is carried on the error itself and not only in words, so a caller can act
    // on it.
    EXPECT_EQ(describeSourceFailure("M", {StoreFailure::limited, "", std::chrono::milliseconds(7000)}, {}).retryAfter(),
              std::chrono::milliseconds(7000));
}

TEST(ModuleRequest, SecretsAndDataKinds)
{
    ModuleManifest manifest;
    for (auto [key, secret] : {std::pair{"plan", false}, {"token", true}, {"spare", true}, {"apiKey", true}}) {
        ManifestSetting setting;
        setting.key = key;
        setting.secret = secret;
        manifest.settings.push_back(setting);
    }
    ModuleSettingsMap values{
        {"apiKey", QString("k-1")}, {"plan", QString("free")}, {"token", QString("t-2")}, {"spare", 3.0}};
    // The order follows the manifest, where the token comes before the API key, and not the values
    // map. "plan" is not secret, and "spare" is left out because its value is a number, not a
    // text.
    EXPECT_EQ(secretSettingValues(manifest, values), (QStringList{"t-2", "k-1"}));
    EXPECT_EQ(dataKindOfOperation(EModuleCall::chart), DataKind::chart);
    // Not every operation has a data kind, so callers must handle an empty result.
    EXPECT_EQ(dataKindOfOperation(EModuleCall::numbers), std::nullopt);
    EXPECT_EQ(dataKindOfOperation(EModuleCall::ideas), std::nullopt);
}

} // namespace
