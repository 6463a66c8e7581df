/*
 * Swaps in a Qt message handler for as long as an object lives and appends each message text to
 * one process-wide list. The list and its mutex are static, so captured lines stay readable after
 * the object is gone, until the next capture or clear() empties them.
 */
#pragma once

// Collects the diagnostics lines written while it lives.

#include <QMutex>
#include <QMutexLocker>
#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace quorvel::test {

class LogCapture
{
public:
    LogCapture()
    {
        clear();
        m_previous = qInstallMessageHandler(&LogCapture::handle);
    }
    // Restores the handler found at construction, so nested captures must end in reverse order.
    ~LogCapture() { qInstallMessageHandler(m_previous); }

    static QStringList lines()
    {
        QMutexLocker lock(&mutex());
        return store();
    }
    static QStringList linesWith(const QString &part)
    {
        QStringList found;
        // Searches the copy that lines() made, so the mutex isn't held here.
        for (const QString &line : lines())
            if (line.contains(part))
                found << line;
        return found;
    }
    static void clear()
    {
        QMutexLocker lock(&mutex());
        store().clear();
    }

private:
    static void handle(QtMsgType, const QMessageLogContext &, const QString &message)
    {
        QMutexLocker lock(&mutex());
        store() << message;
    }
    static QStringList &store()
    {
        static QStringList list;
        return list;
    }
    static QMutex &mutex()
    {
        static QMutex m;
        return m;
    }

    QtMessageHandler m_previous = nullptr;
};

} // namespace quorvel::test
