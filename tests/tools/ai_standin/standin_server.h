#pragma once

#include "scenario.h"
#include "service_play.h"

#include <QFile>
#include <QTcpServer>

class QTcpSocket;

namespace quorvel::standin {

// HTTP/1.1 on 127.0.0.1: each request checked and answered as the scenario's service
// does, unless one of its rules answers instead, and logged as one JSON line.
class StandInServer : public QObject
{
public:
    StandInServer(Scenario scenario, QString logPath);
    bool listen(quint16 port);
    quint16 port() const { return m_server.serverPort(); }

private:
    struct Connection
    {
        QByteArray buffer;
        bool answering = false; // a request is being answered; the next waits
        int heldRequest = 0; // the request held without an answer
    };
    void serve(QTcpSocket *socket);
    void readRequests(QTcpSocket *socket);
    void answer(QTcpSocket *socket, const HttpRequest &request);
    void write(QTcpSocket *socket, const HttpAnswer &reply, bool dropHalfway, bool keepOpen);
    HttpAnswer serviceAnswer(const HttpRequest &request);
    ScenarioRule *ruleFor(const HttpRequest &request);
    void log(const Json &line);

    Scenario m_scenario;
    PlayState m_state;
    QTcpServer m_server;
    QFile m_log;
    QHash<QTcpSocket *, Connection> m_connections;
    int m_count = 0;
};

} // namespace quorvel::standin
