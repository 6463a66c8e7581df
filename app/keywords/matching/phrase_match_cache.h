#pragma once

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <array>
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
    // A copy holds the same texts but none of the other's recent ones, which point into it.
    PhraseMatchCache(const PhraseMatchCache &other) : m_facts(other.m_facts) {}
    PhraseMatchCache &operator=(const PhraseMatchCache &other)
    {
        m_facts = other.m_facts;
        m_recent = {};
        m_nextRecent = 0;
        return *this;
    }
    // The texts move with their nodes, so the recent ones stay good in the new owner.
    PhraseMatchCache(PhraseMatchCache &&other) noexcept
        : m_facts(std::move(other.m_facts))
        , m_recent(std::exchange(other.m_recent, {}))
        , m_nextRecent(other.m_nextRecent)
    {}
    PhraseMatchCache &operator=(PhraseMatchCache &&other) noexcept
    {
        m_facts = std::move(other.m_facts);
        m_recent = std::exchange(other.m_recent, {});
        m_nextRecent = other.m_nextRecent;
        return *this;
    }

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

private:
    struct Facts
    {
        std::optional<QStringList> words;
        std::optional<QStringList> keys;
        std::optional<QSet<QString>> keySet;
        std::optional<bool> unspaced;
        std::optional<QString> squeezed;
        bool used = true;
    };
    struct TextHash
    {
        size_t operator()(const QString &text) const { return qHash(text); }
    };
    // The long texts asked for last, known by the buffer they share with the caller's
    // text: a description a pass asks about for every phrase is hashed once, not each time.
    struct Recent
    {
        QString text;
        Facts *facts = nullptr;
    };
    static constexpr qsizetype longText = 16;

    Facts &factsOf(const QString &text);

    // A node map: a reference handed out stays valid while later texts go in.
    std::unordered_map<QString, Facts, TextHash> m_facts;
    std::array<Recent, 8> m_recent;
    size_t m_nextRecent = 0;
};

// A new cache with nothing in it.
inline PhraseMatchCache initPhraseMatchCache()
{
    return PhraseMatchCache();
}

} // namespace quorvel
