#pragma once

#include "app/core/records/domain_records.h"
#include "app/core/util/enums.h"
#include "app/keywords/matching/phrase_match_cache.h"

#include <QHash>
#include <QString>

#include <span>
#include <utility>
#include <vector>

namespace quorvel {

// The leaders' title relevance to one phrase in one store, each distinct title and subtitle
// weighed once: a phrase's days mostly show the same leaders, and matching a title costs far
// more than looking it up. Keyed by the texts, not the app: an app that renames itself is
// weighed again under its new title.
class LeaderRelevance
{
public:
    LeaderRelevance(PhraseMatchCache &cache, QString phrase, EStore store);

    bool weighs(const QString &phrase, EStore store) const { return m_store == store && m_phrase == phrase; }
    // The relevance of the first `count` leaders (all of them when fewer), in their order;
    // valid until the next call.
    std::span<const double> ofLeaders(const std::vector<AppCard> &leaders, qsizetype count);

private:
    PhraseMatchCache &m_cache;
    QString m_phrase;
    EStore m_store;
    QHash<std::pair<QString, QString>, double> m_byTexts; // (title, subtitle)
    std::vector<double> m_day;
};

} // namespace quorvel
