/*
 * Gives the archive tests a temporary folder for trading files with external programs, plus
 * repeatable test data. Names are resolved against that folder, which is also the working
 * directory of the programs, so both sides see the same files. Failing to open a file throws,
 * while a failing program is reported through the returned code. QTemporaryDir removes the folder
 * along with its ToolFolder, so results have to be read before then.
 */
#include "archive_test_util.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <random>

namespace quorvel::archive::test {

ToolFolder::ToolFolder() = default;

QString ToolFolder::path(const QString &name) const
{
    return name.isEmpty() ? m_dir.path() : m_dir.filePath(name);
}

void ToolFolder::write(const QString &name, const ByteList &bytes) const
{
    const QString file = path(name);
    // QFile creates no folders, so for repo/src/a.ht the folder repo/src has to exist before the
    // open.
    QDir().mkpath(QFileInfo(file).absolutePath());
    QFile f(file);
    if (!f.open(QIODevice::WriteOnly))
        throw std::runtime_error("cannot write " + file.toStdString());
    f.write(reinterpret_cast<const char *>(bytes.data()), static_cast<qint64>(bytes.size()));
}

void ToolFolder::write(const QString &name, const std::string &text) const
{
    write(name, bytesOfText(text));
}

ByteList ToolFolder::read(const QString &name) const
{
    QFile f(path(name));
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read " + path(name).toStdString());
    const QByteArray all = f.readAll();
    return ByteList(all.begin(), all.end());
}

// A timeout or a crash gives -1 too. When the start or the finish fails, out and err are left
// untouched.
int ToolFolder::run(const QString &program, const QStringList &args, const ByteList *input, QByteArray *out,
                    QByteArray *err) const
{
    QProcess process;
    process.setWorkingDirectory(m_dir.path());
    process.start(program, args);
    if (!process.waitForStarted(10000))
        return -1;
    if (input != nullptr)
        process.write(reinterpret_cast<const char *>(input->data()), static_cast<qint64>(input->size()));
    // Signals end of input; a program that reads standard input to its end would otherwise wait
    // until the timeout.
    process.closeWriteChannel();
    if (!process.waitForFinished(120000)) {
        process.kill();
        process.waitForFinished();
        return -1;
    }
    if (out != nullptr)
        *out = process.readAllStandardOutput();
    if (err != nullptr)
        *err = process.readAllStandardError();
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

int ToolFolder::shell(const QString &command, QByteArray *out) const
{
    return run("/bin/sh", {"-c", command}, nullptr, out);
}

bool haveTool(const QString &program)
{
    return !QStandardPaths::findExecutable(program).isEmpty();
}

ByteList randomBytes(std::size_t n, unsigned seed)
{
    std::mt19937 rng(seed);
    ByteList bytes(n);
    // Keeps the low eight bits of each draw; the sequence of std::mt19937 is standardized, so a
    // seed repeats its bytes everywhere.
    for (Byte &b : bytes)
        b = static_cast<Byte>(rng());
    return bytes;
}

ByteList textBytes(std::size_t n, unsigned seed)
{
    static const char *words[] = {"keyword", "ranking", "store",  "market", "volume",  "difficulty", "rival",
                                  "chart",   "listing", "phrase", "scan",   "verdict", "the",        "of",
                                  "and",     "app",     "daily",  "top",    "search",  "idea"};
    std::mt19937 rng(seed);
    std::string text;
    // The last round starts at n - 1 characters at most and adds up to 12 ("difficulty" and
    // ".\n"), so 16 spare ones avoid regrowth.
    text.reserve(n + 16);
    while (text.size() < n) {
        text += words[rng() % 20];
        text += (rng() % 12 == 0) ? ".\n" : " ";
    }
    text.resize(n);
    return bytesOfText(text);
}

ByteList bytesOfText(const std::string &text)
{
    return ByteList(text.begin(), text.end());
}

std::string textOf(const ByteList &bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

std::string textOf(ByteSpan bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

} // namespace quorvel::archive::test
