#pragma once

// A named channel of method calls over a binary messenger and the standard method
// codec. Either side may call methods on the other and handle the other's calls.

#include "platform/engine/binary_messenger.h"
#include "platform/engine/standard_method_codec.h"

#include <functional>
#include <memory>
#include <string>

namespace quorvel::engine {

// The answer to one incoming call. Exactly one of success, error or notImplemented
// is sent; later calls are ignored. A result dropped unanswered replies with the
// error "unanswered", so the caller is never left waiting.
class MethodResult
{
public:
    explicit MethodResult(BinaryReply reply);
    MethodResult(MethodResult &&) noexcept = default;
    MethodResult &operator=(MethodResult &&) noexcept = default;
    ~MethodResult();

    void success(const EncodableValue &result = EncodableValue());
    void error(const std::string &code, const std::string &message = std::string(),
               const EncodableValue &details = EncodableValue());
    void notImplemented();
    bool answered() const { return !m_reply; }

private:
    void send(std::optional<std::vector<uint8_t>> bytes);
    BinaryReply m_reply;
};

// What the caller of a method gets back; any handler may be left empty.
struct MethodResultHandlers
{
    std::function<void(const EncodableValue &result)> onSuccess;
    std::function<void(const MethodError &error)> onError;
    std::function<void()> onNotImplemented;
};

class MethodChannel
{
public:
    using MethodCallHandler = std::function<void(const MethodCall &call, MethodResult result)>;

    MethodChannel(BinaryMessenger &messenger, std::string name);
    ~MethodChannel();
    MethodChannel(const MethodChannel &) = delete;
    MethodChannel &operator=(const MethodChannel &) = delete;

    const std::string &name() const { return m_name; }

    void invokeMethod(const std::string &method, const EncodableValue &arguments = EncodableValue(),
                      MethodResultHandlers handlers = {});
    // Replaces the handler of incoming calls; an empty one removes it.
    void setMethodCallHandler(MethodCallHandler handler);

private:
    BinaryMessenger &m_messenger;
    std::string m_name;
    // Outlives the channel inside pending callbacks, so a late reply after the
    // channel is gone is dropped instead of touching freed memory.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace quorvel::engine
