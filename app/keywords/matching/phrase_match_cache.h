#pragma once

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <unordered_map>

namespace quorvel {

// What the phrase matcher derives from a text, kept for one pass (one keyword
// table, one pool of ideas) so that each distinct text is folded, split and
// singularised once. Keyed by the text exactly as given; nothing is evicted.
// Used from one thread; not shared between unrelated operations.
class PhraseMatchCache
{
public:
    const QStringList &wordsOfText(const QString &text);
    const QStringList &matchKeysOf(const QString &text);
    const QSet<QString> &matchKeySetOf(const QString &text);
    bool isUnspacedScriptText(const QString &text);
    const QString &squeezedTextOf(const QString &text);

    // How many texts each table holds (for the tests of the cache itself).
    size_t wordEntries() const { return m_words.size(); }

private:
    struct TextHash
    {
        size_t operator()(const QString &text) const { return qHash(text); }
    };
    // Node maps: a reference handed out stays valid while later texts go in.
    template <typename Value>
    using Table = std::unordered_map<QString, Value, TextHash>;

    Table<QStringList> m_words;
    Table<QStringList> m_keys;
    Table<QSet<QString>> m_keySets;
    Table<bool> m_unspaced;
    Table<QString> m_squeezed;
};

// A new cache with its five tables empty.
inline PhraseMatchCache initPhraseMatchCache()
{
    return PhraseMatchCache();
}

} // namespace quorvel
