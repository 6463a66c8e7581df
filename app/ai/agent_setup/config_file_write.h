#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

#include <sys/types.h>

namespace quorvel {

// The system's write, replaceable so that tests can make the disk fill up.
using FileWriteCall = std::function<ssize_t(int fd, const void *data, size_t size)>;

// Rewrites an agent's file so that nothing of the user's is lost or widened: a link is
// followed and its target written (the link stays), the target keeps its mode (a new
// file gets 0600, new folders 0700), the bytes go to "<target>.quorvel-new" beside it,
// which is synced and renamed over the target, and the folder is synced. A target that
// exists and is no regular file is refused (AgentConfigUnreadable); a file the user
// cannot write is refused too. Other failures throw AgentFileWriteError and leave the
// old file as it was. Blocking: run it on a worker.
void writeFileAtomically(const QString &path, const QByteArray &text, const FileWriteCall &writeCall = {});

// Where writeFileAtomically writes: the path with its links followed.
QString resolvedWriteTarget(const QString &path);

} // namespace quorvel
