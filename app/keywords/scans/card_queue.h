#pragma once

#include "app/core/records/domain_records.h"
#include "app/keywords/scans/scan_pairs.h"
#include "app/sources/calls/answer_readers.h"
#include "app/sources/modules/module_manifest.h"

#include <QDateTime>
#include <QHash>
#include <QStringList>

#include <optional>
#include <stdexcept>
#include <vector>

namespace quorvel {

// One answer of a results source, kept until its snapshot is stored.
struct PhraseResult
{
    ScanPair pair;
    QString day;
    QDateTime takenAt;
    QString source;
    CardsMode mode = CardsMode::all;
    QStringList ranking;
    QHash<QString, AppCard> answerCards;
    bool answerSubtitles = false;
};

// An answer given an empty set of ids to wait for.
class CardQueueArgumentError : public std::invalid_argument
{
public:
    CardQueueArgumentError(QString argument, const QString &message)
        : std::invalid_argument(message.toStdString())
        , m_argument(std::move(argument))
    {}
    const QString &argument() const { return m_argument; }

private:
    QString m_argument;
};

// The answers of one scan run that wait for app cards, so that one cards request can
// serve several of them.
class CardQueue
{
public:
    // Throws CardQueueArgumentError when `ids` is empty.
    void queueForCards(PhraseResult result, const QStringList &ids);
    const PhraseResult *headResult() const;
    // The first `count` ids waiting, in the order they were added.
    QStringList idsToAsk(int count) const;
    // Drops the ids asked (whether a card came or not) and gives back, in queue order,
    // the answers left waiting for nothing.
    std::vector<PhraseResult> takeReady(const QStringList &asked);
    void clear();

    bool isEmpty() const { return m_entries.empty(); }
    int waitingAnswers() const { return int(m_entries.size()); }
    int waitingIds() const { return int(m_waiting.size()); }

private:
    struct Entry
    {
        PhraseResult result;
        QSet<QString> missing;
    };
    std::vector<Entry> m_entries;
    QStringList m_waiting; // ordered, no duplicates
};

// A new, empty wait list for one run.
CardQueue newCardWaitList();
void clearCardQueue(CardQueue &queue);

} // namespace quorvel
