#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>

namespace quorvel::cli {

// What the tool learns from the app's "quorvel.channel".
struct ChannelFile
{
    enum class State {
        Usable, // port and secret read from a file that only the user could have written
        Missing, // no file (or no support folder): the app does not run
        Refused, // the file or its folder could have been written by someone else
        Garbage, // the file is trusted but not a channel file
    };

    State state = State::Missing;
    std::uint16_t port = 0;
    QByteArray secret; // 64 lowercase hexadecimal digits; never printed
    QString problem; // for Refused and Garbage: one line saying why

    ~ChannelFile();
};

// The channel file's path in the support folder.
QString channelFilePath();

// Reads the channel file at the path. It is trusted only as a regular file (not a
// link) of this user without group or other bits, in a folder of this user that no
// one else can write; then it must be a JSON object with "port" an integer from 1 to
// 65535 and "secret" 64 lowercase hexadecimal digits. Nothing of its content goes
// into the problem text.
ChannelFile readChannelFile(const QString &path);

} // namespace quorvel::cli
