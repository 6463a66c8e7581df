#include "app/keywords/matching/phrase_match_cache.h"

#include "app/keywords/matching/phrase_text.h"

namespace quorvel {

PhraseMatchCache::Facts &PhraseMatchCache::factsOf(const QString &text)
{
    const QChar *buffer = text.constData();
    const qsizetype size = text.size();
    for (const Recent &recent : m_recent)
        if (recent.buffer == buffer && recent.size == size && recent.facts) {
            recent.facts->used = true;
            return *recent.facts;
        }
    if (Facts *known = m_byBuffer.find(buffer, size)) {
        known->used = true;
        rememberRecent(buffer, size, *known);
        return *known;
    }
    auto found = m_facts.find(text);
    if (found == m_facts.end())
        found = m_facts.emplace(text, Facts{}).first;
    Facts &facts = found->second;
    facts.used = true;
    // Known by the buffer only while the map's copy holds it.
    if (found->first.constData() == buffer && !text.isEmpty()) {
        m_byBuffer.insert(buffer, size, &facts);
        rememberRecent(buffer, size, facts);
    }
    return facts;
}

void PhraseMatchCache::rememberRecent(const QChar *buffer, qsizetype size, Facts &facts)
{
    m_recent[m_nextRecent] = Recent{buffer, size, &facts};
    m_nextRecent = (m_nextRecent + 1) % recentCount;
}

const QString &PhraseMatchCache::joinedText(const QString &first, const QString &second)
{
    // Kept with the first text, which the caller has mostly just asked about.
    Facts &facts = factsOf(first);
    for (Join &join : facts.joins)
        if (join.second.constData() == second.constData() && join.second.size() == second.size()) {
            join.used = true;
            return join.text;
        }
    facts.joins.push_front(Join{second, first + QLatin1Char(' ') + second});
    return facts.joins.front().text;
}

const QStringList &PhraseMatchCache::wordsOfText(const QString &text)
{
    Facts &facts = factsOf(text);
    if (!facts.words)
        facts.words = splitWords(text);
    return *facts.words;
}

const QStringList &PhraseMatchCache::matchKeysOf(const QString &text)
{
    Facts &facts = factsOf(text);
    if (!facts.keys) {
        // Most words are their own key: the keys share the words' list until one is not.
        QStringList keys = wordsOfText(text);
        for (qsizetype i = 0; i < keys.size(); ++i) {
            QString key = singularizeWord(keys.at(i));
            if (key.constData() != keys.at(i).constData())
                keys[i] = std::move(key);
        }
        facts.keys = std::move(keys);
    }
    return *facts.keys;
}

const QSet<QString> &PhraseMatchCache::matchKeySetOf(const QString &text)
{
    Facts &facts = factsOf(text);
    if (!facts.keySet) {
        const QStringList &keys = matchKeysOf(text);
        facts.keySet = QSet<QString>(keys.begin(), keys.end());
    }
    return *facts.keySet;
}

bool PhraseMatchCache::isUnspacedScriptText(const QString &text)
{
    Facts &facts = factsOf(text);
    if (!facts.unspaced)
        facts.unspaced = hasUnspacedScript(text);
    return *facts.unspaced;
}

const QString &PhraseMatchCache::squeezedTextOf(const QString &text)
{
    Facts &facts = factsOf(text);
    if (!facts.squeezed)
        facts.squeezed = squeezeText(text);
    return *facts.squeezed;
}

void PhraseMatchCache::sweep()
{
    m_recent = {};
    m_byBuffer.keepIf([](const Facts &facts) { return facts.used; });
    for (auto entry = m_facts.begin(); entry != m_facts.end();) {
        if (!entry->second.used) {
            entry = m_facts.erase(entry);
            continue;
        }
        entry->second.used = false;
        entry->second.joins.remove_if([](const Join &join) { return !join.used; });
        for (Join &join : entry->second.joins)
            join.used = false;
        ++entry;
    }
}

size_t PhraseMatchCache::joinedEntries() const
{
    size_t count = 0;
    for (const auto &entry : m_facts)
        count += size_t(std::distance(entry.second.joins.begin(), entry.second.joins.end()));
    return count;
}

size_t PhraseMatchCache::wordEntries() const
{
    size_t count = 0;
    for (const auto &entry : m_facts)
        if (entry.second.words)
            ++count;
    return count;
}

} // namespace quorvel
