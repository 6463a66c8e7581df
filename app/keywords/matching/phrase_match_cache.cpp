#include "app/keywords/matching/phrase_match_cache.h"

#include "app/keywords/matching/phrase_text.h"

namespace quorvel {

const QStringList &PhraseMatchCache::wordsOfText(const QString &text)
{
    auto found = m_words.find(text);
    if (found == m_words.end())
        found = m_words.emplace(text, splitWords(text)).first;
    return found->second;
}

const QStringList &PhraseMatchCache::matchKeysOf(const QString &text)
{
    auto found = m_keys.find(text);
    if (found == m_keys.end()) {
        QStringList keys;
        for (const QString &word : wordsOfText(text))
            keys.append(singularizeWord(word));
        found = m_keys.emplace(text, std::move(keys)).first;
    }
    return found->second;
}

const QSet<QString> &PhraseMatchCache::matchKeySetOf(const QString &text)
{
    auto found = m_keySets.find(text);
    if (found == m_keySets.end()) {
        const QStringList &keys = matchKeysOf(text);
        found = m_keySets.emplace(text, QSet<QString>(keys.begin(), keys.end())).first;
    }
    return found->second;
}

bool PhraseMatchCache::isUnspacedScriptText(const QString &text)
{
    auto found = m_unspaced.find(text);
    if (found == m_unspaced.end())
        found = m_unspaced.emplace(text, hasUnspacedScript(text)).first;
    return found->second;
}

const QString &PhraseMatchCache::squeezedTextOf(const QString &text)
{
    auto found = m_squeezed.find(text);
    if (found == m_squeezed.end())
        found = m_squeezed.emplace(text, squeezeText(text)).first;
    return found->second;
}

} // namespace quorvel
