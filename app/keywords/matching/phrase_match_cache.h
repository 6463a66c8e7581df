#pragma once

#include "app/keywords/matching/text_buffer_index.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <array>
#include <forward_list>
#include <optional>
#include <unordered_map>
#include <utility>

namespace quorvel {

// What the phrase matcher derives from a text, kept for one pass (one keyword
// table, one pool of ideas) so that each distinct text is folded, split and
// singularised once. Keyed by the text exactly as given; nothing is evicted
// unless the owner sweeps. Used from one thread; not shared between unrelated
// operations.
class PhraseMatchCache
{
public:
    PhraseMatchCache() = default;
    // A copy holds the same texts; it learns their buffers anew, as the other's point into it.
    PhraseMatchCache(const PhraseMatchCache &other) : m_facts(other.m_facts) {}
    PhraseMatchCache &operator=(const PhraseMatchCache &other)
    {
        m_facts = other.m_facts;
        m_byBuffer.clear();
        m_recent = {};
        return *this;
    }
    // The texts move with their nodes, so the buffers known stay good in the new owner.
    PhraseMatchCache(PhraseMatchCache &&other) noexcept
        : m_facts(std::move(other.m_facts))
        , m_byBuffer(std::exchange(other.m_byBuffer, {}))
        , m_recent(std::exchange(other.m_recent, {}))
    {}
    PhraseMatchCache &operator=(PhraseMatchCache &&other) noexcept
    {
        m_facts = std::move(other.m_facts);
        m_byBuffer = std::exchange(other.m_byBuffer, {});
        m_recent = std::exchange(other.m_recent, {});
        return *this;
    }

    // The two texts joined by a space, made once for the pass: a title and its subtitle,
    // a listing's fields. Ask again with the same texts and the same join comes back, known
    // by its buffer, so its words are not looked up by hashing it anew.
    const QString &joinedText(const QString &first, const QString &second);

    const QStringList &wordsOfText(const QString &text);
    const QStringList &matchKeysOf(const QString &text);
    const QSet<QString> &matchKeySetOf(const QString &text);
    bool isUnspacedScriptText(const QString &text);
    const QString &squeezedTextOf(const QString &text);

    // Drops the texts not looked up since the last sweep. A cache kept across passes
    // (the listing page's, one pass a keystroke) keeps what every pass asks for, the
    // tracked phrases, and lets the texts typed over go.
    void sweep();

    // How many texts have their words kept (for the tests of the cache itself).
    size_t wordEntries() const;
    // How many texts the cache holds at all.
    size_t textEntries() const { return m_facts.size(); }
    // How many joins the cache holds.
    size_t joinedEntries() const;

private:
    // The text joined after this one: the second text is held, so its buffer is neither
    // freed nor given to another text while the join stays.
    struct Join
    {
        QString second;
        QString text;
        bool used = true;
    };
    struct Facts
    {
        std::optional<QStringList> words;
        std::optional<QStringList> keys;
        std::optional<QSet<QString>> keySet;
        std::optional<bool> unspaced;
        std::optional<QString> squeezed;
        // A node list: a join handed out stays where it is while later ones go in.
        std::forward_list<Join> joins;
        bool used = true;
    };
    struct TextHash
    {
        size_t operator()(const QString &text) const { return qHash(text); }
    };
    // The texts looked up last, by buffer and length: a check asks for its phrase and field
    // again and again, and a look here costs less than hashing even a pointer.
    struct Recent
    {
        const QChar *buffer = nullptr;
        qsizetype size = 0;
        Facts *facts = nullptr;
    };
    static constexpr size_t recentCount = 4;

    Facts &factsOf(const QString &text);
    void rememberRecent(const QChar *buffer, qsizetype size, Facts &facts);

    // A node map: a reference handed out stays valid while later texts go in.
    std::unordered_map<QString, Facts, TextHash> m_facts;
    // The texts known by the buffer they share with the caller's: the map's own copy of
    // a text holds that buffer, so the same buffer of the same length is the same text, and
    // a text asked for again and again (a description, once for every phrase; a tracked
    // phrase, by every rule) is hashed once, not at each lookup.
    TextBufferIndex<Facts> m_byBuffer;
    std::array<Recent, recentCount> m_recent{};
    size_t m_nextRecent = 0;
};

// A new cache with nothing in it.
inline PhraseMatchCache initPhraseMatchCache()
{
    return PhraseMatchCache();
}

} // namespace quorvel
