#pragma once

#include "app/core/records/domain_records.h"

#include <QObject>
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
    // scan of the whole app, the keywords whose phrase it searched for the first time.
    void followScans(ScanEngine &engine, KeywordsStore &keywords, SnapshotsStore &snapshots);

signals:
    void phrasesAdded(const quorvel::TrackedApp &app, const QStringList &phrases, const QStringList &keywordIds);
};

} // namespace quorvel
