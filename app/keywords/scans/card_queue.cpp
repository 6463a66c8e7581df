/*
 * Holds answers back until the card ids they need have been asked for. Each entry keeps its own
 * missing set, while m_waiting is the shared list of ids without repeats. A caller takes ids from
 * idsToAsk, requests them, and hands the same ids to takeReady.
 */
#include "app/keywords/scans/card_queue.h"

namespace quorvel {

void CardQueue::queueForCards(PhraseResult result, const QStringList &ids)
{
    if (ids.isEmpty())
        throw CardQueueArgumentError(QStringLiteral("needed"),
                                     QStringLiteral("An answer that needs no card does not wait"));
    Entry entry{std::move(result), QSet<QString>(ids.cbegin(), ids.cend())};
    for (const QString &id : ids)
        if (!m_waiting.contains(id))
            m_waiting << id;
    m_entries.push_back(std::move(entry));
}

const PhraseResult *CardQueue::headResult() const
{
    // Points into m_entries, so queueing, takeReady or clear can leave it dangling.
    return m_entries.empty() ? nullptr : &m_entries.front().result;
}

QStringList CardQueue::idsToAsk(int count) const
{
    return m_waiting.mid(0, count);
}

std::vector<PhraseResult> CardQueue::takeReady(const QStringList &asked)
{
    // If A misses 1 and 2, and B misses 2 and 3, asking 1 and 2 releases A and leaves B with 3.
    for (const QString &id : asked)
        m_waiting.removeAll(id);
    std::vector<PhraseResult> ready;
    std::vector<Entry> left;
    for (Entry &entry : m_entries) {
        for (const QString &id : asked)
            entry.missing.remove(id);
        if (entry.missing.isEmpty())
            ready.push_back(std::move(entry.result));
        else
            left.push_back(std::move(entry));
    }
    m_entries = std::move(left);
    return ready;
}

void CardQueue::clear()
{
    m_entries.clear();
    m_waiting.clear();
}

CardQueue newCardWaitList()
{
    return CardQueue();
}

void clearCardQueue(CardQueue &queue)
{
    queue.clear();
}

} // namespace quorvel
