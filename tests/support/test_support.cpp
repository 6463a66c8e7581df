#include "tests/support/test_support.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

namespace quorvel::test {

QString fixturePath(const QString &relative)
{
    return QDir(QStringLiteral(QUORVEL_SOURCE_DIR "/tests/fixtures")).filePath(relative);
}

bool spinUntil(const std::function<bool()> &done, std::chrono::milliseconds limit)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > limit.count())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QThread::msleep(1);
    }
    return true;
}

ScopedHome::ScopedHome()
{
    m_hadPrevious = qEnvironmentVariableIsSet("QUORVEL_HOME");
    m_previous = qgetenv("QUORVEL_HOME");
    qputenv("QUORVEL_HOME", m_dir.path().toUtf8());
}

ScopedHome::~ScopedHome()
{
    if (m_hadPrevious)
        qputenv("QUORVEL_HOME", m_previous);
    else
        qunsetenv("QUORVEL_HOME");
}

} // namespace quorvel::test
