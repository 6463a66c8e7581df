/*
 * Turns method calls into messages and replies into callbacks, and does the same in the other
 * direction. An outgoing call is sent with a closure that later sorts the reply into not
 * implemented, malformed, error or success. An incoming message is decoded and handed to the
 * handler with a one-shot answer object, whose envelope goes back through the messenger's reply
 * function. The closures hold copies and a weak flag, not the channel itself.
 */
#include "platform/engine/method_channel.h"

#include "platform/diagnostics/log.h"

namespace quorvel::engine {

MethodResult::MethodResult(BinaryReply reply) : m_reply(std::move(reply)) {}

MethodResult::~MethodResult()
{
    if (m_reply)
        error("unanswered", "The call was dropped without an answer");
}

void MethodResult::send(std::optional<std::vector<uint8_t>> bytes)
{
    if (!m_reply)
        return;
    BinaryReply reply = std::move(m_reply);
    // A moved-from std::function has no specified state, so it is emptied by hand. This comes
    // before the call, so a second answer made from inside the reply is ignored too.
    m_reply = nullptr;
    reply(std::move(bytes));
}

void MethodResult::success(const EncodableValue &result)
{
    // Encoding comes first: if it throws, m_reply is still set and the caller can yet get an
    // error.
    send(StandardMethodCodec::encodeSuccessEnvelope(result));
}

void MethodResult::error(const std::string &code, const std::string &message, const EncodableValue &details)
{
    send(StandardMethodCodec::encodeErrorEnvelope(MethodError{code, message, details}));
}

void MethodResult::notImplemented()
{
    // An envelope has at least its kind byte, so the calling side can tell this reply from a null
    // result.
    send(std::nullopt);
}

MethodChannel::MethodChannel(BinaryMessenger &messenger, std::string name)
    : m_messenger(messenger)
    , m_name(std::move(name))
{}

MethodChannel::~MethodChannel()
{
    *m_alive = false;
}

void MethodChannel::invokeMethod(const std::string &method, const EncodableValue &arguments,
                                 MethodResultHandlers handlers)
{
    // A CodecError from encoding leaves through this call; the handlers do not hear of it.
    std::vector<uint8_t> message = StandardMethodCodec::encodeMethodCall(MethodCall{method, arguments});
    std::weak_ptr<bool> alive = m_alive;
    std::string channelName = m_name;
    m_messenger.send(
        m_name, std::move(message),
        [alive, channelName, method, handlers = std::move(handlers)](std::optional<std::vector<uint8_t>> reply) {
            // The channel holds the strong reference, so this expires with it and then no handler
            // runs.
            if (alive.expired())
                return;
            if (!reply || reply->empty()) {
                if (handlers.onNotImplemented)
                    handlers.onNotImplemented();
                return;
            }
            MethodReply decoded;
            try {
                decoded = StandardMethodCodec::decodeEnvelope(*reply);
            } catch (const CodecError &failure) {
                logEvent("MethodChannel", channelName + ": malformed reply to " + method + ": " + failure.what());
                if (handlers.onError)
                    handlers.onError(MethodError{"malformed_reply", failure.what(), {}});
                return;
            }
            // Kept apart from the decoding, so that an exception from a handler is logged and not
            // reported as a malformed reply.
            try {
                if (decoded.error) {
                    if (handlers.onError)
                        handlers.onError(*decoded.error);
                } else if (handlers.onSuccess) {
                    // Without an error the envelope was of kind 0, which sets the result.
                    handlers.onSuccess(*decoded.result);
                }
            } catch (const std::exception &failure) {
                logEvent("MethodChannel",
                         channelName + ": the answer to " + method + " was not taken: " + failure.what());
            }
        });
}

void MethodChannel::setMethodCallHandler(MethodCallHandler handler)
{
    // Wrapped in the lambda below, an empty handler would still count as registered and answer
    // well-formed calls with "unanswered".
    if (!handler) {
        m_messenger.setMessageHandler(m_name, nullptr);
        return;
    }
    std::string channelName = m_name;
    m_messenger.setMessageHandler(
        m_name, [channelName, handler = std::move(handler)](std::vector<uint8_t> message, BinaryReply reply) {
            // Made before decoding, so that a malformed call gets an answer too.
            MethodResult result(std::move(reply));
            MethodCall call;
            try {
                call = StandardMethodCodec::decodeMethodCall(message);
            } catch (const CodecError &failure) {
                logEvent("MethodChannel", channelName + ": rejected a malformed call: " + failure.what());
                result.error("malformed_call", failure.what());
                return;
            }
            // A failing handler must not unwind into the event loop; its dropped result
            // answers the caller with "unanswered".
            try {
                handler(call, std::move(result));
            } catch (const std::exception &failure) {
                logEvent("MethodChannel",
                         channelName + ": the handler of " + call.method + " failed: " + failure.what());
            }
        });
}

} // namespace quorvel::engine
