#include "app/keywords/matching/phrase_match_cache.h"

#include "app/keywords/matching/phrase_text.h"

namespace quorvel {

PhraseMatchCache::Facts &PhraseMatchCache::factsOf(const QString &text)
{
    const QChar *buffer = text.constData();
    if (const auto known = m_byBuffer.find(buffer);
        known != m_byBuffer.end() && known->second.text->size() == text.size()) {
        known->second.facts->used = true;
        return *known->second.facts;
    }
    auto found = m_facts.find(text);
    if (found == m_facts.end())
        found = m_facts.emplace(text, Facts{}).first;
    Facts &facts = found->second;
    facts.used = true;
    // Known by the buffer only while the map's copy holds it.
    if (found->first.constData() == buffer && !text.isEmpty())
        m_byBuffer[buffer] = Known{&found->first, &facts};
    return facts;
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
        QStringList keys;
        for (const QString &word : wordsOfText(text))
            keys.append(singularizeWord(word));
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
    for (auto known = m_byBuffer.begin(); known != m_byBuffer.end();)
        known = known->second.facts->used ? std::next(known) : m_byBuffer.erase(known);
    for (auto entry = m_facts.begin(); entry != m_facts.end();) {
        if (!entry->second.used) {
            entry = m_facts.erase(entry);
            continue;
        }
        entry->second.used = false;
        ++entry;
    }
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
