/*
 * Lets tests query databases and dump stacks through sqlite3 and gdb child processes, and wait by
 * polling a condition while Qt events are served. Two further helpers prepare a support folder and
 * its preferences file. QUORVEL_HOME belongs to the whole process, so ScopedHome objects must end
 * in the reverse order of their creation.
 */
#include "tests/support/test_support.h"

#include <QFileInfo>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QWidget>
#include <QThread>

#include <gtest/gtest.h>

namespace quorvel::test {

QString fixturePath(const QString &relative)
{
    return QDir(QStringLiteral(QUORVEL_SOURCE_DIR "/tests/fixtures")).filePath(relative);
}

namespace {

// The shell's answer, or none when the file stayed locked through its wait (its exit code
// is SQLite's "busy") and `busyIsAnAnswer` is false; any other failure fails the test.
std::optional<QString> runSqliteShell(const QString &file, const QString &sql, bool busyIsAnAnswer)
{
    QProcess shell;
    // The shell waits up to 10 seconds for a lock, well inside the 30 seconds allowed for the
    // process, so a locked file shows up as exit code 5 and not as a timeout.
    shell.start(QStringLiteral("sqlite3"), {QStringLiteral("-cmd"), QStringLiteral(".timeout 10000"), file, sql});
    const bool finished = shell.waitForFinished(30000);
    EXPECT_TRUE(finished) << "sqlite3 did not finish: " << sql.toStdString();
    constexpr int sqliteBusy = 5;
    if (finished && shell.exitCode() == sqliteBusy && !busyIsAnAnswer)
        return std::nullopt;
    EXPECT_EQ(shell.exitCode(), 0) << shell.readAllStandardError().toStdString() << " in: " << sql.toStdString();
    return QString::fromUtf8(shell.readAllStandardOutput()).trimmed();
}

} // namespace

QString sqliteShell(const QString &file, const QString &sql)
{
    // Passing true rules out the empty return, so there is a value to dereference: a busy file
    // fails the exit code check instead.
    return *runSqliteShell(file, sql, true);
}

std::optional<QString> sqliteShellUnlessBusy(const QString &file, const QString &sql)
{
    return runSqliteShell(file, sql, false);
}

QStringList sqliteShellLines(const QString &file, const QString &sql)
{
    return sqliteShell(file, sql).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QString threadStacksOf(qint64 processId)
{
    QProcess gdb;
    gdb.start(QStringLiteral("gdb"),
              {QStringLiteral("-p"), QString::number(processId), QStringLiteral("-batch"), QStringLiteral("-nx"),
               QStringLiteral("-ex"), QStringLiteral("thread apply all bt 40")});
    // A gdb that hangs is killed after two minutes; whatever it printed by then is still returned.
    if (!gdb.waitForFinished(120000)) {
        gdb.kill();
        gdb.waitForFinished(5000);
    }
    return QString::fromUtf8(gdb.readAllStandardOutput());
}

std::chrono::milliseconds scaledWaitLimit(std::chrono::milliseconds limit)
{
    bool ok = false;
    const double scale = qEnvironmentVariable("QUORVEL_TEST_WAIT_SCALE").toDouble(&ok);
    // Unset, unparsable, zero, negative and NaN scales leave the limit alone; a scale of 2.5 turns
    // 60000 ms into 150000 ms.
    if (!ok || !(scale > 0))
        return limit;
    return std::chrono::milliseconds(qint64(double(limit.count()) * scale));
}

bool spinUntil(const std::function<bool()> &done, std::chrono::milliseconds limit)
{
    const qint64 allowed = scaledWaitLimit(limit).count();
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        // The clock is read only after done() has failed, so a condition met during the last round
        // still counts.
        if (timer.elapsed() > allowed)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        // processEvents() alone leaves deleteLater() objects pending when no event loop is
        // running, so they are deleted here.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QThread::msleep(1);
    }
    return true;
}

void markOnboardingDone(const QString &home)
{
    const QFileInfo folder(home);
    const QString path = QDir(home).filePath(QStringLiteral("preferences.json"));
    if (!folder.isDir() || QFileInfo(path).isDir())
        return;
    QJsonObject values;
    QFile file(path);
    if (file.exists()) {
        if (!file.open(QIODevice::ReadOnly))
            return;
        const QJsonDocument stored = QJsonDocument::fromJson(file.readAll());
        file.close();
        // A file that does not hold a JSON object is left untouched rather than overwritten.
        if (!stored.isObject())
            return;
        values = stored.object();
    }
    for (const char *key : {"onboardingIntro", "onboardingGuide"})
        if (!values.contains(QLatin1String(key)))
            values.insert(
                QLatin1String(key),
                QJsonObject{{QStringLiteral("type"), QStringLiteral("bool")}, {QStringLiteral("value"), true}});
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(QJsonDocument(values).toJson());
}

ScopedHome::ScopedHome()
{
    // qgetenv() gives an empty array for an unset variable as well as for an empty one, so this
    // flag tells the destructor which state to restore.
    m_hadPrevious = qEnvironmentVariableIsSet("QUORVEL_HOME");
    m_previous = qgetenv("QUORVEL_HOME");
    qputenv("QUORVEL_HOME", m_dir.path().toUtf8());
}

ScopedHome::~ScopedHome()
{
    // Runs before m_dir is destroyed, so the variable stops naming the folder before the folder is
    // removed.
    if (m_hadPrevious)
        qputenv("QUORVEL_HOME", m_previous);
    else
        qunsetenv("QUORVEL_HOME");
}

int differingPixels(QWidget *one, QWidget *other)
{
    const QImage a = one->grab().toImage();
    const QImage b = other->grab().toImage();
    if (a.size() != b.size())
        return -1;
    int differing = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            differing += a.pixel(x, y) != b.pixel(x, y);
    return differing;
}

} // namespace quorvel::test
