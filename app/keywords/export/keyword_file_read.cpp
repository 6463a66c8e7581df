#include "app/keywords/export/keyword_file_read.h"

#include "app/core/util/failures.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quorvel {

namespace {

FileSystemError systemError(const QString &path)
{
    const int code = errno;
    return FileSystemError(QString::fromLocal8Bit(std::strerror(code)), path, code);
}

// What the file's kind and size allow: a regular file within the bound.
void checkKind(const struct stat &info)
{
    if (!S_ISREG(info.st_mode))
        throw KeywordFileException(EKeywordFileTrouble::notAFile);
    if (info.st_size > maxKeywordFileBytes)
        throw KeywordFileException(EKeywordFileTrouble::tooLarge, info.st_size);
}

class Descriptor
{
public:
    explicit Descriptor(int fd) : m_fd(fd) {}
    ~Descriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    int fd() const { return m_fd; }

private:
    int m_fd;
};

} // namespace

QByteArray readKeywordFileBytes(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat info = {};
    if (::stat(name.constData(), &info) != 0)
        throw systemError(path);
    checkKind(info);
    // Should the path have become a pipe meanwhile, opening it does not wait for a writer,
    // and the open file is checked again.
    const Descriptor file(::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (file.fd() < 0)
        throw systemError(path);
    if (::fstat(file.fd(), &info) != 0)
        throw systemError(path);
    checkKind(info);
    // One byte more than the bound tells a file that grew past it while read.
    QByteArray bytes(qsizetype(info.st_size) + 1, Qt::Uninitialized);
    qsizetype filled = 0;
    for (;;) {
        if (filled == bytes.size()) {
            if (filled > maxKeywordFileBytes)
                throw KeywordFileException(EKeywordFileTrouble::tooLarge, filled);
            bytes.resize(std::min<qsizetype>(bytes.size() * 2, maxKeywordFileBytes + 1));
        }
        const ssize_t count = ::read(file.fd(), bytes.data() + filled, size_t(bytes.size() - filled));
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            throw systemError(path);
        if (count == 0)
            break;
        filled += count;
    }
    bytes.truncate(filled);
    return bytes;
}

} // namespace quorvel
