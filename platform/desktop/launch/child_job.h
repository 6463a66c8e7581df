#pragma once

#include <QByteArray>
#include <QObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <QTimer>

#include <memory>

namespace quorvel::launch {

// A child program in a process group of its own. The child is killed by the
// kernel when the app dies (parent-death signal), its whole group is killed
// with it, and when the child itself ends whatever it left in its group is
// killed too. Out of reach: a grandchild that leaves the group with setsid,
// and grandchildren outliving a crash of the app.
//
// Start children from the GUI thread: the parent-death signal follows the
// thread that forked.
class ChildJob : public QObject
{
    Q_OBJECT

public:
    struct Limits
    {
        qint64 outputBytes = 8 * 1024 * 1024; // more and the group is killed
        qint64 errorBytes = 1024 * 1024; // the last this many are kept
    };

    explicit ChildJob(QObject *parent = nullptr);
    ~ChildJob() override;

    void setLimits(Limits limits) { m_limits = limits; }
    // A long-lived child (a server) hands its output on as it comes
    // (outputReceived) instead of keeping it; the limit then does not apply.
    void setStreaming(bool streaming) { m_streaming = streaming; }
    // Starts at once; false with errorText() when the system refused.
    bool start(const QString &program, const QStringList &arguments, const QString &workingFolder,
               const QProcessEnvironment &environment);
    // Writes the bytes to the child's input and closes it; a child that does
    // not read them does not block the app.
    void writeInputAndClose(const QByteArray &bytes);
    // SIGKILL to the whole group.
    void kill();
    // Closes the input, SIGTERM to the group after 2 s, SIGKILL 2 s later.
    void close();

    bool isRunning() const;
    qint64 processId() const { return m_pid; }
    QString errorText() const { return m_errorText; }
    // 128 plus the signal's number when a signal ended it.
    int exitCode() const { return m_exitCode; }
    bool finished() const { return m_finished; }
    bool outputOverflowed() const { return m_outputOverflowed; }
    QByteArray standardOutput() const { return m_output; }
    QByteArray standardError() const { return m_error; }
    qint64 droppedErrorBytes() const { return m_droppedErrorBytes; }
    QProcess &process() { return *m_process; }

    // Every group a job started that may still be alive is killed (the app's end).
    static void killAll();
    static int liveJobCount();

signals:
    // After the child ended and its group was killed.
    void ended();
    void errorLine(const QByteArray &line);
    void outputOverflow();
    void outputReceived(const QByteArray &bytes);

private:
    void readOutput();
    void readError();
    void onFinished(int code, QProcess::ExitStatus status);
    void killGroup(int signal);

    std::unique_ptr<QProcess> m_process;
    Limits m_limits;
    qint64 m_pid = 0;
    QString m_errorText;
    int m_exitCode = -1;
    bool m_finished = false;
    bool m_outputOverflowed = false;
    bool m_streaming = false;
    QByteArray m_output;
    QByteArray m_error;
    QByteArray m_partialErrorLine;
    qint64 m_droppedErrorBytes = 0;
    QTimer m_termTimer;
    QTimer m_killTimer;
};

} // namespace quorvel::launch
