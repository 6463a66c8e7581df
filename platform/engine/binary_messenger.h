#pragma once

// Byte messages on named channels between the runner and the app. Delivery is
// asynchronous: a message sent on one side reaches the other side's handler on a
// later turn of the event loop, and so does its reply.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace quorvel::engine {

// Called once with the reply bytes, or with nothing when no handler took the message.
using BinaryReply = std::function<void(std::optional<std::vector<uint8_t>> reply)>;
// Receives one message; must call `reply` exactly once, now or later.
using BinaryMessageHandler = std::function<void(std::vector<uint8_t> message, BinaryReply reply)>;

class BinaryMessenger
{
public:
    virtual ~BinaryMessenger() = default;
    virtual void send(const std::string &channel, std::vector<uint8_t> message, BinaryReply reply = {}) = 0;
    // An empty handler removes the channel's handler.
    virtual void setMessageHandler(const std::string &channel, BinaryMessageHandler handler) = 0;
};

} // namespace quorvel::engine
