/*
 * Builds and takes apart method calls and reply envelopes by putting several values into one byte
 * stream. Each function uses a single writer or reader for its whole message, since padding
 * depends on the offset from the start. An empty reply has to be sorted out before decodeEnvelope,
 * which would find no kind byte in it and throw.
 */
#include "platform/engine/standard_method_codec.h"

namespace quorvel::engine {

std::vector<uint8_t> StandardMethodCodec::encodeMethodCall(const MethodCall &call)
{
    std::vector<uint8_t> out;
    ByteStreamWriter writer(out);
    // The method "ping" with a null argument gives seven bytes: 7, 4, the four letters and 0.
    writer.writeValue(EncodableValue(call.method));
    writer.writeValue(call.arguments);
    return out;
}

MethodCall StandardMethodCodec::decodeMethodCall(const std::vector<uint8_t> &bytes)
{
    ByteStreamReader reader(bytes.data(), bytes.size());
    const EncodableValue name = reader.readValue();
    const auto *method = name.getIf<std::string>();
    if (!method)
        throw CodecError("method call has no method name");
    // A call that ends after its name is taken as one with a null argument.
    MethodCall call{*method, reader.atEnd() ? EncodableValue() : reader.readValue()};
    if (!reader.atEnd())
        throw CodecError("method call has bytes after its argument");
    return call;
}

std::vector<uint8_t> StandardMethodCodec::encodeSuccessEnvelope(const EncodableValue &result)
{
    std::vector<uint8_t> out;
    ByteStreamWriter writer(out);
    writer.writeByte(0);
    writer.writeValue(result);
    return out;
}

std::vector<uint8_t> StandardMethodCodec::encodeErrorEnvelope(const MethodError &error)
{
    std::vector<uint8_t> out;
    ByteStreamWriter writer(out);
    writer.writeByte(1);
    writer.writeValue(EncodableValue(error.code));
    // An empty message travels as null and comes back as an empty string. The code "bad" without
    // message or details gives eight bytes: 1, 7, 3, the three letters, 0 and 0.
    writer.writeValue(error.message.empty() ? EncodableValue() : EncodableValue(error.message));
    writer.writeValue(error.details);
    return out;
}

MethodReply StandardMethodCodec::decodeEnvelope(const std::vector<uint8_t> &bytes)
{
    ByteStreamReader reader(bytes.data(), bytes.size());
    const uint8_t kind = reader.readByte();
    MethodReply reply;
    if (kind == 0) {
        reply.result = reader.readValue();
    } else if (kind == 1) {
        const EncodableValue code = reader.readValue();
        const EncodableValue message = reader.readValue();
        EncodableValue details = reader.readValue();
        // Has to come before the code is dereferenced below; the details may be of any type.
        if (!code.is<std::string>() || !(message.isNull() || message.is<std::string>()))
            throw CodecError("error reply is malformed");
        // Some senders add a stack trace as a fourth value; it is read and dropped.
        if (!reader.atEnd())
            reader.readValue();
        reply.error = MethodError{*code.text(), message.text().value_or(std::string()), std::move(details)};
    } else {
        throw CodecError("reply envelope has unknown kind " + std::to_string(kind));
    }
    // Applies to both kinds: a result is one value, an error three or four.
    if (!reader.atEnd())
        throw CodecError("reply has bytes after its value");
    return reply;
}

} // namespace quorvel::engine
