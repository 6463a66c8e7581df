#include "platform/desktop/atomic_write.h"

#include "platform/desktop/desktop_error.h"

#include <QFile>
#include <QSaveFile>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace quorvel::desktop {

namespace {

WriteFailure failureOf(const QString &path, const QString &what, int code, const QString &reason)
{
    const int known = code != 0 ? code : EIO;
    return {known, QStringLiteral("%1 %2: %3").arg(what, path, reason.isEmpty() ? systemErrorText(known) : reason)};
}

mode_t modeBits(QFileDevice::Permissions mode)
{
    mode_t bits = 0;
    if (mode & (QFileDevice::ReadOwner | QFileDevice::ReadUser))
        bits |= S_IRUSR;
    if (mode & (QFileDevice::WriteOwner | QFileDevice::WriteUser))
        bits |= S_IWUSR;
    if (mode & (QFileDevice::ExeOwner | QFileDevice::ExeUser))
        bits |= S_IXUSR;
    if (mode & QFileDevice::ReadGroup)
        bits |= S_IRGRP;
    if (mode & QFileDevice::WriteGroup)
        bits |= S_IWGRP;
    if (mode & QFileDevice::ExeGroup)
        bits |= S_IXGRP;
    if (mode & QFileDevice::ReadOther)
        bits |= S_IROTH;
    if (mode & QFileDevice::WriteOther)
        bits |= S_IWOTH;
    if (mode & QFileDevice::ExeOther)
        bits |= S_IXOTH;
    return bits;
}

} // namespace

std::optional<WriteFailure> writeWhole(QIODevice &device, const QByteArray &data)
{
    qsizetype done = 0;
    while (done < data.size()) {
        errno = 0;
        const qint64 written = device.write(data.constData() + done, data.size() - done);
        if (written <= 0)
            return WriteFailure{errno != 0 ? errno : EIO, device.errorString()};
        done += qsizetype(written);
    }
    return std::nullopt;
}

std::optional<WriteFailure> writeFileAtomically(const QString &path, const QByteArray &data,
                                                QFileDevice::Permissions mode, Durability durability)
{
    // Unbuffered: a buffered save file flushes its last bytes inside commit() and
    // renames the file even when that flush failed.
    // A folder in the file's place would only show at the rename, by then without its reason.
    struct stat existing
    {};
    if (::stat(QFile::encodeName(path).constData(), &existing) == 0 && S_ISDIR(existing.st_mode))
        return failureOf(path, QStringLiteral("Cannot write"), EISDIR, {});
    QSaveFile file(path);
    errno = 0;
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return failureOf(path, QStringLiteral("Cannot write"), errno, file.errorString());
    if (auto failure = writeWhole(file, data)) {
        file.cancelWriting();
        return failureOf(path, QStringLiteral("Cannot write"), failure->code, failure->text);
    }
    errno = 0;
    if (!file.flush()) {
        const int code = errno;
        file.cancelWriting();
        return failureOf(path, QStringLiteral("Cannot write"), code, file.errorString());
    }
    const int handle = file.handle();
    if (::fchmod(handle, modeBits(mode)) != 0 || (durability == Durability::durable && ::fsync(handle) != 0)) {
        const int code = errno;
        file.cancelWriting();
        return failureOf(path, QStringLiteral("Cannot save"), code, {});
    }
    errno = 0;
    if (!file.commit())
        return failureOf(path, QStringLiteral("Cannot save"), errno, file.errorString());
    return std::nullopt;
}

} // namespace quorvel::desktop
