// The MCP server's line reader: every line of the input is parsed strictly and its shape
// read; whatever parses is nested no deeper than the bound and must come back the same
// through the line writer. The seeds hold lines nested far past the bound.
#include "platform/json/bounded_json.h"
#include "platform/mcp/json_rpc.h"

#include <QByteArrayList>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <utility>
#include <vector>

namespace {

// How deep a value nests (a scalar: 0), walked without recursion.
int depthOf(const nlohmann::ordered_json &root)
{
    int deepest = 0;
    std::vector<std::pair<const nlohmann::ordered_json *, int>> open{{&root, 0}};
    while (!open.empty()) {
        const auto [value, depth] = open.back();
        open.pop_back();
        if (!value->is_structured())
            continue;
        deepest = std::max(deepest, depth + 1);
        for (const auto &element : *value)
            open.emplace_back(&element, depth + 1);
    }
    return deepest;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    for (const QByteArray &line : input.split('\n')) {
        QString problem;
        const auto message = quorvel::mcp::parseMessageLine(line, &problem);
        if (!message) {
            if (problem.isEmpty())
                std::abort();
            continue;
        }
        if (depthOf(*message) > quorvel::maxJsonDepth)
            std::abort();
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
