#include "app/ai/clients/ai_json_decode.h"

#include "app/ai/clients/capped_reply_reader.h"
#include "platform/json/bounded_json.h"

#include <simdjson.h>

namespace quorvel {

namespace {

AiJson toAiJson(simdjson::dom::element element)
{
    switch (element.type()) {
    case simdjson::dom::element_type::OBJECT: {
        AiJson object = AiJson::object();
        // operator[] as nlohmann's own reading does: a repeated key keeps its first place, the last value.
        for (const auto field : simdjson::dom::object(element))
            object[std::string(field.key)] = toAiJson(field.value);
        return object;
    }
    case simdjson::dom::element_type::ARRAY: {
        AiJson array = AiJson::array();
        for (const auto item : simdjson::dom::array(element))
            array.push_back(toAiJson(item));
        return array;
    }
    case simdjson::dom::element_type::STRING:
        return std::string(std::string_view(element));
    case simdjson::dom::element_type::INT64:
        return std::int64_t(element);
    case simdjson::dom::element_type::UINT64:
        return std::uint64_t(element);
    case simdjson::dom::element_type::DOUBLE:
        return double(element);
    case simdjson::dom::element_type::BOOL:
        return bool(element);
    case simdjson::dom::element_type::NULL_VALUE:
        break;
    }
    return nullptr;
}

// Whether the bytes open more than maxJsonDepth arrays and objects at once, brackets in
// strings aside (for JSON that is their nesting; bytes that are not JSON no parser takes).
// simdjson indexes a whole document, a few bytes of memory for each byte, before it
// notices the depth: a hostile nesting is refused before that, at its 65th bracket.
bool nestsTooDeep(const QByteArray &bytes)
{
    int depth = 0;
    bool inString = false;
    for (qsizetype at = 0; at < bytes.size(); ++at) {
        const char c = bytes[at];
        if (inString) {
            if (c == '\\')
                ++at; // the escaped character, a quotation mark perhaps
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > maxJsonDepth)
                return true;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return false;
}

// simdjson's parser with the bounded reader's depth, so that what it takes is what the
// bounded reader would take and toAiJson recurses no deeper than that.
simdjson::dom::parser boundedParser()
{
    simdjson::dom::parser parser;
    // A parser that could not set its depth keeps simdjson's own (1,024), still shallow
    // enough for toAiJson; the bracket count has refused anything deeper anyway.
    if (parser.allocate(simdjson::dom::MINIMAL_DOCUMENT_CAPACITY, std::size_t(maxJsonDepth)) != simdjson::SUCCESS)
        return simdjson::dom::parser();
    return parser;
}

} // namespace

std::optional<AiJson> decodeJson(const QByteArray &bytes)
{
    if (bytes.size() > maxAiReplyBytes || nestsTooDeep(bytes))
        return std::nullopt;
    thread_local simdjson::dom::parser parser = boundedParser();
    simdjson::dom::element root;
    if (parser.parse(bytes.constData(), std::size_t(bytes.size())).get(root) == simdjson::SUCCESS)
        return toAiJson(root);
    try {
        return parseBoundedJson(bytes, maxAiReplyBytes);
    } catch (const BoundedJsonError &) {
        return std::nullopt;
    }
}

} // namespace quorvel
