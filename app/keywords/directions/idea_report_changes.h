#pragma once

#include <QObject>
#include <QString>

namespace quorvel {

// Tells the screens which idea's directions report changed, once its write committed.
class IdeaReportChanges : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    void announce(const QString &appId) { emit reportChanged(appId); }

signals:
    void reportChanged(const QString &appId);
};

} // namespace quorvel
