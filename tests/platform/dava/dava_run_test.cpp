// The dava_run tool, run as a real process over a folder of scripts.

#include "tests/support/test_support.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

extern char **environ;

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

// The peak resident memory of one dava_run, in bytes, and its exit code.
struct PeakRun
{
    int exitCode = -1;
    long long peakBytes = 0;
};

PeakRun davaRunPeak(const std::vector<std::string> &args)
{
    std::vector<std::string> all{DAVA_RUN_PATH};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char *> argv;
    for (std::string &a : all)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    PeakRun run;
    if (posix_spawn(&pid, DAVA_RUN_PATH, &actions, nullptr, argv.data(), environ) != 0) {
        ADD_FAILURE() << "cannot start dava_run";
        return run;
    }
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.peakBytes = usage.ru_maxrss * 1024ll;
    return run;
}

void writeScript(const QString &folder, const QByteArray &text)
{
    QFile f(folder + QStringLiteral("/main.ht"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
}

// A few MiB of script text can make hundreds of MiB of tokens and tree: compiling counts
// against the memory limit and stops at it, also for text that packs well in a zip.
TEST(DavaRunMemory, CompilingAHugeScriptStaysWithinTheMemoryLimit)
{
    constexpr int kLimitMiB = 32;
    constexpr int kTextBytes = 4 << 20;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folder = dir.path();
    const QByteArray main = "\nfun main() => 1;\n";
    // the same amount of text in one comment: what the tool itself holds of the file
    writeScript(folder, "//" + QByteArray(kTextBytes, 'x') + main);
    PeakRun baseline = davaRunPeak({folder.toStdString(), "main.ht"});
    ASSERT_EQ(baseline.exitCode, 0);

    const QByteArray shapes[] = {
        QByteArray(kTextBytes, ';'),
        QByteArray("fun f(a) { return [a, a + 1, {k: a}]; }\n").repeated(kTextBytes / 40),
    };
    for (const QByteArray &shape : shapes) {
        writeScript(folder, shape + main);
        ToolRun r =
            davaRun({QStringLiteral("--memory-limit"), QString::number(kLimitMiB), folder, QStringLiteral("main.ht")});
        EXPECT_EQ(r.exitCode, 1) << shape.left(40).toStdString();
        EXPECT_NE(r.err.find("/module/main.ht: Out of memory: compiling a script of"), std::string::npos) << r.err;
        PeakRun limited = davaRunPeak({"--memory-limit", std::to_string(kLimitMiB), folder.toStdString(), "main.ht"});
        EXPECT_LE(limited.peakBytes - baseline.peakBytes, (long long)(1.1 * (kLimitMiB << 20)))
            << shape.left(40).toStdString() << ": peak " << (limited.peakBytes >> 20) << " MiB against "
            << (baseline.peakBytes >> 20) << " MiB";
    }
}

} // namespace
