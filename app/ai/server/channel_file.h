#pragma once
// The private files of the action server in the support folder.
#include <QByteArray>
#include <QString>

namespace quorvel {

inline constexpr const char *channelFileName = "quorvel.channel";
inline constexpr const char *descriptionFileName = "quorvel.described";

// The support folder, made when missing, the user's alone: a folder of the user's that
// others may enter is narrowed to 0700; a folder of another user fails. Throws
// std::runtime_error with the reason.
QString privateSupportFolder();

// {"port","secret"} as compact JSON, written 0600 from creation whatever the umask,
// flushed and renamed over an older file without waiting for the disk: the file means
// nothing once the program ends. Throws std::runtime_error.
void writeChannelFile(const QString &path, quint16 port, const QByteArray &secret);
// Replaces a file of the folder with these bytes, 0600. Throws std::runtime_error.
void writePrivateFile(const QString &path, const QByteArray &data);
// Deletes a file; a missing one is no failure, nor is any other (nothing to do about it).
void removeFileQuietly(const QString &path);

} // namespace quorvel
