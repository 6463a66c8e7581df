/*
 * Checks that bringing the daily scan job in line with a wanted hour leaves the right systemd
 * units or crontab line on disk. sync() takes an hour, or std::nullopt for no job, and replies
 * with a state such as "on", "off" or "denied", or with an error text. The fixtures' task() builds
 * a new DailyScanTask on each call over one temporary folder, so what one step leaves for the next
 * is in the files. Small shell scripts stand in for systemctl and crontab and record what they are
 * given.
 */
#include "platform/desktop/daily_scan_task.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using namespace quorvel::desktop;

namespace {

// A file that cannot be opened reads as empty, so a missing file and an empty one look the same
// here; QFileInfo::exists tells them apart.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Tests compare whole replies, so a matching state with an error text beside it would still fail.
ScanTaskReply on()
{
    return {QStringLiteral("on"), std::nullopt};
}
ScanTaskReply off()
{
    return {QStringLiteral("off"), std::nullopt};
}
ScanTaskReply denied()
{
    return {QStringLiteral("denied"), std::nullopt};
}

class SystemdTaskTest : public testing::Test
{
protected:
    // Must stay the first member: the paths below are built from it in the order of declaration.
    // GoogleTest makes a new fixture for each test, so no test sees another's units.
    QTemporaryDir root;
    QString units = root.filePath(QStringLiteral("systemd/user"));
    QString timer = units + QStringLiteral("/quorvel-daily-scan.timer");
    QString service = units + QStringLiteral("/quorvel-daily-scan.service");
    QString wants = units + QStringLiteral("/timers.target.wants/quorvel-daily-scan.timer");

    DailyScanTask task(const QString &program = QStringLiteral("/opt/quorvel/Quorvel"))
    {
        // The unit folder is only named here, not created; making it is left to sync() or to the
        // test.
        DailyScanTask::Config config;
        config.backend = DailyScanTask::Backend::systemd;
        config.unitFolder = units;
        config.programPath = program;
        return DailyScanTask(config);
    }
    // What `systemctl --user disable` leaves behind.
    void disableByUser() { ASSERT_TRUE(QFile::remove(wants)); }
    // A stand-in systemctl that records its arguments in the log and fails, as it does
    // where no user manager runs; the task runs it.
    DailyScanTask taskWithSystemctl(const QString &log, const QString &program = QStringLiteral("/opt/quorvel/Quorvel"))
    {
        // Placed beside the systemd folder and not among the units, so that it does not show when
        // the units are listed.
        const QString tool = root.filePath(QStringLiteral("systemctl"));
        QFile script(tool);
        EXPECT_TRUE(script.open(QIODevice::WriteOnly));
        // "$*" joins the arguments into one line and ">>" appends, so the log shows the calls in
        // the order they were made.
        script.write(QStringLiteral("#!/bin/sh\necho \"$*\" >> '%1'\n"
                                    "echo 'Failed to connect to bus' >&2\nexit 1\n")
                         .arg(log)
                         .toUtf8());
        // Closed before it is run: this writes out the buffer, and Linux refuses to execute a file
        // that is still open for writing.
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        DailyScanTask::Config config = task(program).config();
        config.systemctl = tool;
        return DailyScanTask(config);
    }
};

// The file's inode: an atomic write gives the path a new one.
ino_t inodeOf(const QString &path)
{
    struct stat info
    {};
    // lstat does not follow links, so for the enabling link this is the link's own inode and not
    // the timer's. A path that cannot be read gives 0.
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_ino : 0;
}

TEST_F(SystemdTaskTest, HourWithoutTaskCreatesAnEnabledTimer)
{
    EXPECT_EQ(task().sync(7), on());
    // The hour is written with two digits, so 7 becomes 07:00:00.
    const QByteArray timerText = readAll(timer);
    EXPECT_TRUE(timerText.contains("\nOnCalendar=*-*-* 07:00:00\n")) << timerText.constData();
    EXPECT_TRUE(timerText.contains("\nPersistent=true\n"));
    EXPECT_TRUE(timerText.contains("\nUnit=quorvel-daily-scan.service\n"));
    EXPECT_TRUE(timerText.contains("\nWantedBy=timers.target\n"));
    EXPECT_TRUE(timerText.contains("Description=Quorvel daily scan\n"));
    EXPECT_TRUE(readAll(service).contains("\nExecStart=\"/opt/quorvel/Quorvel\" --scheduled\n"))
        << readAll(service).constData();
    const QFileInfo link(wants);
    EXPECT_TRUE(link.isSymLink());
    EXPECT_EQ(link.symLinkTarget(), timer);
    // Nothing half-written is left next to the units.
    EXPECT_EQ(QDir(units).entryList(QDir::Files).size(), 2);
}

TEST_F(SystemdTaskTest, NewHourReplacesTheEnabledTimer)
{
    ASSERT_EQ(task().sync(7), on());
    EXPECT_EQ(task().sync(21), on());
    const QByteArray timerText = readAll(timer);
    EXPECT_TRUE(timerText.contains("OnCalendar=*-*-* 21:00:00\n"));
    EXPECT_FALSE(timerText.contains("07:00"));
    EXPECT_TRUE(QFileInfo(wants).isSymLink());
    // Midnight is an hour like the others and must not be taken for "no hour", which would delete
    // the job.
    EXPECT_EQ(task().sync(0), on());
    EXPECT_TRUE(readAll(timer).contains("OnCalendar=*-*-* 00:00:00\n"));
}

TEST_F(SystemdTaskTest, TimerDisabledByTheUserIsDeniedAndLeftAlone)
{
    ASSERT_EQ(task().sync(7), on());
    disableByUser();
    const QByteArray before = readAll(timer);
    // Asks for another hour than the one stored, so a rewrite of the timer would show in the
    // comparison below.
    EXPECT_EQ(task().sync(21), denied());
    EXPECT_EQ(readAll(timer), before);
    EXPECT_FALSE(QFileInfo::exists(wants));
}

TEST_F(SystemdTaskTest, MaskedTimerIsDenied)
{
    ASSERT_TRUE(QDir().mkpath(units));
    // A unit linked to /dev/null is how systemd marks it as masked. The sync must neither replace
    // the link nor write through it.
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/null"), timer));
    EXPECT_EQ(task().sync(7), denied());
    EXPECT_EQ(QFileInfo(timer).symLinkTarget(), QStringLiteral("/dev/null"));
}

// Switching on again from the app: the disabled timer gets its link back and the next
// sync is "on"; a masked timer is unmasked for the next sync to write; no job is missing.
TEST_F(SystemdTaskTest, ADisabledTimerIsSwitchedOnAgainWhenAsked)
{
    ScanTaskReply missing{QStringLiteral("missing"), std::nullopt};
    EXPECT_EQ(task().enableDisabledJob(), missing);
    ASSERT_EQ(task().sync(7), on());
    disableByUser();
    ASSERT_EQ(task().sync(7), denied());
    const QByteArray before = readAll(timer);
    // Only the link is restored; the timer's text, with its hour, stays as the user left it.
    EXPECT_EQ(task().enableDisabledJob(), on());
    EXPECT_EQ(QFileInfo(wants).symLinkTarget(), QFileInfo(timer).absoluteFilePath());
    EXPECT_EQ(readAll(timer), before);
    EXPECT_EQ(task().sync(7), on());
    EXPECT_EQ(task().enableDisabledJob(), on()) << "an enabled timer stays as it is";

    // Removes the real timer first, since a link cannot be made where a file already exists.
    ASSERT_EQ(task().sync(std::nullopt), off());
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/null"), timer));
    ASSERT_EQ(task().sync(7), denied());
    // Unmasking removes the link to /dev/null, after which no timer is left to enable. Hence the
    // reply "missing" and not "on".
    EXPECT_EQ(task().enableDisabledJob(), missing);
    EXPECT_FALSE(QFileInfo(timer).isSymLink());
    EXPECT_EQ(task().sync(7), on());
    EXPECT_TRUE(readAll(timer).contains("OnCalendar=*-*-* 07:00:00\n"));
}

TEST_F(SystemdTaskTest, NoHourDeletesEnabledAndDisabledTimers)
{
    struct Case
    {
        const char *name;
        bool disable;
    };
    for (const Case &c : {Case{"enabled", false}, Case{"disabled", true}}) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(task().sync(9), on());
        if (c.disable)
            disableByUser();
        // Deleting is allowed even for a job the user disabled; "denied" only answers a request to
        // have it on.
        EXPECT_EQ(task().sync(std::nullopt), off());
        EXPECT_FALSE(QFileInfo::exists(timer));
        EXPECT_FALSE(QFileInfo::exists(service));
        // exists() follows links and would also be false for a link whose timer is gone.
        // isSymLink() finds such a leftover.
        EXPECT_FALSE(QFileInfo(wants).isSymLink());
    }
}

TEST_F(SystemdTaskTest, NoHourWithoutTaskIsOffAndTouchesNothing)
{
    EXPECT_EQ(task().sync(std::nullopt), off());
    // Not even the folder for the units may be created when there is nothing to remove.
    EXPECT_FALSE(QFileInfo::exists(units));
}

TEST_F(SystemdTaskTest, HoursOutsideTheDayAreRefused)
{
    // Valid hours run from 0 to 23, so -1 and 24 are the nearest values outside on either side.
    for (int hour : {-1, 24, 99}) {
        SCOPED_TRACE(hour);
        const ScanTaskReply reply = task().sync(hour);
        EXPECT_FALSE(reply.state);
        // An error text is the system's message followed by its number in parentheses.
        EXPECT_EQ(reply.error, QStringLiteral("Invalid argument (22)"));
    }
    EXPECT_FALSE(QFileInfo::exists(timer));
}

TEST_F(SystemdTaskTest, ProgramPathIsWrittenSoSystemdRunsThatProgram)
{
    // Blanks, specifiers and variables must reach systemd as the program's own name.
    const QString folder = root.filePath(QStringLiteral("a b/100%/$HOME;x"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString program = folder + QStringLiteral("/Quorvel");
    // A copy of a real program, because systemd's checker also looks at whether the command exists
    // and can be executed.
    ASSERT_TRUE(QFile::copy(QStringLiteral("/bin/true"), program));
    EXPECT_EQ(task(program).sync(6), on());
    QString expected = program;
    // Only the percent sign changes: "100%" is written as "100%%", as systemd reads a single one
    // as the start of a specifier. The blank, "$HOME" and ";" stay as they are inside the quotes.
    expected.replace(QLatin1Char('%'), QStringLiteral("%%"));
    EXPECT_TRUE(readAll(service).contains(("\nExecStart=\"" + expected + "\" --scheduled\n").toUtf8()))
        << readAll(service).constData();

    // systemd's own checker, where it is installed, must accept both units.
    const QString analyze = QStandardPaths::findExecutable(QStringLiteral("systemd-analyze"));
    // The skip ends the test here, but the checks above have already run and a failure among them
    // still counts.
    if (analyze.isEmpty())
        GTEST_SKIP() << "systemd-analyze is not installed";
    QProcess verify;
    // The unit names below start with "./" and are found from this folder.
    verify.setWorkingDirectory(units);
    verify.start(analyze,
                 {QStringLiteral("verify"), QStringLiteral("--man=no"), QStringLiteral("./quorvel-daily-scan.timer"),
                  QStringLiteral("./quorvel-daily-scan.service")});
    ASSERT_TRUE(verify.waitForFinished(60000));
    EXPECT_EQ(verify.exitCode(), 0) << verify.readAllStandardError().constData();
}

TEST_F(SystemdTaskTest, ProgramPathsSystemdCannotRunAreRefused)
{
    // The line break in the first path would end ExecStart and begin a second directive. The
    // others hold a double quote, a single quote and a backslash, and the last path is empty.
    const QString paths[] = {
        QStringLiteral("/opt/Quorvel\nExecStartPre=/bin/rm"),
        QStringLiteral("/opt/\"q\"/Quorvel"),
        QStringLiteral("/opt/it's/Quorvel"),
        QStringLiteral("/opt/back\\slash/Quorvel"),
        QString(),
    };
    for (const QString &path : paths) {
        SCOPED_TRACE(path.toStdString());
        const ScanTaskReply reply = task(path).sync(6);
        EXPECT_FALSE(reply.state);
        EXPECT_EQ(reply.error, QStringLiteral("Invalid argument (22)"));
    }
    // A refused path must be found before either unit is written.
    EXPECT_FALSE(QFileInfo::exists(service));
    EXPECT_FALSE(QFileInfo::exists(timer));
}

TEST_F(SystemdTaskTest, FailingWritesGiveTheSystemErrorText)
{
    {
        SCOPED_TRACE("unit folder blocked by a file");
        ASSERT_TRUE(QDir().mkpath(root.filePath(QStringLiteral("systemd"))));
        // A plain file now has the name of the unit folder, so the folder cannot be made. Each
        // block here removes its own obstacle at the end, because they all share one fixture.
        QFile blocker(units);
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        const ScanTaskReply reply = task().sync(7);
        EXPECT_FALSE(reply.state);
        // Which of the two errors comes back depends on the system call that meets the file first.
        EXPECT_TRUE(reply.error == QStringLiteral("Not a directory (20)") ||
                    reply.error == QStringLiteral("File exists (17)"))
            << reply.error.value_or(QString()).toStdString();
        ASSERT_TRUE(QFile::remove(units));
    }
    {
        SCOPED_TRACE("a folder where the service unit goes");
        ASSERT_TRUE(QDir().mkpath(service));
        const ScanTaskReply reply = task().sync(7);
        EXPECT_FALSE(reply.state);
        EXPECT_EQ(reply.error, QStringLiteral("Is a directory (21)"));
        // Without its service the timer would have nothing to start, so a failure on the service
        // must leave no timer either.
        EXPECT_FALSE(QFileInfo::exists(timer));
        EXPECT_EQ(QDir(units).entryList(QDir::Files).size(), 0) << "no temporary file left";
        ASSERT_TRUE(QDir(service).removeRecursively());
    }
    {
        SCOPED_TRACE("the enabling link cannot be made");
        // A file stands where the folder for the enabling link belongs, so the units can be
        // written but not enabled.
        QFile blocker(units + QStringLiteral("/timers.target.wants"));
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        const ScanTaskReply reply = task().sync(7);
        EXPECT_FALSE(reply.state);
        EXPECT_TRUE(reply.error.has_value());
        // Units without the link look just like a timer the user disabled. If the failed sync left
        // them behind, the next one would answer "denied".
        ASSERT_TRUE(QFile::remove(blocker.fileName()));
        // What the failed sync left must not read as a job the user disabled.
        EXPECT_EQ(task().sync(7), on());
        ASSERT_EQ(task().sync(std::nullopt), off());
    }
    // Root is not held back by permission bits, so the write would succeed there.
    if (::geteuid() != 0) {
        SCOPED_TRACE("read-only unit folder");
        ASSERT_TRUE(QDir().mkpath(units));
        QFile::setPermissions(units, QFile::ReadOwner | QFile::ExeOwner);
        const ScanTaskReply reply = task().sync(7);
        // Write permission is restored before the checks, so that the temporary folder can be
        // cleaned up afterwards.
        QFile::setPermissions(units, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        EXPECT_FALSE(reply.state);
        EXPECT_EQ(reply.error, QStringLiteral("Permission denied (13)"));
    }
}

TEST_F(SystemdTaskTest, SystemctlIsAskedToReloadButItsFailureChangesNothing)
{
    const QString log = root.filePath(QStringLiteral("systemctl.log"));
    DailyScanTask withSystemctl = taskWithSystemctl(log);
    EXPECT_EQ(withSystemctl.sync(7), on());
    EXPECT_EQ(readAll(log), "--user daemon-reload\n--user start quorvel-daily-scan.timer\n");
    // Starts a new log, so that its absence below shows that the denied sync ran nothing.
    QFile::remove(log);
    disableByUser();
    EXPECT_EQ(withSystemctl.sync(8), denied());
    EXPECT_FALSE(QFileInfo::exists(log)) << "a denied job is not touched";
    EXPECT_EQ(withSystemctl.sync(std::nullopt), off());
    // On removal the order is reversed: the timer is stopped while systemd still knows it, and the
    // reload follows.
    EXPECT_EQ(readAll(log), "--user stop quorvel-daily-scan.timer\n--user daemon-reload\n");
}

TEST_F(SystemdTaskTest, AJobAlreadyAsAskedIsNeitherWrittenNorReloaded)
{
    const QString log = root.filePath(QStringLiteral("systemctl.log"));
    ASSERT_EQ(taskWithSystemctl(log).sync(7), on());
    ASSERT_TRUE(QFile::remove(log));
    // An atomic write puts a new file in place, so a changed inode shows a rewrite even when the
    // text is the same.
    const ino_t timerFile = inodeOf(timer);
    const ino_t serviceFile = inodeOf(service);
    const ino_t link = inodeOf(wants);
    // 0 means the file could not be read, and two such failures would compare as equal.
    ASSERT_NE(timerFile, 0u);

    EXPECT_EQ(taskWithSystemctl(log).sync(7), on());
    EXPECT_FALSE(QFileInfo::exists(log)) << readAll(log).constData();
    EXPECT_EQ(inodeOf(timer), timerFile);
    EXPECT_EQ(inodeOf(service), serviceFile);
    EXPECT_EQ(inodeOf(wants), link);

    // Anything that differs from the job asked for is written again and reloaded: another
    // hour, another program, a damaged unit, a link to another timer.
    const auto rewritesTo = [&](DailyScanTask task, const char *what) {
        // Clears what earlier syncs logged, so the comparison sees the calls of this one alone.
        QFile::remove(log);
        EXPECT_EQ(task.sync(7), on()) << what;
        EXPECT_EQ(readAll(log), "--user daemon-reload\n--user start quorvel-daily-scan.timer\n") << what;
        EXPECT_TRUE(readAll(timer).contains("OnCalendar=*-*-* 07:00:00\n")) << what;
        EXPECT_EQ(QFileInfo(wants).symLinkTarget(), timer) << what;
    };
    ASSERT_EQ(taskWithSystemctl(log).sync(9), on());
    EXPECT_TRUE(readAll(timer).contains("OnCalendar=*-*-* 09:00:00\n"));
    rewritesTo(taskWithSystemctl(log), "after another hour");
    // The hour stays at 7, so the program path in the service is the only difference from the
    // stored job.
    rewritesTo(taskWithSystemctl(log, QStringLiteral("/usr/bin/Quorvel")), "another program");
    EXPECT_TRUE(readAll(service).contains("ExecStart=\"/usr/bin/Quorvel\" --scheduled\n"));
    {
        // The inner scope closes the file, so the damaged text is on disk before the next sync
        // reads it.
        QFile damaged(timer);
        ASSERT_TRUE(damaged.open(QIODevice::WriteOnly | QIODevice::Truncate));
        damaged.write("[Unit]\n");
    }
    // Uses the same program as the stored service, so only the damaged timer can cause the
    // rewrite.
    rewritesTo(taskWithSystemctl(log, QStringLiteral("/usr/bin/Quorvel")), "a damaged timer");
    ASSERT_TRUE(QFile::remove(wants));
    // The target is never created. A symbolic link can be made without one, and the sync has to
    // compare where it points.
    ASSERT_TRUE(QFile::link(root.filePath(QStringLiteral("other.timer")), wants));
    rewritesTo(taskWithSystemctl(log, QStringLiteral("/usr/bin/Quorvel")), "a link to another timer");
}

// The cron backend against a stand-in crontab that keeps the table in a file, as
// crontab(1) does for "-l" and "-".
class CronTaskTest : public testing::Test
{
protected:
    QTemporaryDir root;
    QString table = root.filePath(QStringLiteral("table"));
    QString tool = root.filePath(QStringLiteral("crontab"));

    void SetUp() override
    {
        QFile script(tool);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        // With "-l" the script prints the table, or fails with a message when there is none. With
        // "-" it replaces the table with its input, unless a file with the table's name plus
        // ".refuse" exists. Other arguments exit with 2, so an unexpected call does not pass
        // unnoticed.
        script.write(
            QStringLiteral(
                "#!/bin/sh\n"
                "table='%1'\n"
                "case \"$1\" in\n"
                "  -l) [ -f \"$table\" ] || { echo \"no crontab for $(id -un)\" >&2; exit 1; }; cat \"$table\" ;;\n"
                "  -) [ -f \"$table.refuse\" ] && { echo 'crontab: cannot install the table' >&2; exit 1; }; cat > "
                "\"$table\" ;;\n"
                "  *) exit 2 ;;\n"
                "esac\n")
                .arg(table)
                .toUtf8());
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    DailyScanTask task()
    {
        DailyScanTask::Config config;
        config.backend = DailyScanTask::Backend::cron;
        config.crontab = tool;
        // The quote and the percent sign both need escaping in a crontab line.
        config.programPath = QStringLiteral("/opt/it's/50%/Quorvel");
        return DailyScanTask(config);
    }
    void writeTable(const QByteArray &text)
    {
        // Opening for writing empties the old table, and the file is closed on return, before a
        // task reads it.
        QFile file(table);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }
};

TEST_F(CronTaskTest, CreatesReplacesAndDeletesItsLineKeepingTheRest)
{
    writeTable("MAILTO=me\n30 2 * * * backup\n");
    EXPECT_EQ(task().sync(7), on());
    // The new line goes after the user's own. In it the quote becomes '\'' for the shell, and the
    // percent sign gets a backslash because cron would otherwise turn it into a line break.
    EXPECT_EQ(readAll(table),
              "MAILTO=me\n30 2 * * * backup\n"
              "0 7 * * * '/opt/it'\\''s/50\\%/Quorvel' --scheduled # Quorvel daily scan\n");
    EXPECT_EQ(task().sync(21), on());
    const QByteArray replaced = readAll(table);
    EXPECT_TRUE(replaced.contains("\n0 21 * * * "));
    // The old line is replaced and not joined by a second one, which would run the scan twice a
    // day.
    EXPECT_EQ(replaced.count("# Quorvel daily scan"), 1);
    EXPECT_EQ(task().sync(std::nullopt), off());
    EXPECT_EQ(readAll(table), "MAILTO=me\n30 2 * * * backup\n");
}

TEST_F(CronTaskTest, NoTableAtAll)
{
    EXPECT_EQ(task().sync(std::nullopt), off());
    // The tool fails when there is no table, yet that counts as "off", and no empty table is
    // installed.
    EXPECT_FALSE(QFileInfo::exists(table));
    EXPECT_EQ(task().sync(5), on());
    EXPECT_TRUE(readAll(table).startsWith("0 5 * * * "));
}

TEST_F(CronTaskTest, CommentedOutLineIsDenied)
{
    // The program path differs from the one the task is set up with, so the line has to be
    // recognised by something other than its path.
    const QByteArray disabled = "#0 7 * * * '/opt/Quorvel' --scheduled # Quorvel daily scan\n";
    writeTable(disabled);
    EXPECT_EQ(task().sync(9), denied());
    EXPECT_EQ(readAll(table), disabled);
    EXPECT_EQ(task().sync(std::nullopt), off());
    EXPECT_EQ(readAll(table), "");
}

TEST_F(CronTaskTest, ACommentedOutLineIsSwitchedOnAgainWhenAsked)
{
    ScanTaskReply missing{QStringLiteral("missing"), std::nullopt};
    EXPECT_EQ(task().enableDisabledJob(), missing) << "no table";
    // Two comment marks with a blank between them: both must go for cron to run the line again.
    writeTable("MAILTO=me\n# #0 7 * * * '/opt/Quorvel' --scheduled # Quorvel daily scan\n");
    ASSERT_EQ(task().sync(9), denied());
    EXPECT_EQ(task().enableDisabledJob(), on());
    // Switching on keeps the old hour and program. The sync that follows asks for 9 and may now
    // change the line.
    EXPECT_EQ(readAll(table), "MAILTO=me\n0 7 * * * '/opt/Quorvel' --scheduled # Quorvel daily scan\n");
    EXPECT_EQ(task().sync(9), on());
    writeTable("MAILTO=me\n");
    EXPECT_EQ(task().enableDisabledJob(), missing);
    EXPECT_EQ(readAll(table), "MAILTO=me\n");
}

TEST_F(CronTaskTest, RefusedTableGivesTheToolsMessage)
{
    // An empty table lets the reading succeed, so only the installing can fail.
    writeTable("");
    QFile refuse(table + QStringLiteral(".refuse"));
    ASSERT_TRUE(refuse.open(QIODevice::WriteOnly));
    refuse.close();
    const ScanTaskReply reply = task().sync(7);
    EXPECT_FALSE(reply.state);
    // The text is what the tool wrote to its error output, with its exit status in parentheses.
    EXPECT_EQ(reply.error, QStringLiteral("crontab: cannot install the table (1)"));
}

TEST_F(CronTaskTest, MissingCrontabProgram)
{
    DailyScanTask::Config config;
    config.backend = DailyScanTask::Backend::cron;
    config.crontab = root.filePath(QStringLiteral("no-such-crontab"));
    config.programPath = QStringLiteral("/opt/Quorvel");
    // The program cannot even be started, so the system's own error is reported in place of a
    // message from the tool.
    const ScanTaskReply reply = DailyScanTask(config).sync(7);
    EXPECT_FALSE(reply.state);
    EXPECT_EQ(reply.error, QStringLiteral("No such file or directory (2)"));
}

TEST(DailyScanTaskWithoutScheduler, CannotBeOnButIsOff)
{
    DailyScanTask::Config config;
    config.backend = DailyScanTask::Backend::none;
    config.programPath = QStringLiteral("/opt/Quorvel");
    DailyScanTask task(config);
    const ScanTaskReply reply = task.sync(7);
    EXPECT_FALSE(reply.state);
    EXPECT_EQ(reply.error, QStringLiteral("Neither systemd nor cron is available (38)"));
    // With no scheduler there can be no job, so asking for none succeeds where asking for one
    // fails.
    EXPECT_EQ(task.sync(std::nullopt), off());
}

TEST(DailyScanTaskConfig, UnitFolderFromTheEnvironmentKeepsSystemctlOut)
{
    QTemporaryDir root;
    qputenv("QUORVEL_SYSTEMD_USER_DIR", root.path().toUtf8());
    const DailyScanTask::Config config = DailyScanTask::defaultConfig();
    // Unset before the checks, so the variable does not reach later tests in the same process.
    qunsetenv("QUORVEL_SYSTEMD_USER_DIR");
    EXPECT_EQ(config.backend, DailyScanTask::Backend::systemd);
    EXPECT_EQ(config.unitFolder, root.path());
    EXPECT_TRUE(config.systemctl.isEmpty());
    EXPECT_FALSE(config.programPath.isEmpty());
}

} // namespace
