#pragma once

#include "app/keywords/matching/phrase_text.h"
#include "app/keywords/matching/slab_arena.h"
#include "app/keywords/matching/text_buffer_index.h"
#include "app/keywords/matching/word_slices.h"

#include <QString>
#include <QStringView>

#include <array>
#include <vector>

namespace quorvel {

// What the phrase matcher derives from a text, kept for one pass (one keyword
// table, one pool of ideas) so that each distinct text is folded, split and
// singularised once. Keyed by the text exactly as given; nothing is evicted
// unless the owner sweeps. Used from one thread; not shared between unrelated
// operations.
//
// A pass asks about tens of thousands of texts, so what it learns is kept flat: the
// entries, the folded texts and the slices of them that are the words sit in a few large
// blocks, and a pass's end frees those blocks, not a string or a list for every word.
// What is handed out stays valid until the next sweep or the cache's end.
class PhraseMatchCache
{
    struct Facts;

public:
    PhraseMatchCache() = default;
    // A copy holds the same texts and what was learnt of them, in blocks of its own.
    PhraseMatchCache(const PhraseMatchCache &other);
    PhraseMatchCache &operator=(const PhraseMatchCache &other);
    // The blocks move whole, so what the other handed out stays good in the new owner.
    PhraseMatchCache(PhraseMatchCache &&other) noexcept;
    PhraseMatchCache &operator=(PhraseMatchCache &&other) noexcept;
    ~PhraseMatchCache();
    void swap(PhraseMatchCache &other) noexcept;

    // The two texts joined by a space, made once for the pass: a title and its subtitle,
    // a listing's fields. Ask again with the same texts and the same join comes back, known
    // by its buffer, so its words are not looked up by hashing it anew.
    const QString &joinedText(const QString &first, const QString &second);

    // The folded words, as `splitWords` cuts them.
    WordSlices wordsOfText(const QString &text);
    // The words' singular keys, one a word.
    WordSlices matchKeysOf(const QString &text);
    WordSliceSet matchKeySetOf(const QString &text);
    bool isUnspacedScriptText(const QString &text);
    QStringView squeezedTextOf(const QString &text);

    // A text the cache holds, looked up once: a check that asks about the same phrase and
    // field again and again asks through this, not by finding the text anew each time.
    // Valid until the next sweep or the cache's end.
    class Text
    {
    public:
        Text() = default;
        bool isNull() const { return !m_facts; }

    private:
        friend class PhraseMatchCache;
        explicit Text(Facts *facts) : m_facts(facts) {}
        Facts *m_facts = nullptr;
    };
    Text textOf(const QString &text);
    // A text asked about for one use (a keyword row's phrase, which no other row asks for):
    // what is learnt of it is kept apart, in place of the last such text, not in the pass's
    // tables, so a pass of a million rows does not hold a million phrases. Asked again for
    // the same text, the same handle comes back. Valid until a passing text that is another.
    Text passingTextOf(const QString &text);
    // The join of a held text and another, as `joinedText`, held itself.
    Text joinedTextOf(Text first, const QString &second);
    const QString &stringOf(Text text) const;
    WordSlices wordsOf(Text text);
    WordSlices matchKeysOf(Text text);
    WordSliceSet matchKeySetOf(Text text);
    bool isUnspacedScript(Text text);
    QStringView squeezedOf(Text text);

    // Drops the texts not looked up since the last sweep. A cache kept across passes
    // (the listing page's, one pass a keystroke) keeps what every pass asks for, the
    // tracked phrases, and lets the texts typed over go.
    void sweep();

    // How many texts have their words kept (for the tests of the cache itself).
    size_t wordEntries() const;
    // How many texts the cache holds at all.
    size_t textEntries() const { return m_entries.size(); }
    // How many joins the cache holds.
    size_t joinedEntries() const;

private:
    // The text joined after this one: the second text is held, so its buffer is neither
    // freed nor given to another text while the join stays.
    struct Join
    {
        QString second;
        QString text;
        // The join's own entry, once asked for.
        Facts *facts = nullptr;
        Join *next = nullptr;
        bool used = true;
    };
    // What a check reads of a text sits in its first 64 bytes, one cache line: a pass holds
    // more texts than the caches do, so a look at a text costs the lines it touches.
    struct alignas(64) Facts
    {
        const QStringView *words = nullptr;
        const QStringView *keys = nullptr;
        const QStringView *keySlots = nullptr; // a power of two of them, `1 << keySlotShift`
        Join *joins = nullptr;
        qsizetype wordCount = -1; // not split yet
        QStringView squeezed;
        unsigned char keySlotShift = 0;
        signed char unspaced = -1; // not asked yet
        bool hasKeys = false;
        bool hasSqueezed = false;
        bool used = true;

        // The caller's text, held so that its buffer stays this text's.
        QString text;
        size_t hash = 0;
        // The folded text the words are slices of; the keys that are not their word are
        // slices of `changedKeys`.
        QStringView folded;
        QStringView changedKeys;
    };
    static_assert(sizeof(Facts) == 128, "a text's facts are two cache lines");
    // The texts looked up last, by buffer and length: a check asks for its phrase and field
    // again and again, and a look here costs less than hashing even a pointer.
    struct Recent
    {
        const QChar *buffer = nullptr;
        qsizetype size = 0;
        Facts *facts = nullptr;
    };
    static constexpr size_t recentCount = 4;
    // A slot of the table of texts by their hash; an empty slot has no facts.
    struct TextSlot
    {
        size_t hash = 0;
        Facts *facts = nullptr;
    };

    Facts &factsOf(const QString &text);
    Join &joinOf(Facts &first, const QString &second);
    Facts &addFacts(const QString &text, size_t hash);
    void indexText(Facts &facts);
    void rememberRecent(const QChar *buffer, qsizetype size, Facts &facts);
    void splitInto(Facts &facts);
    void keysInto(Facts &facts);
    void keySetInto(Facts &facts);
    // Where what is learnt of a text goes: the pass's blocks, or the passing text's own.
    QChar *takeText(const Facts &facts, size_t count);
    QStringView *takeSlices(const Facts &facts, size_t count);
    QStringView keepText(const Facts &facts, QStringView text);
    // Takes the other's texts that pass `keep` into this empty cache, with what was learnt.
    template <typename Keep>
    void takeFrom(const PhraseMatchCache &other, Keep keep);

    // Facts, text and slices of the pass, in blocks.
    SlabArena<Facts, 512> m_factsArena;
    SlabArena<Join, 256> m_joinArena;
    SlabArena<QChar, 32768> m_textArena;
    SlabArena<QStringView, 4096> m_sliceArena;
    // The passing text, and its blocks, handed out again from their start for the next one.
    Facts m_passing;
    bool m_hasPassing = false;
    SlabArena<QChar, 1024> m_passingTextArena;
    SlabArena<QStringView, 256> m_passingSliceArena;
    std::vector<Facts *> m_entries;
    std::vector<TextSlot> m_byHash; // a power of two in size, at most half full
    // The texts known by the buffer they share with the caller's: the entry's own copy of
    // a text holds that buffer, so the same buffer of the same length is the same text, and
    // a long text asked for again and again (a description, once for every phrase) is
    // hashed once, not at each lookup. A short one (a title, a phrase) is hashed for less
    // than a look in a second table costs once the pass's texts outgrow the processor's
    // caches, so only long texts are known so.
    static constexpr qsizetype longTextSize = 64;
    TextBufferIndex<Facts> m_byBuffer;
    std::array<Recent, recentCount> m_recent{};
    size_t m_nextRecent = 0;
    // The word ranges of the text being split, kept to spare an allocation a text.
    std::vector<WordRange> m_ranges;
    std::vector<SingularForm> m_forms;
};

// A new cache with nothing in it.
inline PhraseMatchCache initPhraseMatchCache()
{
    return PhraseMatchCache();
}

} // namespace quorvel
