#include "app/keywords/ideas/idea_title.h"

#include <QList>

#include <gtest/gtest.h>

using namespace quorvel;

namespace {

QString repeated(const QString &piece, int times)
{
    QString text;
    for (int i = 0; i < times; ++i)
        text += piece;
    return text;
}

} // namespace

TEST(NormaliseIdeaTitle, CleansSpacesEdgesAndCutsAtCodePoints)
{
    const QString grin = QStringLiteral("😀");
    struct Case
    {
        const char *name;
        QString title;
        std::optional<QString> expected;
    };
    const std::vector<Case> cases = {
        {"quotes, doubled blank and mark", QStringLiteral("  «Nurse  Shift Planner!»"),
         QStringLiteral("Nurse Shift Planner")},
        {"tabs, newlines and no-break spaces", QStringLiteral("a\t\n tiny\u00a0\u00a0habit"),
         QStringLiteral("a tiny habit")},
        {"marks inside stay", QStringLiteral("«2048» game!"), QStringLiteral("2048» game")},
        {"right to left", QStringLiteral("  «מתכנן משמרות»  "), QStringLiteral("מתכנן משמרות")},
        {"digits are kept at the edges", QStringLiteral("...12 steps 3"), QStringLiteral("12 steps 3")},
        {"empty", QString(), std::nullopt},
        {"only marks and blanks", QStringLiteral("  !!! -- "), std::nullopt},
        {"only emoji", repeated(grin, 3), std::nullopt},
        {"exactly the limit", QString(40, QLatin1Char('a')), QString(40, QLatin1Char('a'))},
        {"cut at the last blank within the limit", QString(38, QLatin1Char('a')) + QStringLiteral(" bb cc"),
         QString(38, QLatin1Char('a'))},
        {"blank right at the limit", QString(40, QLatin1Char('a')) + QStringLiteral(" bb"),
         QString(40, QLatin1Char('a'))},
        {"no blank within the limit", QString(41, QLatin1Char('a')) + QStringLiteral(" b"),
         QString(40, QLatin1Char('a'))},
        // 47 code points but 92 UTF-16 units: a cut by units would leave half a pair.
        {"surrogate pairs at the cut", QStringLiteral("x") + repeated(grin, 45) + QStringLiteral("y"),
         QStringLiteral("x") + repeated(grin, 39)},
        {"pair ends the kept part", QString(39, QLatin1Char('a')) + grin + QStringLiteral("b"),
         QString(39, QLatin1Char('a')) + grin},
        {"blank counted in code points",
         repeated(grin, 3) + QStringLiteral("go ") + repeated(grin, 20) + QStringLiteral("z ") +
             QString(30, QLatin1Char('q')),
         QStringLiteral("go ") + repeated(grin, 20) + QStringLiteral("z")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const auto cleaned = normaliseIdeaTitle(c.title);
        EXPECT_EQ(cleaned, c.expected);
        if (cleaned) {
            EXPECT_LE(cleaned->toUcs4().size(), ideaTitleLimit);
            EXPECT_FALSE(cleaned->back().isHighSurrogate());
        }
    }
}
