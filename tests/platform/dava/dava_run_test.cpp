// The dava_run tool, run as a real process over a folder of scripts.

#include "tests/support/test_support.h"

#include <QProcess>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace {

struct ToolRun
{
    int exitCode = -1;
    std::string out, err;
};

ToolRun davaRun(const QStringList &args)
{
    QProcess p;
    p.start(QStringLiteral(DAVA_RUN_PATH), args);
    EXPECT_TRUE(p.waitForFinished(20000));
    return ToolRun{p.exitCode(), p.readAllStandardOutput().trimmed().toStdString(),
                   p.readAllStandardError().trimmed().toStdString()};
}

struct ToolCase
{
    std::vector<const char *> args; // after the folder
    int exitCode;
    const char *out; // standard output, or standard error when the exit code is not 0
};

class DavaRun : public testing::TestWithParam<ToolCase>
{};

TEST_P(DavaRun, PrintsThePlainResultOrTheError)
{
    QStringList args{quorvel::test::fixturePath(QStringLiteral("dava/tool"))};
    for (const char *a : GetParam().args)
        args << QString::fromUtf8(a);
    ToolRun r = davaRun(args);
    EXPECT_EQ(r.exitCode, GetParam().exitCode) << r.err;
    EXPECT_EQ(GetParam().exitCode == 0 ? r.out : r.err, GetParam().out);
}

INSTANTIATE_TEST_SUITE_P(
    Tool, DavaRun,
    testing::Values(
        ToolCase{{"main.ht"}, 0, R"({"total":55,"squares":[1,4,9]})"},
        ToolCase{{"main.ht", "main", "4"}, 0, R"({"total":10,"squares":[1,4,9]})"},
        ToolCase{{"main.ht", "greet", R"({"name":"Ann","market":{"code":"us"}})"}, 0, R"("Hello, Ann from us")"},
        ToolCase{{"main.ht", "sumTo", "3"}, 0, "6"},
        ToolCase{{"main.ht", "broken", "{}"}, 1, "/module/main.ht:8:11: The struct has no member 'missing'"},
        ToolCase{{"main.ht", "nothing"}, 1, "There is no function 'nothing'"},
        ToolCase{{"main.ht", "greet", "{bad"}, 1, "Not JSON: {bad"},
        ToolCase{{"missing.ht"}, 1, "The folder has no missing.ht"}));

TEST(DavaRunListings, TokensAndDeclarations)
{
    const QString file = quorvel::test::fixturePath(QStringLiteral("dava/tool/util/math.ht"));
    ToolRun tokens = davaRun({QStringLiteral("--tokens"), file});
    ASSERT_EQ(tokens.exitCode, 0) << tokens.err;
    auto list = nlohmann::json::parse(tokens.out);
    ASSERT_FALSE(list.empty());
    EXPECT_EQ(list.front()["text"], "fun");
    EXPECT_EQ(list.back()["kind"], "eof");

    ToolRun decls = davaRun({QStringLiteral("--declarations"), file});
    ASSERT_EQ(decls.exitCode, 0) << decls.err;
    auto outline = nlohmann::json::parse(decls.out);
    ASSERT_EQ(outline["declarations"].size(), 2u);
    EXPECT_EQ(outline["declarations"][0]["name"], "sumTo");
    EXPECT_EQ(outline["declarations"][1]["name"], "square");
    EXPECT_EQ(outline["declarations"][1]["line"], 6);
    EXPECT_TRUE(outline["errors"].empty());
}

} // namespace
