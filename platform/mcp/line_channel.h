#pragma once
// One JSON-RPC message a line over any byte device: a socket, a child's pipes, or the
// in-memory pipe of tests. The device is not owned and must outlive the channel or close
// first.
#include <QByteArray>
#include <QIODevice>
#include <QObject>
#include <QPointer>

#include <nlohmann/json.hpp>

namespace quorvel::mcp {

class LineChannel : public QObject
{
    Q_OBJECT

public:
    // Bytes already read from the device before the channel took it over (the rest of a
    // chunk that held an earlier line) are given first.
    explicit LineChannel(QIODevice *device, QByteArray alreadyRead = {}, QObject *parent = nullptr);

    // Starts reading: lines that arrived meanwhile are given now, on the next turn.
    void start();
    void send(const nlohmann::ordered_json &message);
    // Closes the device; closed() follows once.
    void close();
    bool isClosed() const { return m_closed; }

signals:
    // A line that parsed as JSON.
    void messageReceived(const nlohmann::ordered_json &message);
    // A line that is not one JSON value in UTF-8, or longer than the limit.
    void badLine(const QString &reason);
    void closed();

private:
    void readAvailable();
    void takeLines();
    void finish();

    QPointer<QIODevice> m_device;
    QByteArray m_pending;
    bool m_skippingLongLine = false;
    bool m_started = false;
    bool m_closed = false;
};

} // namespace quorvel::mcp
