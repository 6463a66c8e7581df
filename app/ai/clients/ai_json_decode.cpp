#include "app/ai/clients/ai_json_decode.h"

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

} // namespace

std::optional<AiJson> decodeJson(const QByteArray &bytes)
{
    thread_local simdjson::dom::parser parser;
    simdjson::dom::element root;
    if (parser.parse(bytes.constData(), std::size_t(bytes.size())).get(root) == simdjson::SUCCESS)
        return toAiJson(root);
    AiJson value = AiJson::parse(bytes.constData(), bytes.constData() + bytes.size(), nullptr, false);
    if (value.is_discarded())
        return std::nullopt;
    return value;
}

} // namespace quorvel
