#pragma once

#include <QObject>
#include <QString>

class QLocalServer;

namespace quorvel::desktop {

// Where the running instance listens for "show your window": a local socket named
// "Quorvel.ShowWindow" in the user's runtime folder; a support folder set through
// QUORVEL_HOME gets a socket of its own, so separate homes never reach each other.
QString showWindowSocketPath();

// The running instance's end: emits showWindowRequested() when another process of
// the same user asks it to come forward.
class ShowWindowServer : public QObject
{
    Q_OBJECT

public:
    explicit ShowWindowServer(QObject *parent = nullptr);
    ~ShowWindowServer() override;

    // Starts listening. False when another live instance already listens (its socket
    // is left alone) or the socket cannot be made; a socket left by an ended process
    // is replaced.
    bool listen();
    // For the process that holds the instance lock, the one owner of the socket:
    // whatever is there now (a start that lost the lock and is ending, or a socket
    // left by an ended process) is replaced. An attempt that fails is retried
    // every takeOverRetryMs until the socket is held.
    void takeOver();
    bool isListening() const;

    static constexpr int takeOverRetryMs = 200;

signals:
    void showWindowRequested();

private:
    void onNewConnection();

    QLocalServer *m_server = nullptr;
};

// Asks the running instance to show its window and returns at once. Nothing happens
// when no instance listens, or when the listener is this process itself or belongs to
// another user. True when the request was delivered.
bool showWindowMessage();

} // namespace quorvel::desktop
