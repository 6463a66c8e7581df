#include "app/keywords/matching/phrase_match_cache.h"

#include "app/keywords/matching/phrase_text.h"

namespace quorvel {

PhraseMatchCache::Facts &PhraseMatchCache::factsOf(const QString &text)
{
    const bool isLong = text.size() >= longText;
    if (isLong)
        // The held copy shares the buffer and so keeps it unchanged: the same buffer of
        // the same length is the same text.
        for (const Recent &recent : m_recent)
            if (recent.facts && recent.text.constData() == text.constData() && recent.text.size() == text.size()) {
                recent.facts->used = true;
                return *recent.facts;
            }
    auto found = m_facts.find(text);
    if (found == m_facts.end())
        found = m_facts.emplace(text, Facts{}).first;
    Facts &facts = found->second;
    facts.used = true;
    if (isLong) {
        m_recent[m_nextRecent] = Recent{text, &facts};
        m_nextRecent = (m_nextRecent + 1) % m_recent.size();
    }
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
    m_recent = {};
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
