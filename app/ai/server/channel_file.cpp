#include "app/ai/server/channel_file.h"

#include "platform/desktop/atomic_write.h"
#include "platform/desktop/support_folder.h"

#include <nlohmann/json.hpp>

#include <QFile>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace quorvel {

QString privateSupportFolder()
{
    const QString folder = desktop::ensureSupportFolder();
    const QByteArray name = QFile::encodeName(folder);
    struct stat info
    {};
    if (::stat(name.constData(), &info) != 0)
        throw std::runtime_error(QStringLiteral("Cannot read the support folder %1: %2")
                                     .arg(folder, QString::fromLocal8Bit(std::strerror(errno)))
                                     .toStdString());
    // Opening narrowed a folder of the user's; one of another user stays open to them.
    if (info.st_uid != ::getuid())
        throw std::runtime_error(
            QStringLiteral("The support folder %1 belongs to another user.").arg(folder).toStdString());
    return folder;
}

void writePrivateFile(const QString &path, const QByteArray &data)
{
    if (const auto failure = desktop::writeFileAtomically(path, data, desktop::ownerOnlyFile))
        throw std::runtime_error(failure->text.toStdString());
}

void writeChannelFile(const QString &path, quint16 port, const QByteArray &secret)
{
    nlohmann::ordered_json channel = nlohmann::ordered_json::object();
    channel["port"] = port;
    channel["secret"] = secret.toStdString();
    // Written at every start, on the way to the window; after a power cut the port and
    // secret are stale whatever the disk kept.
    if (const auto failure = desktop::writeFileAtomically(path, QByteArray::fromStdString(channel.dump()),
                                                          desktop::ownerOnlyFile, desktop::Durability::sessionOnly))
        throw std::runtime_error(failure->text.toStdString());
}

void removeFileQuietly(const QString &path)
{
    QFile::remove(path);
}

} // namespace quorvel
