// libFuzzer entry: the bytes a peer sends after connecting, cut into chunks where the
// first byte says, through the secret-line check, the first-line reader and the reading
// of every line as a channel message (and written back when it reads).
#include "app/ai/server/channel_messages.h"
#include "app/ai/server/secret_line.h"

#include <QByteArray>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace quorvel;
    if (size < 1)
        return 0;
    const qsizetype chunk = qsizetype(data[0] % 32) + 1;
    const QByteArray bytes(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    static const QByteArray secret = QByteArray(64, 'a');

    SecretLineCheck check(secret);
    FirstLineReader first;
    for (qsizetype at = 0; at < bytes.size(); at += chunk) {
        const QByteArrayView piece = QByteArrayView(bytes).sliced(at, qMin(chunk, bytes.size() - at));
        check.feed(piece);
        first.feed(piece);
    }
    if (first.state() == FirstLineReader::State::done) {
        try {
            const ChannelMessage message = readChannelMessage(first.line().toUtf8());
            // What reads, writes; and what it writes reads back as the same message.
            const QByteArray line = channelMessageLine(message);
            if (!(readChannelMessage(QByteArrayView(line).chopped(1)) == message))
                __builtin_trap();
        } catch (const ChannelFormatError &) {
        }
    }
    // Every line of the input, as the console's input side reads them.
    for (const QByteArray &line : bytes.split('\n')) {
        try {
            readChannelMessage(line);
        } catch (const ChannelFormatError &) {
        }
    }
    return 0;
}
