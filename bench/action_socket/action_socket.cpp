// The action server on loopback, against the real Quorvel started in the background
// with a private home seeded with 20 apps in 5 folders (shell_seed, beside this
// program): (a) a raw echo of a 200-byte line over a Qt socket pair, the floor; (b) MCP
// ping and (c) apps_list straight on the socket; (d) both through a spawned `quorvel
// mcp`; (e) 8 sessions at once making apps_list calls. Medians and p99 in
// microseconds, each beside (a), and the calls per second of (e) beside one session's
// making the same calls just before, both after a warm-up.
//
//   action_socket BIN_FOLDER [ROUNDS]
// BIN_FOLDER holds Quorvel and quorvel. Every loop runs a fixed number of rounds.

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <functional>
#include <thread>
#include <vector>

namespace {

constexpr int waitMs = 30000;

struct Figures
{
    double median = 0;
    double p99 = 0;
};

Figures figuresOf(std::vector<double> micros)
{
    std::sort(micros.begin(), micros.end());
    return {micros[micros.size() / 2], micros[std::min(micros.size() - 1, micros.size() * 99 / 100)]};
}

std::vector<double> timeRounds(int rounds, const std::function<void()> &round)
{
    std::vector<double> micros;
    micros.reserve(size_t(rounds));
    QElapsedTimer timer;
    for (int i = 0; i < rounds; ++i) {
        timer.start();
        round();
        micros.push_back(double(timer.nsecsElapsed()) / 1000.0);
    }
    return micros;
}

QByteArray readLine(QIODevice &device)
{
    while (!device.canReadLine()) {
        if (!device.waitForReadyRead(waitMs))
            qFatal("no answer: %s", qPrintable(device.errorString()));
    }
    return device.readLine();
}

struct Channel
{
    quint16 port = 0;
    QByteArray secret;
};

bool readChannel(const QString &home, Channel *channel)
{
    QFile file(QDir(home).filePath(QStringLiteral("quorvel.channel")));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QJsonObject object = QJsonDocument::fromJson(file.readAll()).object();
    channel->port = quint16(object.value(QStringLiteral("port")).toInt());
    channel->secret = object.value(QStringLiteral("secret")).toString().toLatin1();
    return channel->port != 0 && channel->secret.size() == 64;
}

const QByteArray initialize =
    R"({"jsonrpc":"2.0","id":0,"method":"initialize","params":{"protocolVersion":"2025-06-18","capabilities":{},)"
    R"("clientInfo":{"name":"bench","version":"1"}}})"
    "\n";
const QByteArray initialized = R"({"jsonrpc":"2.0","method":"notifications/initialized"})"
                               "\n";
const QByteArray ping = R"({"jsonrpc":"2.0","id":1,"method":"ping"})"
                        "\n";
const QByteArray appsList =
    R"({"jsonrpc":"2.0","id":2,"method":"tools/call","params":{"name":"apps_list","arguments":{}}})"
    "\n";

// One MCP session straight on the socket.
class SocketSession
{
public:
    explicit SocketSession(const Channel &channel)
    {
        m_socket.connectToHost(QStringLiteral("127.0.0.1"), channel.port);
        if (!m_socket.waitForConnected(waitMs))
            qFatal("cannot connect");
        m_socket.setSocketOption(QAbstractSocket::LowDelayOption, 1);
        m_socket.write(channel.secret + "\n" + R"({"type":"session","version":2,"kind":"mcp","appVersion":"0.1.0"})" +
                       "\n" + initialize);
        readLine(m_socket); // hello
        readLine(m_socket); // initialize's answer
        m_socket.write(initialized);
    }
    QByteArray call(const QByteArray &line)
    {
        m_socket.write(line);
        m_socket.flush();
        return readLine(m_socket);
    }

private:
    QTcpSocket m_socket;
};

// One MCP session through a spawned `quorvel mcp`.
class ToolSession
{
public:
    explicit ToolSession(const QString &tool)
    {
        m_process.setProcessChannelMode(QProcess::SeparateChannels);
        m_process.start(tool, {QStringLiteral("mcp")});
        if (!m_process.waitForStarted(waitMs))
            qFatal("cannot start quorvel mcp");
        m_process.write(initialize);
        readLine(m_process);
        m_process.write(initialized);
    }
    ~ToolSession()
    {
        m_process.closeWriteChannel();
        m_process.waitForFinished(waitMs);
    }
    QByteArray call(const QByteArray &line)
    {
        m_process.write(line);
        return readLine(m_process);
    }

private:
    QProcess m_process;
};

// (a): a thread answers each line with itself over a loopback Qt socket pair.
std::vector<double> echoFloor(int rounds)
{
    QTcpServer server;
    server.listen(QHostAddress::LocalHost);
    std::thread echo([&server, rounds] {
        // This thread's socket is used with blocking waits only.
        QTcpSocket client;
        client.connectToHost(QHostAddress::LocalHost, server.serverPort());
        client.waitForConnected(waitMs);
        client.setSocketOption(QAbstractSocket::LowDelayOption, 1);
        for (int i = 0; i < rounds + 1; ++i) {
            client.write(readLine(client));
            client.flush();
        }
    });
    if (!server.waitForNewConnection(waitMs))
        qFatal("no echo peer");
    QTcpSocket *socket = server.nextPendingConnection();
    socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    const QByteArray line = QByteArray(199, 'x') + "\n";
    socket->write(line);
    readLine(*socket);
    auto micros = timeRounds(rounds, [&] {
        socket->write(line);
        socket->flush();
        readLine(*socket);
    });
    echo.join();
    return micros;
}

// The app that the first `quorvel mcp` started, detached: found by its private home.
void stopAppOfHome(const QString &home)
{
    const QByteArray mark = "QUORVEL_HOME=" + home.toLocal8Bit();
    for (const QString &pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool number = false;
        const int id = pid.toInt(&number);
        if (!number)
            continue;
        QFile environ(QStringLiteral("/proc/%1/environ").arg(pid));
        const QString exe = QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(pid));
        if (!exe.endsWith(QStringLiteral("/Quorvel")) || !environ.open(QIODevice::ReadOnly))
            continue;
        if (environ.readAll().split('\0').contains(mark))
            ::kill(id, SIGTERM);
    }
}

void print(const char *name, const Figures &figures, const Figures &floor)
{
    std::printf("%-34s median %9.1f us (%6.2fx of (a))   p99 %9.1f us (%6.2fx of (a))\n", name, figures.median,
                figures.median / floor.median, figures.p99, figures.p99 / floor.p99);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: action_socket BIN_FOLDER [ROUNDS]\n");
        return 2;
    }
    const QDir bin(QString::fromLocal8Bit(argv[1]));
    const int rounds = argc > 2 ? std::max(100, std::atoi(argv[2])) : 2000;
    QTemporaryDir home;
    qputenv("QUORVEL_HOME", home.path().toLocal8Bit());
    qputenv("QT_QPA_PLATFORM", "offscreen");

    // Twenty apps in five folders for apps_list to list, in the database the app opens.
    const QString seed = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("shell_seed"));
    if (QProcess::execute(seed, {home.path()}) != 0)
        qFatal("cannot seed %s with %s", qPrintable(home.path()), qPrintable(seed));

    // The app starts once, through the tool, as an agent would start it.
    {
        ToolSession first(bin.filePath(QStringLiteral("quorvel")));
        if (!first.call(appsList).contains(R"("Sample App 20")"))
            qFatal("apps_list does not list the seeded apps");
    }
    Channel channel;
    if (!readChannel(home.path(), &channel))
        qFatal("no channel file");

    const Figures floor = figuresOf(echoFloor(rounds));
    const int listRounds = std::max(50, rounds / 4);
    SocketSession direct(channel);
    // Warm: the first calls of a session fill the app's caches and the database's pages.
    timeRounds(listRounds / 5, [&] {
        direct.call(ping);
        direct.call(appsList);
    });
    const Figures directPing = figuresOf(timeRounds(rounds, [&] { direct.call(ping); }));
    const Figures directList = figuresOf(timeRounds(listRounds, [&] { direct.call(appsList); }));
    ToolSession relayed(bin.filePath(QStringLiteral("quorvel")));
    timeRounds(listRounds / 5, [&] {
        relayed.call(ping);
        relayed.call(appsList);
    });
    const Figures toolPing = figuresOf(timeRounds(rounds, [&] { relayed.call(ping); }));
    const Figures toolList = figuresOf(timeRounds(listRounds, [&] { relayed.call(appsList); }));

    // (e): one session's calls per second, then 8 sessions' at once, each on its own thread
    // with its own socket; the clock runs once all 8 have opened their sessions.
    QElapsedTimer oneTimer;
    oneTimer.start();
    timeRounds(listRounds, [&] { direct.call(appsList); });
    const double oneSessionRate = listRounds / (double(oneTimer.nsecsElapsed()) / 1e9);
    constexpr int sessions = 8;
    std::atomic<int> answered{0};
    std::atomic<int> opened{0};
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    for (int s = 0; s < sessions; ++s) {
        threads.emplace_back([&] {
            SocketSession session(channel);
            session.call(ping);
            ++opened;
            while (!go.load())
                std::this_thread::yield();
            for (int i = 0; i < listRounds; ++i) {
                if (session.call(appsList).contains(R"("result")"))
                    ++answered;
            }
        });
    }
    while (opened.load() < sessions)
        std::this_thread::yield();
    QElapsedTimer manyTimer;
    manyTimer.start();
    go.store(true);
    for (auto &thread : threads)
        thread.join();
    const double manyRate = answered.load() / (double(manyTimer.nsecsElapsed()) / 1e9);

    std::printf("rounds %d (apps_list %d) over loopback; apps_list lists 20 apps in 5 folders\n", rounds, listRounds);
    print("(a) raw echo, 200-byte line", floor, floor);
    print("(b) ping on the socket", directPing, floor);
    print("(c) apps_list on the socket", directList, floor);
    print("(d) ping through quorvel mcp", toolPing, floor);
    print("(d) apps_list through quorvel mcp", toolList, floor);
    std::printf("(d)/(b) ping median %.2fx   (d)/(c) apps_list median %.2fx   (goal: at most 1.3x)\n",
                toolPing.median / directPing.median, toolList.median / directList.median);
    std::printf("(e) %d sessions: %d of %d answered, %.0f calls/s beside one session's %.0f: %.2fx (goal: 3x)\n",
                sessions, answered.load(), sessions * listRounds, manyRate, oneSessionRate, manyRate / oneSessionRate);

    stopAppOfHome(home.path());
    return 0;
}
