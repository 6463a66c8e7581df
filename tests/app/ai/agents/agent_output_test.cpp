// Reading agent output, and what a failed run tells the user.

#include "app/ai/agents/agent_output.h"

#include <gtest/gtest.h>

using namespace quorvel;

// Checks how the text of a finished agent run is turned into an error for the user, and how JSON
// is picked out of agent output. Failures are recognised by phrases in the output or in a separate
// detail; what matches nothing becomes a general failure with the exit code and a reason. The JSON
// readers skip or refuse what is no object.
TEST(AgentOutput, ClassifiesFailedRunsInOrder)
{
    struct Case
    {
        const char *label;
        AgentRunResult result;
        QString detail;
        AiErrorKind kind;
        QString message;
    };
    // The quoted “claude” is the command to type, while Claude is the name shown; the two are
    // passed separately.
    const QString signIn = QStringLiteral("You are not signed in to Claude. Run “claude” in a terminal, then repeat.");
    const QString longReason = QString(301, QLatin1Char('r'));
    // Phrases match in any letter case, and "login" and "required" may stand on different lines. A
    // detail counts even with exit code 0. With no detail, the reason is the last non-blank line
    // of the output, trimmed, so "the last words" is chosen over "warning". A reason of 300
    // characters stays whole; one of 301 is cut to 300 and gets an ellipsis.
    const std::vector<Case> cases = {
        {"capital Please run /login", {1, "", "Please run /login first"}, "", AiErrorKind::notSignedIn, signIn},
        {"login and required apart",
         {1, "Login failed.\nA key is required.", ""},
         "",
         AiErrorKind::notSignedIn,
         signIn},
        {"detail first", {0, "", ""}, "Invalid API key · Fix external API key", AiErrorKind::notSignedIn, signIn},
        {"limit",
         {1, "", "Claude AI usage limit reached|1700000000"},
         "",
         AiErrorKind::limited,
         "The limit of your Claude plan is reached. It works again once the limit resets."},
        {"credits",
         {1, "Credit balance is too low", ""},
         "",
         AiErrorKind::noCredits,
         "The Claude account has run out of funds."},
        {"last line of the output",
         {2, "first\n  the last words  \n\n", "warning"},
         "",
         AiErrorKind::failed,
         "Claude failed (exit code 2): the last words"},
        {"nothing printed", {1, "", ""}, "", AiErrorKind::failed, "Claude failed (exit code 1): no output"},
        {"300 whole",
         {1, "", ""},
         QString(300, QLatin1Char('r')),
         AiErrorKind::failed,
         "Claude failed (exit code 1): " + QString(300, QLatin1Char('r'))},
        {"301 cut",
         {1, "", ""},
         longReason,
         AiErrorKind::failed,
         "Claude failed (exit code 1): " + longReason.left(300) + QStringLiteral("…")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        const AiError error =
            classifyAgentFailure(c.result, c.detail, QStringLiteral("claude"), QStringLiteral("Claude"));
        EXPECT_EQ(error.kind(), c.kind);
        EXPECT_EQ(error.message(), c.message);
    }
}

TEST(AgentOutput, ReadsObjectsAndEventLines)
{
    EXPECT_EQ(decodeJsonObject(QStringLiteral("  {\"a\":1}\n")), AiJson({{"a", 1}}));
    // Valid JSON is not enough: an array is refused just like the broken text below.
    EXPECT_FALSE(decodeJsonObject(QStringLiteral("[1]")));
    EXPECT_FALSE(decodeJsonObject(QStringLiteral("{\"a\":")));
    // Of five lines two remain. Plain text, the array and the broken object are skipped without
    // ending the reading, blanks around a line do no harm, and the last line needs no line break.
    const auto events = jsonLinesOf(QStringLiteral("noise\n {\"type\":\"a\"} \n[1,2]\n{bad\n{\"type\":\"b\"}"));
    // Stops here on a wrong count, since the next lines index both events.
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0]["type"], "a");
    EXPECT_EQ(events[1]["type"], "b");
}
