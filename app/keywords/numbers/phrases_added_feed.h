#pragma once

#include "app/core/records/domain_records.h"

#include <QObject>
#include <QSet>
#include <QStringList>

namespace quorvel {

class KeywordsStore;
class ScanEngine;
class SnapshotsStore;

// Phrases just added to an app, with the ids of their keywords, as the scan engine
// reports them once their first scan is over.
class PhrasesAddedFeed : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    void report(const TrackedApp &app, const QStringList &phrases, const QStringList &keywordIds)
    {
        emit phrasesAdded(app, phrases, keywordIds);
    }

    // Reports, for each scan that ran to its end, the keywords it was limited to; for a
    // scan of the whole app that searched something, the keywords measured for the first
    // time today and not reported yet today. A find looks at some of its phrases in the
    // store before it adds them, so the scan after it finds those already read today and
    // searches only the rest: their first reading is not the scan's own.
    void followScans(ScanEngine &engine, KeywordsStore &keywords, SnapshotsStore &snapshots);

    // Reports the keywords, and keeps them as reported on that day (forgetting the days
    // before it).
    void reportOnDay(const TrackedApp &app, const std::vector<TrackedKeyword> &keywords, const QString &day);
    // Whether the keyword was reported on that day.
    bool wasReported(const QString &keywordId, const QString &day) const
    {
        return day == m_reportedDay && m_reportedIds.contains(keywordId);
    }

signals:
    void phrasesAdded(const quorvel::TrackedApp &app, const QStringList &phrases, const QStringList &keywordIds);

private:
    QString m_reportedDay;
    QSet<QString> m_reportedIds;
};

} // namespace quorvel
