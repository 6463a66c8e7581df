/*
 * Works out how well leaders' titles fit one phrase, keeping each result in a hash that outlives
 * the single call and handing out a view of a reused buffer. The match cache is held by reference,
 * so it must outlive the object.
 */
#include "app/keywords/numbers/leader_relevance.h"

#include "app/keywords/matching/phrase_matching.h"

#include <algorithm>

namespace quorvel {

LeaderRelevance::LeaderRelevance(PhraseMatchCache &cache, QString phrase, EStore store)
    : m_cache(cache)
    , m_phrase(std::move(phrase))
    , m_store(store)
{}

std::span<const double> LeaderRelevance::ofLeaders(const std::vector<AppCard> &leaders, qsizetype count)
{
    // A negative count is raised to 0 before the cast; as a size_t, -1 would become huge and
    // select all the leaders.
    const size_t shown = std::min(leaders.size(), size_t(std::max<qsizetype>(count, 0)));
    m_day.resize(shown);
    for (size_t i = 0; i < shown; ++i) {
        const AppCard &card = leaders[i];
        const std::pair<QString, QString> texts{card.name, card.subtitle};
        auto found = m_byTexts.constFind(texts);
        if (found == m_byTexts.constEnd())
            found = m_byTexts.insert(texts, titleRelevance(m_cache, card.name, m_phrase, m_store, card.subtitle));
        m_day[i] = *found;
    }
    return m_day;
}

} // namespace quorvel
