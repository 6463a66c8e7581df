/*
 * Turns a typed command into a program that can be started or a failure that says why not, and
 * checks whether its arguments fit the system's limits. A bare name is looked up folder by folder,
 * while a command with a slash becomes a path; both then pass the same file and interpreter
 * checks. Nothing is started here and no result is cached, so each answer reflects the disk at the
 * time of the call. Choosing the newest dated folder name is separate and works on the names
 * alone.
 */
#include "platform/desktop/launch/program_search.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <unistd.h>

namespace quorvel::launch {

namespace {

bool isProgramFile(const QFileInfo &info)
{
    // Folders often carry the execute bit too, so the test for a regular file is needed beside it.
    return info.exists() && info.isFile() && info.isExecutable();
}

// The interpreter line of a script: the interpreter and its one argument.
std::optional<QStringList> shebangOf(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // The limit keeps a large binary without line breaks from being read whole.
    const QByteArray line = file.readLine(4096);
    if (!line.startsWith("#!"))
        return std::nullopt;
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    return QString::fromUtf8(line.mid(2)).trimmed().split(blanks, Qt::SkipEmptyParts);
}

LaunchResult checkedProgram(const QString &path, const QStringList &folders)
{
    const QFileInfo info(path);
    const QString suffix = info.suffix().toLower();
    // Judged by suffix before the disk is looked at, so even a missing x.cmd is reported as a
    // command file, not as not found.
    if (suffix == QLatin1String("cmd") || suffix == QLatin1String("bat") || suffix == QLatin1String("ps1"))
        return LaunchFailure{LaunchFailureKind::commandFile, path, {}, 0};
    if (!isProgramFile(info))
        return LaunchFailure{info.exists() || info.isSymLink() ? LaunchFailureKind::notProgram
                                                               : LaunchFailureKind::notFound,
                             path,
                             {},
                             0};
    if (auto shebang = shebangOf(path); shebang && !shebang->isEmpty()) {
        const QString interpreter = shebang->front();
        // "#!/usr/bin/env node" splits into env and node, and it is node that must be in the
        // search folders. Any other interpreter is checked at its own path.
        if (QFileInfo(interpreter).fileName() == QLatin1String("env") && shebang->size() >= 2) {
            const QString wanted = shebang->at(1);
            if (!findOnPath(wanted, folders))
                return LaunchFailure{wanted == QLatin1String("node") ? LaunchFailureKind::noNode
                                                                     : LaunchFailureKind::broken,
                                     path, wanted, 0};
        } else if (!isProgramFile(QFileInfo(interpreter))) {
            return LaunchFailure{LaunchFailureKind::broken, path, interpreter, 0};
        }
    }
    // No leading arguments are needed for a script: the system reads the "#!" line itself when it
    // starts the file.
    return ProgramLaunch{info.absoluteFilePath(), {}, {}};
}

} // namespace

QStringList searchFolders(const QString &pathVariable, const QStringList &installPlaces)
{
    QStringList folders;
    // The first occurrence keeps its place, so PATH order wins. PATH "/usr/bin:/opt/x" gives
    // /usr/bin, /opt/x, /usr/local/bin, /bin and so on. Folders are compared as text.
    auto add = [&folders](const QString &folder) {
        if (!folder.isEmpty() && !folders.contains(folder))
            folders.append(folder);
    };
    for (const QString &folder : pathVariable.split(QLatin1Char(':'), Qt::SkipEmptyParts))
        add(folder);
    for (const QString &folder : installPlaces)
        add(folder);
    for (const char *folder : {"/usr/local/bin", "/usr/bin", "/bin", "/usr/local/sbin", "/usr/sbin", "/sbin"})
        add(QString::fromLatin1(folder));
    return folders;
}

std::optional<QString> findOnPath(const QString &name, const QStringList &folders)
{
    // A slash would let the name lead out of the folder, and QDir returns an absolute name without
    // the folder.
    if (name.isEmpty() || name.contains(QLatin1Char('/')))
        return std::nullopt;
    for (const QString &folder : folders) {
        const QFileInfo info(QDir(folder).filePath(name));
        if (isProgramFile(info))
            return info.absoluteFilePath();
    }
    return std::nullopt;
}

QStringList pythonCandidates(const QString &name)
{
    if (name == QLatin1String("python3"))
        return {QStringLiteral("python3"), QStringLiteral("python")};
    if (name == QLatin1String("python"))
        return {QStringLiteral("python"), QStringLiteral("python3")};
    return {name};
}

LaunchResult resolveLaunch(const QString &rawCommand, const QString &baseFolder, const QStringList &folders)
{
    const QString command = rawCommand.trimmed();
    if (command.contains(QLatin1Char('/'))) {
        const QString path = QDir::isAbsolutePath(command) ? command : QDir(baseFolder).filePath(command);
        return checkedProgram(QDir::cleanPath(path), folders);
    }
    const QString suffix = QFileInfo(command).suffix().toLower();
    if (suffix == QLatin1String("cmd") || suffix == QLatin1String("bat") || suffix == QLatin1String("ps1"))
        return LaunchFailure{LaunchFailureKind::commandFile, command, {}, 0};
    for (const QString &candidate : pythonCandidates(command)) {
        // The first candidate found decides: if its interpreter is missing, that failure is
        // returned and the other Python name is not tried.
        if (auto found = findOnPath(candidate, folders))
            return checkedProgram(*found, folders);
    }
    // A name that is there but cannot run says so, rather than "not installed".
    for (const QString &folder : folders) {
        const QFileInfo info(QDir(folder).filePath(command));
        if (info.exists() || info.isSymLink())
            return LaunchFailure{LaunchFailureKind::notProgram, info.filePath(), {}, 0};
    }
    return LaunchFailure{LaunchFailureKind::notFound, command, {}, 0};
}

qint64 systemArgumentLimit()
{
    const long limit = sysconf(_SC_ARG_MAX);
    // sysconf gives -1 when the limit is undetermined; 2 MiB, 2,097,152 bytes, is assumed then.
    return limit > 0 ? limit : 2 * 1024 * 1024;
}

namespace {

// The bytes of the text in UTF-8 as toUtf8 makes them, counted without making
// them: a lone surrogate becomes "?".
qint64 utf8Size(QStringView text)
{
    qint64 bytes = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i].unicode();
        if (unit < 0x80) {
            bytes += 1;
        } else if (unit < 0x800) {
            bytes += 2;
        } else if (QChar::isHighSurrogate(unit) && i + 1 < text.size() &&
                   QChar::isLowSurrogate(text[i + 1].unicode())) {
            // A surrogate pair is one character of four bytes, so its second half is skipped. "a",
            // "€" and U+1F600 together count 1 + 3 + 4 = 8.
            bytes += 4;
            ++i;
        } else if (QChar::isSurrogate(unit)) {
            bytes += 1;
        } else {
            bytes += 3;
        }
    }
    return bytes;
}

} // namespace

bool commandLineFits(const QString &program, const QStringList &arguments, const QProcessEnvironment &environment)
{
    // Each string costs its bytes, its terminating zero and its pointer.
    auto cost = [](qint64 bytes) { return bytes + 1 + qint64(sizeof(char *)); };
    // With 8-byte pointers, a program named "ls" costs 2 + 1 + 8 = 11.
    qint64 total = cost(utf8Size(program));
    for (const QString &argument : arguments) {
        const qint64 bytes = utf8Size(argument);
        // The terminating zero counts towards the system's limit for one string, so 131,071 bytes
        // is the most that passes, however small the total.
        if (bytes >= maxArgumentBytes)
            return false;
        total += cost(bytes);
    }
    // An entry is its name, "=" and its value.
    for (const QString &name : environment.keys())
        total += cost(utf8Size(name) + 1 + utf8Size(environment.value(name)));
    return total < systemArgumentLimit();
}

std::optional<QString> newestDatedVersion(const QStringList &names)
{
    static const QRegularExpression pattern(
        QStringLiteral("^(\\d{4})\\.(\\d{1,2})\\.(\\d{1,2})(?:-(\\d{2})-(\\d{2})-(\\d{2}))?-[a-f0-9]+$"));
    std::optional<QString> best;
    qint64 bestScore = -1;
    for (const QString &name : names) {
        const auto match = pattern.match(name);
        if (!match.hasMatch())
            continue;
        qint64 score = 0;
        // Two decimal digits per part make the scores sort by time: "2024.5.31-ab12" scores
        // 20240531000000, since missing time parts read as 0, and "2024.05.31-10-20-30-ab12"
        // scores 20240531102030. Comparing numbers also puts month 10 after month 9, written with
        // or without a zero.
        for (int part = 1; part <= 6; ++part)
            score = score * 100 + match.captured(part).toLongLong();
        // On equal scores the name that came first stays.
        if (score > bestScore) {
            bestScore = score;
            best = name;
        }
    }
    return best;
}

} // namespace quorvel::launch
