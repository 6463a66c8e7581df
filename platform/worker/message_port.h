#pragma once

// Ports between threads: a ReceivePort lives on the thread that made it and hands every
// message to its listener on that thread's event loop; a SendPort is a copyable handle
// that any thread may send through. Messages are copied, so the threads share nothing.

#include "platform/worker/queued_jobs.h"

#include <QObject>
#include <QString>

#include <nlohmann/json.hpp>

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace quorvel::worker {

class ReceivePort;
struct PortState;

class SendPort
{
public:
    SendPort() = default;
    bool isValid() const { return bool(m_state); }
    // Copies the message to the port's thread; dropped when the port is closed.
    void send(const struct Message &message) const;
    // Moves it there instead: a message built only to be sent is not copied again.
    void send(struct Message &&message) const;
    QString debugName() const;
    bool operator==(const SendPort &other) const { return m_state == other.m_state; }

private:
    friend class ReceivePort;
    explicit SendPort(std::shared_ptr<PortState> state) : m_state(std::move(state)) {}
    std::shared_ptr<PortState> m_state;
};

// What travels through a port: nothing (the end of a worker), a port on its own, or data
// (maps, lists, texts, numbers, booleans) with ports beside it under keys of the map.
struct Message
{
    enum class Kind { Empty, Data, Port };
    Kind kind = Kind::Empty;
    nlohmann::ordered_json data;
    std::map<std::string, SendPort> ports;

    static Message empty() { return Message(); }
    static Message of(nlohmann::ordered_json value)
    {
        Message m;
        m.kind = Kind::Data;
        m.data = std::move(value);
        return m;
    }
    static Message ofPort(const SendPort &port)
    {
        Message m;
        m.kind = Kind::Port;
        m.ports[std::string()] = port;
        return m;
    }
    Message &withPort(const std::string &key, const SendPort &port)
    {
        ports[key] = port;
        return *this;
    }
    bool isEmpty() const { return kind == Kind::Empty; }
    bool isMap() const { return kind == Kind::Data && data.is_object(); }
    bool isPort() const { return kind == Kind::Port; }
    // The port of a Port message (key ""), or the one sent beside the data under `key`.
    SendPort port(const std::string &key = std::string()) const
    {
        auto it = ports.find(key);
        return it == ports.end() ? SendPort() : it->second;
    }
    // The text of data[key], or an empty text.
    std::string type() const
    {
        if (!isMap())
            return std::string();
        auto it = data.find("type");
        return it != data.end() && it->is_string() ? it->get<std::string>() : std::string();
    }
};

class ReceivePort : public QObject
{
    Q_OBJECT

public:
    explicit ReceivePort(const QString &debugName = QString(), QObject *parent = nullptr);
    ~ReceivePort() override;

    SendPort sendPort() const { return SendPort(m_state); }
    // The handler owns each message it gets: one taking `Message &&` may keep parts
    // of it without a copy; one taking `const Message &` works as well.
    void listen(std::function<void(Message &&)> handler);
    // Stops the port: nothing more is delivered, sends through it are dropped.
    void close();
    bool isClosed() const;
    QString debugName() const;

private:
    void deliver(Message &&message);
    friend class SendPort;
    std::shared_ptr<PortState> m_state;
    QueuedJobs *m_jobs;
    std::function<void(Message &&)> m_handler;
};

} // namespace quorvel::worker
