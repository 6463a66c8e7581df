// The dava_run tool, run as a real process over a folder of scripts.

#include "tests/support/test_support.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <unistd.h>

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

// The peak resident memory of one dava_run, in bytes, as GNU time measures it: its own
// child starts from time's small process, so the figure is dava_run's alone.
struct PeakRun
{
    int exitCode = -1;
    long long peakBytes = 0;
};

constexpr const char *kTimeTool = "/usr/bin/time";

// Whether peak memory tells anything: AddressSanitizer's shadow memory and quarantine
// multiply what a process holds.
bool peakMemoryIsMeaningful()
{
#if defined(__SANITIZE_ADDRESS__)
    return false;
#else
    return access(kTimeTool, X_OK) == 0;
#endif
}

PeakRun davaRunPeak(const QStringList &args)
{
    PeakRun run;
    QTemporaryDir dir;
    const QString report = dir.path() + QStringLiteral("/peak");
    QProcess p;
    p.start(QString::fromLatin1(kTimeTool),
            QStringList{QStringLiteral("-f"), QStringLiteral("%M"), QStringLiteral("-o"), report,
                        QStringLiteral(DAVA_RUN_PATH)} +
                args);
    EXPECT_TRUE(p.waitForFinished(60000));
    run.exitCode = p.exitCode();
    QFile f(report);
    if (f.open(QIODevice::ReadOnly)) {
        // the last line is the figure; a failed command adds a line before it
        QList<QByteArray> lines = f.readAll().trimmed().split('\n');
        run.peakBytes = lines.last().trimmed().toLongLong() * 1024;
    }
    EXPECT_GT(run.peakBytes, 0) << "no figure from " << kTimeTool;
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
    if (!peakMemoryIsMeaningful())
        GTEST_SKIP() << "needs " << kTimeTool << " (scripts/deps.sh installs it) and a build without AddressSanitizer";
    PeakRun baseline = davaRunPeak({folder, QStringLiteral("main.ht")});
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
        PeakRun limited = davaRunPeak(
            {QStringLiteral("--memory-limit"), QString::number(kLimitMiB), folder, QStringLiteral("main.ht")});
        EXPECT_LE(limited.peakBytes - baseline.peakBytes, (long long)(1.1 * (kLimitMiB << 20)))
            << shape.left(40).toStdString() << ": peak " << (limited.peakBytes >> 20) << " MiB against "
            << (baseline.peakBytes >> 20) << " MiB";
    }
}

// Scripts that grow until the limit stops them, each in its own kind of value: what the
// process holds when the limit error comes stays within a tenth over the limit.
TEST(DavaRunMemory, GrowingValuesStayWithinTheMemoryLimit)
{
    constexpr int kLimitMiB = 64;
    const char *scripts[] = {
        "fun main() { var l = []; while (true) l.add([1, 2, 3]); }",
        "fun main() { var l = []; var i = 0; while (true) { l.add([i]); i++; } }",
        "fun main() { var l = []; var i = 0; while (true) { l.add('x${i}'); i++; } }",
        "fun main() { var l = []; var i = 0; while (true) { l.add(i.toString()); i++; } }",
        "fun main() { var l = []; while (true) l.add('x'.padLeft(100, 'y')); }",
        "fun main() { var l = []; while (true) l.add('a b c d e f g h'.split(' ')); }",
        "fun main() { var l = []; while (true) l.add({a: 1}); }",
        "fun main() { var m = {}; var i = 0; while (true) { m['k${i}'] = i; i++; } }",
        "fun main() { var l = []; while (true) l.add(() => 1); }",
        "class P { var x = 1; var y = 2; }\nfun main() { var l = []; while (true) l.add(P()); }",
        "fun main() { var l = List.filled(100000, 0); var r = []; while (true) r.add(l.sublist(0, 1000)); }",
    };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folder = dir.path();
    writeScript(folder, "fun main() => 1;\n");
    if (!peakMemoryIsMeaningful())
        GTEST_SKIP() << "needs " << kTimeTool << " (scripts/deps.sh installs it) and a build without AddressSanitizer";
    PeakRun baseline =
        davaRunPeak({QStringLiteral("--memory-limit"), QString::number(kLimitMiB), folder, QStringLiteral("main.ht")});
    ASSERT_EQ(baseline.exitCode, 0);
    for (const char *script : scripts) {
        writeScript(folder, script);
        ToolRun r =
            davaRun({QStringLiteral("--memory-limit"), QString::number(kLimitMiB), folder, QStringLiteral("main.ht")});
        EXPECT_EQ(r.err, "Out of memory: the script uses more than 64 MiB") << script;
        PeakRun limited = davaRunPeak(
            {QStringLiteral("--memory-limit"), QString::number(kLimitMiB), folder, QStringLiteral("main.ht")});
        EXPECT_LE(limited.peakBytes - baseline.peakBytes, (long long)(1.1 * (kLimitMiB << 20)))
            << script << ": peak " << (limited.peakBytes >> 20) << " MiB against " << (baseline.peakBytes >> 20)
            << " MiB";
    }
}

// A long chain of classes with one field each: the classes, their names and the fields of
// every instance count against the limit, whether compiling or making instances stops first.
TEST(DavaRunMemory, ClassChainsStayWithinTheMemoryLimit)
{
    struct Case
    {
        int classes;
        int limitMiB;
    };
    const Case cases[] = {{20'000, 64}, {20'000, 128}, {300'000, 64}, {300'000, 128}, {300'000, 256}};
    if (!peakMemoryIsMeaningful())
        GTEST_SKIP() << "needs " << kTimeTool << " (scripts/deps.sh installs it) and a build without AddressSanitizer";
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.classes) + " classes, " + std::to_string(c.limitMiB) + " MiB");
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const QString folder = dir.path();
        QByteArray chain = "class C0 { var f0 = 0; }\n";
        for (int i = 1; i < c.classes; ++i)
            chain += "class C" + QByteArray::number(i) + " extends C" + QByteArray::number(i - 1) + " { var f" +
                QByteArray::number(i) + " = 0; }\n";
        const QStringList args{QStringLiteral("--memory-limit"), QString::number(c.limitMiB), folder,
                               QStringLiteral("main.ht")};
        // the same amount of text in one comment: what the tool itself holds of the file
        writeScript(folder, "//" + QByteArray(chain.size(), 'x') + "\nfun main() => 1;\n");
        PeakRun baseline = davaRunPeak(args);
        ASSERT_EQ(baseline.exitCode, 0);

        writeScript(folder,
                    chain + "fun main() { var l = []; while (true) l.add(C" + QByteArray::number(c.classes - 1) +
                        "()); }\n");
        ToolRun r = davaRun(args);
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_NE(r.err.find("Out of memory"), std::string::npos) << r.err;
        PeakRun limited = davaRunPeak(args);
        EXPECT_LE(limited.peakBytes - baseline.peakBytes, (long long)(1.1 * (c.limitMiB << 20)))
            << "peak " << (limited.peakBytes >> 20) << " MiB against " << (baseline.peakBytes >> 20) << " MiB";
    }
}

} // namespace
