/*
 * Starts the probe program as a separate process and checks its exit code and the lines it prints.
 * The tests drive three of its commands: builtin compares two ways to the same numbers, kit checks
 * a calibration, and run works a formula over rows read from JSON. Input files lie in a temporary
 * folder, which must outlive the run that reads them.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace {

struct ProbeRun
{
    int exitCode = -1;
    QStringList lines;
};

ProbeRun runProbe(const QStringList &arguments)
{
    QProcess probe;
    probe.start(QStringLiteral(QUORVEL_FORMULA_PROBE), arguments);
    // Neither the exit code nor the output is complete before the process ends. Empty parts are
    // dropped below, so a newline after the last line adds no entry.
    EXPECT_TRUE(probe.waitForFinished(60000));
    return {probe.exitCode(), QString::fromUtf8(probe.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts)};
}

QString writeFile(const QTemporaryDir &folder, const QString &name, const QByteArray &text)
{
    // The file is closed and its bytes flushed when it goes out of scope at the return, so a probe
    // started afterwards reads the whole text.
    QFile file(folder.filePath(name));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
    return file.fileName();
}

// Every branch of the built-in numbers through the app's estimate and through
// the shipped formula on the real worker: the same volume and difficulty,
// absent where absent.
TEST(FormulaProbe, TheBuiltInFormulaGivesTheEstimateOnEveryBranch)
{
    const ProbeRun run =
        runProbe({"builtin", QStringLiteral(QUORVEL_SOURCE_DIR "/tests/fixtures/keywords/builtin_cases.json")});
    EXPECT_EQ(run.exitCode, 0) << run.lines.join('\n').toStdString();
    ASSERT_EQ(run.lines.size(), 14);
    for (const QString &line : run.lines)
        EXPECT_FALSE(line.contains("DIFFERS")) << line.toStdString();
    EXPECT_EQ(run.lines[0], "1\t[null,null]\t[null,null]");
}

TEST(FormulaProbe, KitsAndOneJob)
{
    QTemporaryDir folder;
    EXPECT_EQ(runProbe({"kit"}).lines, QStringList{"kit ok"});
    const ProbeRun broken =
        runProbe({"kit", writeFile(folder, "kit.json", R"({"calibration": {"volumeDepth": 2.5}})")});
    EXPECT_EQ(broken.exitCode, 1);
    EXPECT_EQ(broken.lines, QStringList{"the calibration has no whole number volumeDepth"});

    const QString formula = writeFile(
        folder, "formula.json",
        R"({"id": "f", "name": "F", "script": false, "volume": "40 * hints + 30 * titleShare", "difficulty": "", "code": ""})");
    const QString rows =
        writeFile(folder, "rows.json", R"([{"hints": 1, "titleShare": 0.5}, {"hints": null, "titleShare": 1}])");
    const ProbeRun job = runProbe({"run", formula, rows});
    // Row one gives 40 * 1 + 30 * 0.5 = 55. In row two hints is null, so its volume is an error,
    // yet the job as a whole still exits with 0.
    EXPECT_EQ(job.exitCode, 0);
    ASSERT_EQ(job.lines.size(), 2);
    EXPECT_EQ(job.lines[0], R"({"volume":{"value":55.0},"difficulty":{"builtIn":true}})");
    EXPECT_TRUE(job.lines[1].startsWith(R"({"volume":{"error":)")) << job.lines[1].toStdString();
    EXPECT_EQ(runProbe({"nothing"}).exitCode, 2);
}

} // namespace
