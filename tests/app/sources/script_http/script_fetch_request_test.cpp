/*
 * Checks how the JSON object a script passes to fetch becomes a request: its timeout, address,
 * method, headers and body. Input that cannot be sent is refused by an exception before any
 * network is used, so no server is needed here. The second argument is the time the module has for
 * its whole answer.
 */
#include "app/sources/script_http/script_fetch_request.h"

#include <QUrlQuery>

#include <gtest/gtest.h>

#include <limits>

namespace quorvel {
namespace {

using nlohmann::ordered_json;
using std::chrono::milliseconds;
using std::chrono::seconds;

TEST(ScriptFetchRequest, TimeoutIsHeldToTheAnswerLimitAndDefaultsToTwentySeconds)
{
    struct Case
    {
        ordered_json timeout;
        seconds answerLimit;
        milliseconds expected;
    };
    // 90 s is cut to the limit of 30 s, and 0.4 ms becomes 1 ms, so a tiny timeout does not turn
    // into 0. Zero, negative, non-finite and non-number values count as not given, and the 20 s
    // they fall back to is not cut to the limit of 10 s.
    const Case cases[] = {
        {90, seconds(30), milliseconds(30'000)},
        {2.5, seconds(30), milliseconds(2'500)},
        {0.0004, seconds(30), milliseconds(1)},
        {0.0016, seconds(30), milliseconds(2)},
        {0, seconds(10), milliseconds(20'000)},
        {-5, seconds(10), milliseconds(20'000)},
        {"5", seconds(10), milliseconds(20'000)},
        {nullptr, seconds(10), milliseconds(20'000)},
        {std::numeric_limits<double>::infinity(), seconds(10), milliseconds(20'000)},
        {std::numeric_limits<double>::quiet_NaN(), seconds(10), milliseconds(20'000)},
    };
    for (const Case &c : cases)
        EXPECT_EQ(scriptFetchTimeout(c.timeout, c.answerLimit), c.expected) << c.timeout.dump();

    EXPECT_EQ(readScriptFetchRequest({{"url", "https://a.test/"}}, seconds(10)).timeout, milliseconds(20'000));
    EXPECT_EQ(readScriptFetchRequest({{"url", "https://a.test/"}, {"timeout", 90}}, seconds(30)).timeout,
              milliseconds(30'000));
}

TEST(ScriptFetchRequest, BadAddressesAndMethodsAreRefusedWithTheirTexts)
{
    struct Case
    {
        ordered_json request;
        const char *message;
    };
    // An address that is no string is shown as its JSON text. The method is put in upper case
    // before it is checked, so put is refused as PUT.
    const Case cases[] = {
        {ordered_json::object(), "not a web address: “”"},
        {{{"url", "/relative/path"}}, "not a web address: “/relative/path”"},
        {{{"url", "ftp://a.test/file"}}, "not a web address: “ftp://a.test/file”"},
        {{{"url", "https://"}}, "not a web address: “https://”"},
        {{{"url", 42}}, "not a web address: “42”"},
        {{{"url", "https://a.test/"}, {"method", "put"}}, "only GET and POST, not PUT"},
        {{{"url", "https://a.test/"}, {"method", "DELETE"}}, "only GET and POST, not DELETE"},
    };
    for (const Case &c : cases) {
        try {
            readScriptFetchRequest(c.request, seconds(30));
            // Reached only when the request was accepted, which is the failure here.
            ADD_FAILURE() << "accepted " << c.request.dump();
        } catch (const ScriptFetchError &error) {
            EXPECT_EQ(error.message().toStdString(), c.message);
            // The script's input is at fault, not the connection.
            EXPECT_FALSE(error.offline());
        }
    }
}

TEST(ScriptFetchRequest, QueryFormHeadersAndMethodAreRead)
{
    // The query object is merged into the address: term replaces the value already there, keep is
    // left alone, and numbers and booleans become text.
    const auto request = readScriptFetchRequest({{"url", "https://a.test/find?term=old&keep=1"},
                                                 {"query", {{"term", "new one"}, {"limit", 10}, {"exact", true}}},
                                                 {"method", "post"},
                                                 {"headers", {{"x-count", 3}, {"accept", "text/plain"}}},
                                                 {"form", {{"q", "a+b=c&d"}, {"n", 1.5}}}},
                                                seconds(30));

    const QUrlQuery query(request.address);
    EXPECT_EQ(query.queryItemValue("term", QUrl::FullyDecoded), "new one");
    EXPECT_EQ(query.queryItemValue("keep"), "1");
    EXPECT_EQ(query.queryItemValue("limit"), "10");
    EXPECT_EQ(query.queryItemValue("exact"), "true");
    EXPECT_EQ(query.allQueryItemValues("term").size(), 1);
    EXPECT_EQ(request.method, "POST");
    // Signs that would split the form are escaped inside a value, so a+b=c&d stays one field.
    EXPECT_EQ(request.body, "q=a%2Bb%3Dc%26d&n=1.5");
    // Compared in order: the script's headers as given, then the content type that the form adds.
    const std::vector<std::pair<QByteArray, QByteArray>> headers{
        {"x-count", "3"},
        {"accept", "text/plain"},
        {"content-type", "application/x-www-form-urlencoded; charset=utf-8"}};
    EXPECT_EQ(request.headers, headers);

    // A content type of the script's own, in any case, keeps the form's from being added. An empty
    // form still counts as a form, with an empty body.
    const auto own = readScriptFetchRequest(
        {{"url", "https://a.test/"}, {"headers", {{"Content-Type", "text/x"}}}, {"form", ordered_json::object()}},
        seconds(30));
    EXPECT_EQ(own.body, "");
    ASSERT_EQ(own.headers.size(), 1u);
    EXPECT_EQ(own.headers[0].second, "text/x");

    // A string body is sent as it is; other JSON, as in the next check, is sent as its compact
    // text.
    EXPECT_EQ(readScriptFetchRequest({{"url", "https://a.test/"}, {"body", "plain text"}}, seconds(30)).body,
              "plain text");
    EXPECT_EQ(readScriptFetchRequest({{"url", "https://a.test/"}, {"body", {{"a", 1}}}}, seconds(30)).body,
              R"({"a":1})");
    EXPECT_EQ(readScriptFetchRequest({{"url", "https://a.test/"}}, seconds(30)).method, "GET");
}

} // namespace
} // namespace quorvel
