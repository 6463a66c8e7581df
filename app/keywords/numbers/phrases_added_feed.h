#pragma once

#include "app/core/records/domain_records.h"

#include <QObject>
#include <QStringList>

namespace quorvel {

class KeywordsStore;
class ScanEngine;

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

    // Reports the keywords of each scan limited to some keywords that ran to its end.
    void followScans(ScanEngine &engine, KeywordsStore &keywords);

signals:
    void phrasesAdded(const quorvel::TrackedApp &app, const QStringList &phrases, const QStringList &keywordIds);
};

} // namespace quorvel
