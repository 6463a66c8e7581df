#pragma once

// Method calls and their replies on a channel, over the standard message codec.
// A call is the method's name followed by its one argument value. A reply is an
// envelope: 0 and the result value, or 1 and an error (code, message, details).
// An empty reply means that nobody on the other side handles the channel.

#include "platform/engine/standard_message_codec.h"

#include <optional>
#include <string>

namespace quorvel::engine {

struct MethodCall
{
    std::string method;
    EncodableValue arguments;
};

struct MethodError
{
    std::string code;
    std::string message; // empty when the error carried none
    EncodableValue details;
};

// One decoded reply envelope: either a result or an error.
struct MethodReply
{
    std::optional<EncodableValue> result;
    std::optional<MethodError> error;
};

class StandardMethodCodec
{
public:
    static std::vector<uint8_t> encodeMethodCall(const MethodCall &call);
    static MethodCall decodeMethodCall(const std::vector<uint8_t> &bytes);

    static std::vector<uint8_t> encodeSuccessEnvelope(const EncodableValue &result);
    static std::vector<uint8_t> encodeErrorEnvelope(const MethodError &error);
    static MethodReply decodeEnvelope(const std::vector<uint8_t> &bytes);
};

} // namespace quorvel::engine
