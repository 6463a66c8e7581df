// The decoding of the AI services' replies: whatever the input, it takes what the bounded
// reader takes, with the same value, and nothing nested past the bound. The seeds nest
// far past it, in arrays, objects, strings and the shapes of the services' replies.
#include "app/ai/clients/ai_json_decode.h"
#include "app/ai/clients/capped_reply_reader.h"
#include "platform/json/bounded_json.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <utility>
#include <vector>

namespace {

// How deep a value nests (a scalar: 0), walked without recursion.
int depthOf(const quorvel::AiJson &root)
{
    int deepest = 0;
    std::vector<std::pair<const quorvel::AiJson *, int>> open{{&root, 0}};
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
    const std::optional<quorvel::AiJson> decoded = quorvel::decodeJson(input);
    std::optional<quorvel::AiJson> bounded;
    try {
        bounded = quorvel::parseBoundedJson(input, quorvel::maxAiReplyBytes);
    } catch (const quorvel::BoundedJsonError &) {
    }
    if (decoded.has_value() != bounded.has_value())
        std::abort();
    if (decoded && (depthOf(*decoded) > quorvel::maxJsonDepth || *decoded != *bounded))
        std::abort();
    return 0;
}
