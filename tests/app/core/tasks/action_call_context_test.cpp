/*
 * Checks what chatToolContext passes to the chat's text callback when progress is reported:
 * "done/total" if there is a total above 0, otherwise the step, and nothing for an empty or absent
 * step.
 */
#include "app/core/tasks/action_call_context.h"

#include <gtest/gtest.h>

namespace quorvel::test {
namespace {

TEST(ActionCallContextTest, TheChatHearsCountsOrTheStep)
{
    struct Case
    {
        const char *name;
        std::optional<int> done;
        std::optional<int> total;
        std::optional<QString> step;
        // A list, so that an empty one stands for no call at all: an empty step must not arrive as
        // an empty text.
        QStringList heard;
    };
    const std::vector<Case> cases = {
        {"a count of a total", 3, 10, QStringLiteral("Reading"), {"3/10"}},
        {"a total of 0 gives the step", 0, 0, QStringLiteral("Reading cards"), {"Reading cards"}},
        {"a count without a total gives the step", 4, std::nullopt, QStringLiteral("Asking"), {"Asking"}},
        {"an empty step is not passed on", std::nullopt, std::nullopt, QString(), {}},
        {"nothing reported", std::nullopt, std::nullopt, std::nullopt, {}},
    };
    auto token = std::make_shared<CancelToken>();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QStringList heard;
        const ActionCallContext context = chatToolContext(token, [&](const QString &text) { heard << text; });
        EXPECT_EQ(context.origin, EActionOrigin::chat);
        EXPECT_EQ(context.token, token);
        context.progress(c.done, c.total, c.step);
        EXPECT_EQ(heard, c.heard);
    }
}

} // namespace
} // namespace quorvel::test
