/*
 * Turns the three reply callbacks of a method call into one co_await expression. callMethod only
 * packs up the call; awaiting it suspends the coroutine and then sends. The reply handler stores a
 * value or an exception in the awaiter and resumes the coroutine, where await_resume returns or
 * throws it.
 */
#pragma once

// Awaiting a method call on a channel from a coroutine:
//   EncodableValue mode = co_await callMethod(channel, "launchMode");
// An error reply raises MethodCallFailed; a side without a handler raises
// MethodNotImplemented.

#include "platform/engine/method_channel.h"

#include <coroutine>
#include <exception>
#include <stdexcept>

namespace quorvel::engine {

// The text joins code and message: "busy" with "try later" reads "busy: try later", and an empty
// message leaves just "busy". The base is initialised first, so it reads the error before the
// member moves it away.
class MethodCallFailed : public std::runtime_error
{
public:
    explicit MethodCallFailed(MethodError error)
        : std::runtime_error(error.message.empty() ? error.code : error.code + ": " + error.message)
        , m_error(std::move(error))
    {}
    const MethodError &error() const { return m_error; }

private:
    MethodError m_error;
};

class MethodNotImplemented : public std::runtime_error
{
public:
    explicit MethodNotImplemented(const std::string &method) : std::runtime_error("No handler of the method " + method)
    {}
};

class MethodCallAwaiter
{
public:
    MethodCallAwaiter(MethodChannel &channel, std::string method, EncodableValue arguments)
        : m_channel(channel)
        , m_method(std::move(method))
        , m_arguments(std::move(arguments))
    {}

    bool await_ready() const noexcept { return false; }

    // The handlers keep a pointer to this awaiter, which stays in place while its coroutine is
    // suspended. A suspension can be resumed only once, so just one handler may run, and only one
    // time.
    void await_suspend(std::coroutine_handle<> waiting)
    {
        MethodResultHandlers handlers;
        handlers.onSuccess = [this, waiting](const EncodableValue &result) {
            m_result = result;
            waiting.resume();
        };
        handlers.onError = [this, waiting](const MethodError &error) {
            // Kept instead of thrown, since this runs in the reply callback and not in the waiting
            // coroutine.
            m_failure = std::make_exception_ptr(MethodCallFailed(error));
            waiting.resume();
        };
        handlers.onNotImplemented = [this, waiting]() {
            m_failure = std::make_exception_ptr(MethodNotImplemented(m_method));
            waiting.resume();
        };
        m_channel.invokeMethod(m_method, m_arguments, std::move(handlers));
    }

    EncodableValue await_resume()
    {
        if (m_failure)
            std::rethrow_exception(m_failure);
        return std::move(m_result);
    }

private:
    // Held by reference, so the channel must still exist when the call is awaited.
    MethodChannel &m_channel;
    std::string m_method;
    EncodableValue m_arguments;
    EncodableValue m_result;
    std::exception_ptr m_failure;
};

inline MethodCallAwaiter callMethod(MethodChannel &channel, std::string method,
                                    EncodableValue arguments = EncodableValue())
{
    return MethodCallAwaiter(channel, std::move(method), std::move(arguments));
}

} // namespace quorvel::engine
