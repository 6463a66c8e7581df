/*
 * Checks normaliseIdeaTitle in two ways. The first test holds a table of titles with hand-written
 * results, covering blanks, trimmed edges and the cut at ideaTitleLimit. The second runs a list of
 * Unicode titles through a regular expression in Node.js and expects the C++ result to match, so
 * it needs a `node` program on the path. In both, a title with no letter or digit left must come
 * back as nullopt.
 */
#include "app/keywords/ideas/idea_title.h"

#include <QList>
#include <QProcess>

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

using namespace quorvel;

namespace {

// QString(n, ch) repeats a single UTF-16 unit, so an emoji, which takes two, has to be appended as
// a string.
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
        // nullopt means nothing was left to keep; an empty string in its place would fail the
        // comparison.
        std::optional<QString> expected;
    };
    // The last case tells the two ways of counting apart: without its leading emoji, "go ", 20
    // emoji and "z" are 24 code points but 44 UTF-16 units. Counting units against a limit of 40
    // would miss the blank after "z" and fall back to the one after "go".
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
            // toUcs4 gives one element per code point, so 40 emoji count as 40 although
            // QString::size() would say 80.
            EXPECT_LE(cleaned->toUcs4().size(), ideaTitleLimit);
            // A high surrogate at the end would mean the cut fell inside a pair.
            EXPECT_FALSE(cleaned->back().isHighSurrogate());
        }
    }
}

// The letters and digits at the edges are the Unicode ones that JavaScript's
// /^[^\p{L}\p{N}]+|[^\p{L}\p{N}]+$/gu sees, across scripts, marks and pairs.
TEST(NormaliseIdeaTitle, AgreesWithJavaScriptOnLettersAndDigits)
{
    // Keep these titles shorter than ideaTitleLimit: the script trims and collapses blanks but
    // never cuts, so a longer title would differ for that reason alone.
    const QStringList titles = {
        QStringLiteral("e\u0301clair\u0301"),
        QStringLiteral("²³ power¹"),
        QStringLiteral("١٢٣ أرقام؟"),
        QStringLiteral("ทดสอบ ไทย่"),
        QStringLiteral("हिन्दी ऐप।"),
        QStringLiteral("Ⅻ roman ⅻ"),
        QStringLiteral("_under_score_"),
        QStringLiteral("🩺 Nurse 🩺"),
        QStringLiteral("‹›«»"),
        QStringLiteral("\u200Bzero width\u200B"),
        QStringLiteral("𝒜lpha 𝟘"),
        QStringLiteral("«漢字・かな»"),
        QStringLiteral("  a\u2003\u3000b  "),
    };
    nlohmann::json input = nlohmann::json::array();
    for (const auto &title : titles)
        input.push_back(title.toStdString());
    QProcess node;
    // The arguments reach node without a shell, so the titles need no quoting. After `-e`,
    // process.argv[1] is the first extra argument, here the JSON array.
    node.start(QStringLiteral("node"),
               {QStringLiteral("-e"),
                QStringLiteral("const edges = /^[^\\p{L}\\p{N}]+|[^\\p{L}\\p{N}]+$/gu;\n"
                               "const out = JSON.parse(process.argv[1]).map(t => {\n"
                               "  const c = t.replace(/\\s+/gu, ' ').replace(edges, '').trim();\n"
                               "  return c === '' ? null : c; });\n"
                               "console.log(JSON.stringify(out));\n"),
                QString::fromStdString(input.dump())});
    // False on a timeout and also when node could not be started, so a machine without it fails
    // here.
    ASSERT_TRUE(node.waitForFinished(30000));
    ASSERT_EQ(node.exitCode(), 0) << node.readAllStandardError().toStdString();
    const auto expected = nlohmann::json::parse(node.readAllStandardOutput().toStdString());
    // Results are matched to titles by index, so the counts must agree before the loop.
    ASSERT_EQ(expected.size(), size_t(titles.size()));
    for (qsizetype i = 0; i < titles.size(); ++i) {
        SCOPED_TRACE(titles[i].toStdString());
        const auto cleaned = normaliseIdeaTitle(titles[i]);
        // The script's null stands for nullopt. Otherwise a missing C++ result becomes an empty
        // string, which can't equal the non-empty expected text.
        if (expected[size_t(i)].is_null())
            EXPECT_FALSE(cleaned);
        else
            EXPECT_EQ(cleaned.value_or(QString()).toStdString(), expected[size_t(i)].get<std::string>());
    }
}
