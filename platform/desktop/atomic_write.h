#pragma once

#include <QByteArray>
#include <QFileDevice>
#include <QString>

#include <optional>

class QIODevice;

namespace quorvel::desktop {

// Why a write did not happen: the system's error number (EIO when the system gave
// none) and a text that names the file.
struct WriteFailure
{
    int code = 0;
    QString text;
};

// Writes every byte of `data` to the device, checking each write; a device that takes
// fewer bytes than it was given, or none, fails the write.
std::optional<WriteFailure> writeWhole(QIODevice &device, const QByteArray &data);

// Whether a written file must outlive a power cut. A file that means nothing once the
// program ends (the address of the running program) is renamed into place without
// waiting for the disk: the wait takes from a millisecond to tens of them.
enum class Durability { durable, sessionOnly };

// Replaces the file at `path` by one holding `data`, with the permissions `mode`
// whatever the umask. The bytes go to a temporary file beside it, each write and the
// flush checked and, when durable, the file synced to disk, which is then renamed over
// `path`: a reader sees the old file or the new one, never a part, and any failure (a
// full disk among them) leaves the old file as it was.
std::optional<WriteFailure> writeFileAtomically(const QString &path, const QByteArray &data,
                                                QFileDevice::Permissions mode,
                                                Durability durability = Durability::durable);

// Owner read and write only: files that hold the user's data.
inline constexpr QFileDevice::Permissions ownerOnlyFile{QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                        QFileDevice::ReadUser | QFileDevice::WriteUser};

} // namespace quorvel::desktop
