#pragma once

#include <QDir>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <chrono>
#include <functional>
#include <optional>

class QWidget;

namespace quorvel::test {

// Folder of small data files kept with the tests.
QString fixturePath(const QString &relative);

// A wait's limit stretched by QUORVEL_TEST_WAIT_SCALE (a positive number, 1 when unset),
// so one variable gives every wait more room on a slow or busy machine.
std::chrono::milliseconds scaledWaitLimit(std::chrono::milliseconds limit);

// Runs the Qt event loop until `done` holds or the (scaled) time runs out. The default
// limit is generous: a wait that holds ends at once, only a failing one takes it all.
// Returns whether `done` held.
bool spinUntil(const std::function<bool()> &done, std::chrono::milliseconds limit = std::chrono::seconds(60));

// What the sqlite3 shell prints for a statement on a database file, trimmed. The shell
// waits for the app's writers to let go of the file (a busy file would read as empty),
// and a statement the shell refuses fails the test with the shell's message.
QString sqliteShell(const QString &file, const QString &sql);
// The same, one entry per printed line.
QStringList sqliteShellLines(const QString &file, const QString &sql);
// The same, or none while a long write keeps the file locked past the shell's wait: for
// polling a file the app is still writing.
std::optional<QString> sqliteShellUnlessBusy(const QString &file, const QString &sql);

// Every thread's stack of a running process, as gdb prints them: what a test shows when
// a program it drives stops answering. Empty when gdb cannot attach.
QString threadStacksOf(qint64 processId);

// Writes both onboarding preferences true into the home's preferences file, so the app
// there starts at its shell: nothing for a home that is not a folder, and a preference
// the file already holds stays as it is.
void markOnboardingDone(const QString &home);

// How many pixels two widgets of one size draw differently; -1 when their sizes differ.
int differingPixels(QWidget *one, QWidget *other);

// A fresh support folder: QUORVEL_HOME points at it while the object lives.
class ScopedHome
{
public:
    ScopedHome();
    ~ScopedHome();
    // A home whose first start is over: the app there starts at its shell.
    void finishOnboarding() const { markOnboardingDone(path()); }
    QString path() const { return m_dir.path(); }
    QString filePath(const QString &name) const { return m_dir.filePath(name); }

private:
    QTemporaryDir m_dir;
    QByteArray m_previous;
    bool m_hadPrevious = false;
};

} // namespace quorvel::test
