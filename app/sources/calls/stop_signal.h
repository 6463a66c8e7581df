#pragma once

#include <QObject>

#include <memory>

namespace quorvel {

// The user's stop of a call: fired once; later fires change nothing.
class StopSignal : public QObject
{
    Q_OBJECT

public:
    static std::shared_ptr<StopSignal> create() { return std::make_shared<StopSignal>(); }
    bool isFired() const { return m_fired; }
    void fire()
    {
        if (m_fired)
            return;
        m_fired = true;
        emit fired();
    }

signals:
    void fired();

private:
    bool m_fired = false;
};

using StopSignalPtr = std::shared_ptr<StopSignal>;

} // namespace quorvel
