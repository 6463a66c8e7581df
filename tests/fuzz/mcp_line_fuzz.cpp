// The MCP server's line reader: every line of the input is parsed strictly and its shape
// read; whatever parses must come back the same through the line writer.
#include "platform/mcp/json_rpc.h"

#include <QByteArrayList>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    for (const QByteArray &line : input.split('\n')) {
        const auto message = quorvel::mcp::parseMessageLine(line);
        if (!message)
            continue;
        if (message->is_array()) {
            for (const auto &element : *message)
                quorvel::mcp::readIncomingMessage(element);
        } else {
            quorvel::mcp::readIncomingMessage(*message);
        }
        QByteArray written = quorvel::mcp::messageLine(*message);
        if (!written.endsWith('\n') || written.count('\n') != 1)
            std::abort();
        written.chop(1);
        const auto again = quorvel::mcp::parseMessageLine(written);
        if (!again || *again != *message)
            std::abort();
    }
    return 0;
}
