#pragma once
// The client end of an in-memory pipe to a server under test: raw lines in, answers out.
#include "platform/mcp/line_channel.h"
#include "platform/mcp/memory_pipe.h"
#include "platform/mcp/mcp_server.h"
#include "tests/support/test_support.h"

#include <QByteArray>
#include <QList>

#include <nlohmann/json.hpp>

#include <memory>

namespace quorvel::test {

class RawPeer
{
public:
    explicit RawPeer(mcp::MemoryPipeEnd &end) : m_end(end)
    {
        QObject::connect(&end, &QIODevice::readyRead, [this] {
            m_buffer += m_end.readAll();
            qsizetype cut;
            while ((cut = m_buffer.indexOf('\n')) >= 0) {
                m_lines.append(m_buffer.left(cut));
                m_buffer.remove(0, cut + 1);
            }
        });
    }

    void write(const QByteArray &line) { m_end.write(line + '\n'); }
    void writeJson(const nlohmann::ordered_json &message) { write(QByteArray::fromStdString(message.dump())); }

    // The next line the server writes, or an empty one when none comes.
    QByteArray nextLine()
    {
        if (!spinUntil([this] { return !m_lines.isEmpty(); }, std::chrono::seconds(10)))
            return {};
        return m_lines.takeFirst();
    }
    nlohmann::ordered_json nextMessage()
    {
        const QByteArray line = nextLine();
        return line.isEmpty() ? nlohmann::ordered_json() : nlohmann::ordered_json::parse(line.toStdString());
    }
    // Lets queued deliveries run and tells whether any line came.
    bool hasLines()
    {
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        return !m_lines.isEmpty();
    }

private:
    mcp::MemoryPipeEnd &m_end;
    QByteArray m_buffer;
    QList<QByteArray> m_lines;
};

// A server on one end of a pipe, a raw peer on the other.
struct ServerOnPipe
{
    explicit ServerOnPipe(mcp::ServerOptions options)
        : server(std::move(options))
        , channel(pipe.first.get())
        , peer(*pipe.second)
    {}

    void connect() { server.connectTo(&channel); }
    void initialize(const QString &version)
    {
        peer.writeJson({{"jsonrpc", "2.0"},
                        {"id", 0},
                        {"method", "initialize"},
                        {"params",
                         {{"protocolVersion", version.toStdString()},
                          {"capabilities", nlohmann::ordered_json::object()},
                          {"clientInfo", {{"name", "test"}, {"version", "1"}}}}}});
        peer.nextLine();
        peer.writeJson({{"jsonrpc", "2.0"}, {"method", "notifications/initialized"}});
    }

    mcp::MemoryPipe pipe;
    mcp::Server server;
    mcp::LineChannel channel;
    RawPeer peer;
};

} // namespace quorvel::test
