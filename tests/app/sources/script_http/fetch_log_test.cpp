/*
 * Checks the texts logged for fetches that fail: the one-line summary of a body, the lines for an
 * HTTP error status and the line for a request that got no answer. The bodies are given as text or
 * as JSON, and the results are compared whole.
 */
#include "app/sources/script_http/fetch_log.h"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

TEST(FetchLog, BodySummaryCollapsesWhiteSpaceAndShortens)
{
    QString words;
    // Each round adds 8 characters that collapse to 3, so the 2400 taken below hold 300 words, or
    // 899 characters once collapsed, well over the 600 kept.
    for (int i = 0; words.size() < 3000; ++i)
        words += QStringLiteral("w%1 \t\n   ").arg(i % 10);
    const QString summary = bodySummary(words);
    const QString collapsed = words.left(2400).simplified();
    EXPECT_EQ(summary, collapsed.left(600) + QStringLiteral("…"));

    struct Case
    {
        QString body;
        QString expected;
    };
    // The limit of 600 does not count the ellipsis: 600 characters stay whole, 601 lose one and
    // gain the mark.
    const Case cases[] = {
        {QStringLiteral(" \n\t \u3000 "), QStringLiteral("(an empty body)")},
        {QString(), QStringLiteral("(an empty body)")},
        {QStringLiteral("  short\n\nanswer "), QStringLiteral("short answer")},
        {QString(600, u'x'), QString(600, u'x')},
        {QString(601, u'x'), QString(600, u'x') + QStringLiteral("…")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(bodySummary(c.body), c.expected) << c.body.toStdString();

    EXPECT_EQ(bodySummary(nlohmann::ordered_json{{"error", "slow down"}}), R"({"error":"slow down"})");
    // A null JSON value gives an empty text, not the words for an empty body.
    EXPECT_EQ(bodySummary(nlohmann::ordered_json()), "");
}

TEST(FetchLog, FailureLinesNameTheRequestHeadersAndBody)
{
    const QUrl address(QStringLiteral("https://api.shop.test/find?term=x"));
    // A 404 takes a single line, its headers and body left out.
    EXPECT_EQ(httpFailureLog({"GET", address, 404, {{"content-type", "text/html"}}, "<p>gone</p>"}),
              "HTTP 404 · GET https://api.shop.test/find?term=x");
    EXPECT_EQ(
        httpFailureLog({"POST", address, 500, {{"retry-after", "30"}, {"content-type", "text/plain"}}, "busy \n now"}),
        "HTTP 500 · POST https://api.shop.test/find?term=x\n"
        "  HTTP 500\n"
        "  content-type: text/plain; retry-after: 30\n"
        "  busy now");
    EXPECT_EQ(httpFailureLog({"GET", address, 429, {{"x-other", "1"}}, ""}),
              "HTTP 429 · GET https://api.shop.test/find?term=x\n"
              "  HTTP 429\n"
              "  (an empty body)");
    EXPECT_EQ(noAnswerLog("GET", address, "ConnectionRefusedError", "Connection refused"),
              "no answer · GET https://api.shop.test/find?term=x: ConnectionRefusedError, Connection refused");
}

} // namespace
} // namespace quorvel
