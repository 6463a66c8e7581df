#pragma once

// The desktop session ending (the session manager's SIGTERM on logout or shutdown)
// arrives here as a Qt signal on the event loop.

#include <QObject>

class QSocketNotifier;

namespace quorvel::runner {

class SessionEndWatcher : public QObject
{
    Q_OBJECT

public:
    explicit SessionEndWatcher(QObject *parent = nullptr);
    ~SessionEndWatcher() override;

    bool isWatching() const { return m_notifier != nullptr; }

signals:
    void sessionEnding();

private:
    QSocketNotifier *m_notifier = nullptr;
};

} // namespace quorvel::runner
