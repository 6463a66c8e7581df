// ai_standin SCENARIO.json [--log FILE] [--port N]
//
// Plays one AI service on 127.0.0.1 (an ephemeral port unless --port is given) and
// prints the port as the first line of its output. Every request is checked as the
// service checks it and answered from the scenario; --log appends one JSON line per
// request (and {"closed": n} when a client closes the connection of a held answer).
// It ends with its parent, or when killed.
#include "standin_server.h"

#include <QCoreApplication>
#include <QFile>

#include <sys/prctl.h>

#include <csignal>
#include <cstdio>
#include <iostream>

int main(int argc, char **argv)
{
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    QCoreApplication app(argc, argv);
    QStringList arguments = app.arguments().mid(1);
    QString logPath;
    quint16 port = 0;
    QString scenarioPath;
    while (!arguments.isEmpty()) {
        const QString argument = arguments.takeFirst();
        if (argument == "--log" && !arguments.isEmpty())
            logPath = arguments.takeFirst();
        else if (argument == "--port" && !arguments.isEmpty())
            port = quint16(arguments.takeFirst().toUInt());
        else if (scenarioPath.isEmpty() && !argument.startsWith("--"))
            scenarioPath = argument;
        else {
            std::cerr << "usage: ai_standin SCENARIO.json [--log FILE] [--port N]\n";
            return 2;
        }
    }
    QFile file(scenarioPath);
    if (scenarioPath.isEmpty() || !file.open(QIODevice::ReadOnly)) {
        std::cerr << "ai_standin: cannot read the scenario " << scenarioPath.toStdString() << "\n";
        return 2;
    }
    try {
        quorvel::standin::StandInServer server(quorvel::standin::readScenario(file.readAll()), logPath);
        if (!server.listen(port)) {
            std::cerr << "ai_standin: cannot listen on port " << port << "\n";
            return 1;
        }
        std::cout << server.port() << std::endl;
        return app.exec();
    } catch (const std::exception &error) {
        std::cerr << "ai_standin: " << error.what() << "\n";
        return 2;
    }
}
