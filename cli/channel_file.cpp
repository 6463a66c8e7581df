/*
 * Reads the small JSON file that gives the app's port and secret, and accepts it only after
 * checking who could have written or read it. readChannelFile works inwards from the folder to the
 * opened file, its length, the JSON and the two fields, and the first check that fails decides the
 * result. Missing means the folder or file is absent, Refused a problem of access or ownership,
 * and Garbage content of the wrong shape. Only Usable comes with a port and secret.
 */
#include "cli/channel_file.h"

#include "platform/desktop/support_folder.h"

#include <nlohmann/json.hpp>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quorvel::cli {

namespace {

// The app writes a few dozen bytes; anything far longer is not its file.
constexpr qsizetype maximumFileSize = 4096;

ChannelFile failure(ChannelFile::State state, const QString &problem)
{
    ChannelFile file;
    file.state = state;
    file.problem = problem;
    return file;
}

QString errnoText(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

// Empty text passes, so the caller checks the length first. Uppercase digits fail.
bool isLowercaseHex(const std::string &text)
{
    for (const char c : text) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    }
    return true;
}

// Closes the descriptor when the read is over, however it ends.
class FileDescriptor
{
public:
    // Takes the result of open as it is, even -1, which the destructor then leaves alone.
    explicit FileDescriptor(int fd) : m_fd(fd) {}
    ~FileDescriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    // A copy would close the same number twice, and by then it might belong to another open file.
    FileDescriptor(const FileDescriptor &) = delete;
    FileDescriptor &operator=(const FileDescriptor &) = delete;
    int get() const { return m_fd; }

private:
    int m_fd;
};

} // namespace

ChannelFile::~ChannelFile()
{
    // The secret does not outlive its use in freed memory.
    if (!secret.isEmpty())
        ::explicit_bzero(secret.data(), size_t(secret.size()));
}

QString channelFilePath()
{
    return QDir(desktop::supportFolderPath()).filePath(QStringLiteral("quorvel.channel"));
}

ChannelFile readChannelFile(const QString &path)
{
    const QString folder = QFileInfo(path).absolutePath();
    struct stat folderInfo
    {};
    // An absent folder counts as Missing, not as an error, so connectToApp can go on to start the
    // app.
    if (::stat(QFile::encodeName(folder).constData(), &folderInfo) != 0) {
        if (errno == ENOENT)
            return failure(ChannelFile::State::Missing, {});
        return failure(ChannelFile::State::Refused,
                       QStringLiteral("cannot read the folder %1: %2").arg(folder, errnoText(errno)));
    }
    // Whoever can write to the folder could replace the file in it, whatever the file's own mode.
    // A folder of mode 0755 passes, one of 0775 does not.
    if (!S_ISDIR(folderInfo.st_mode) || folderInfo.st_uid != ::geteuid() ||
        (folderInfo.st_mode & (S_IWGRP | S_IWOTH)) != 0)
        return failure(ChannelFile::State::Refused,
                       QStringLiteral("the folder %1 is not yours alone to write, so its channel file is not trusted.")
                           .arg(folder));

    // O_NOFOLLOW refuses a link; the checks below run on the file that was opened.
    FileDescriptor fd(::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (fd.get() < 0) {
        if (errno == ENOENT)
            return failure(ChannelFile::State::Missing, {});
        if (errno == ELOOP)
            return failure(ChannelFile::State::Refused,
                           QStringLiteral("%1 is a link, so it is not trusted.").arg(path));
        return failure(ChannelFile::State::Refused, QStringLiteral("cannot open %1: %2").arg(path, errnoText(errno)));
    }
    struct stat info
    {};
    // Asks about the open descriptor rather than the path, so the answer holds for the very file
    // read below, even if the path is replaced meanwhile.
    if (::fstat(fd.get(), &info) != 0)
        return failure(ChannelFile::State::Refused, QStringLiteral("cannot read %1: %2").arg(path, errnoText(errno)));
    // O_NONBLOCK lets the open of a FIFO return without waiting for a writer, so a FIFO gets this
    // far and is turned away here.
    if (!S_ISREG(info.st_mode))
        return failure(ChannelFile::State::Refused,
                       QStringLiteral("%1 is not a regular file, so it is not trusted.").arg(path));
    if (info.st_uid != ::geteuid())
        return failure(ChannelFile::State::Refused,
                       QStringLiteral("%1 belongs to another user, so it is not trusted.").arg(path));
    // No permission bit for group or others may be set: 0600 passes, while 0640 leaves 040 and is
    // refused, with 640 in the message.
    if ((info.st_mode & (S_IRWXG | S_IRWXO)) != 0)
        return failure(ChannelFile::State::Refused,
                       QStringLiteral("%1 can be read or written by others (mode %2), so it is not trusted.")
                           .arg(path, QString::number(info.st_mode & 07777, 8)));

    std::string content;
    char chunk[1024];
    for (;;) {
        const ssize_t count = ::read(fd.get(), chunk, sizeof chunk);
        // A signal that interrupts the read is no failure; the read is simply tried again.
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            return failure(ChannelFile::State::Refused,
                           QStringLiteral("cannot read %1: %2").arg(path, errnoText(errno)));
        if (count == 0)
            break;
        content.append(chunk, size_t(count));
        // Tested after each chunk, so content never grows past 4096 + 1024 = 5120 bytes. A file of
        // exactly 4096 bytes is still accepted.
        if (qsizetype(content.size()) > maximumFileSize) {
            ::explicit_bzero(content.data(), content.size());
            return failure(ChannelFile::State::Garbage, QStringLiteral("%1 is too long for a channel file.").arg(path));
        }
    }
    ::explicit_bzero(chunk, sizeof chunk);

    // With exceptions off, bad JSON, or an empty file, gives a discarded value. The parsed value
    // has its own copy of the text, so content can be wiped right after.
    const nlohmann::json value = nlohmann::json::parse(content, nullptr, false);
    ::explicit_bzero(content.data(), content.size());
    const QString notChannel = QStringLiteral("%1 is not a channel file: ").arg(path);
    if (value.is_discarded() || !value.is_object())
        return failure(ChannelFile::State::Garbage, notChannel + QStringLiteral("it is not a JSON object."));
    const auto port = value.find("port");
    // The type is tested before get, so "8080" in quotes or 8080.0 is refused. An unsigned number
    // too large for 64 signed bits turns negative and fails the lower limit.
    if (port == value.end() || !(port->is_number_unsigned() || port->is_number_integer()) ||
        port->get<std::int64_t>() < 1 || port->get<std::int64_t>() > 65535)
        return failure(ChannelFile::State::Garbage,
                       notChannel + QStringLiteral("its \"port\" is not a whole number from 1 to 65535."));
    const auto secret = value.find("secret");
    // is_string has to come first, because get_ref throws on another type.
    if (secret == value.end() || !secret->is_string() || secret->get_ref<const std::string &>().size() != 64 ||
        !isLowercaseHex(secret->get_ref<const std::string &>()))
        return failure(ChannelFile::State::Garbage,
                       notChannel + QStringLiteral("its \"secret\" is not 64 lowercase hexadecimal digits."));

    ChannelFile file;
    file.state = ChannelFile::State::Usable;
    // The range check above means this narrowing loses nothing.
    file.port = std::uint16_t(port->get<std::int64_t>());
    file.secret = QByteArray::fromStdString(secret->get<std::string>());
    return file;
}

} // namespace quorvel::cli
