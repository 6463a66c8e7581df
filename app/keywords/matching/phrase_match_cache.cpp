/*
 * Remembers what phrase matching derives from a text: folded words, match keys, a key set, the
 * squeezed form and joins with other texts. factsOf finds or adds the entry of a text, and a Text
 * handle points at it; wordsOf, matchKeysOf and matchKeySetOf each fill their stage on first
 * request from the stage before. The results are views into the cache's own arenas. A passing text
 * lives in one reusable slot outside the tables. sweep ends a pass by copying the entries used in
 * it into a fresh cache, so handles, views and references taken earlier must not be used
 * afterwards.
 */
#include "app/keywords/matching/phrase_match_cache.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <functional>

namespace quorvel {

namespace {

// Whether the view lies within the text.
bool liesIn(QStringView part, QStringView text)
{
    // The built-in comparison gives no reliable order for pointers into different buffers;
    // std::less_equal does. An empty view at the very end of the text still counts as inside.
    const std::less_equal<const QChar *> notAfter;
    return !text.isNull() && notAfter(text.data(), part.data()) &&
        notAfter(part.data() + part.size(), text.data() + text.size());
}

} // namespace

// Copies every entry with its views moved to new blocks. The passing text and the recent list are
// not taken along.
PhraseMatchCache::PhraseMatchCache(const PhraseMatchCache &other)
{
    takeFrom(other, [](const auto &) { return true; });
}

PhraseMatchCache &PhraseMatchCache::operator=(const PhraseMatchCache &other)
{
    if (this != &other) {
        // The copy is finished before this cache changes, so a failed allocation leaves the old
        // contents in place.
        PhraseMatchCache copy(other);
        *this = std::move(copy);
    }
    return *this;
}

PhraseMatchCache::PhraseMatchCache(PhraseMatchCache &&other) noexcept
{
    swap(other);
}

PhraseMatchCache &PhraseMatchCache::operator=(PhraseMatchCache &&other) noexcept
{
    // Going through a temporary leaves the other cache empty and hands the old contents to the
    // temporary to destroy. Moving a cache onto itself gives its contents back.
    PhraseMatchCache taken(std::move(other));
    swap(taken);
    return *this;
}

// Member by member, so the one moved from is left empty, not pointing into the other's blocks.
void PhraseMatchCache::swap(PhraseMatchCache &other) noexcept
{
    using std::swap;
    // The tables hold pointers into the arenas, so they must change hands together; a member added
    // to the class has to be added here too. A handle to the passing text points at the m_passing
    // member itself and does not follow the swap.
    swap(m_factsArena, other.m_factsArena);
    swap(m_joinArena, other.m_joinArena);
    swap(m_textArena, other.m_textArena);
    swap(m_sliceArena, other.m_sliceArena);
    swap(m_passing, other.m_passing);
    swap(m_hasPassing, other.m_hasPassing);
    swap(m_passingTextArena, other.m_passingTextArena);
    swap(m_passingSliceArena, other.m_passingSliceArena);
    swap(m_entries, other.m_entries);
    swap(m_byHash, other.m_byHash);
    swap(m_byBuffer, other.m_byBuffer);
    swap(m_recent, other.m_recent);
    swap(m_nextRecent, other.m_nextRecent);
}
PhraseMatchCache::~PhraseMatchCache() = default;

// Looks in three places, cheapest first: the few recent buffers, the buffer table for long texts,
// then the hash table by content. Each way out marks the entry used, which is what carries it
// through the next sweep.
PhraseMatchCache::Facts &PhraseMatchCache::factsOf(const QString &text)
{
    const QChar *buffer = text.constData();
    const qsizetype size = text.size();
    // The same buffer and size mean the same text here, because the entry's own QString shares
    // that buffer and keeps it from being freed or rewritten.
    for (const Recent &recent : m_recent)
        if (recent.buffer == buffer && recent.size == size && recent.facts) {
            recent.facts->used = true;
            return *recent.facts;
        }
    const bool isLong = size > longTextSize;
    // Finding a long text by its buffer saves hashing and comparing all of its characters.
    if (isLong)
        if (Facts *known = m_byBuffer.find(buffer, size)) {
            known->used = true;
            rememberRecent(buffer, size, *known);
            return *known;
        }
    const size_t hash = qHash(QStringView(text));
    Facts *facts = nullptr;
    // Probes slot by slot from the hash, the mask wrapping at the end of a power-of-two table. The
    // first empty slot proves the text is absent, and indexText leaves at least half the slots
    // empty, so the loop ends. The check for an empty table keeps the mask from being built from
    // size 0.
    if (!m_byHash.empty())
        for (size_t at = hash & (m_byHash.size() - 1);; at = (at + 1) & (m_byHash.size() - 1)) {
            const TextSlot &slot = m_byHash[at];
            if (!slot.facts)
                break;
            if (slot.hash == hash &&
                ((slot.facts->text.constData() == buffer && slot.facts->text.size() == size) ||
                 slot.facts->text == text)) {
                facts = slot.facts;
                break;
            }
        }
    if (!facts)
        facts = &addFacts(text, hash);
    facts->used = true;
    // Known by the buffer only while the entry's copy holds it.
    if (facts->text.constData() == buffer && !text.isEmpty()) {
        // An equal text in another buffer is not registered: that buffer could be freed and later
        // hold a different text of the same size, which would then get the wrong entry.
        if (isLong)
            m_byBuffer.insert(buffer, size, facts);
        rememberRecent(buffer, size, *facts);
    }
    return *facts;
}

// Adds without looking for an equal text, so the caller must know that there is none. Slots, joins
// and handles keep the entry's address, which is why it comes from an arena and not from a growing
// vector.
PhraseMatchCache::Facts &PhraseMatchCache::addFacts(const QString &text, size_t hash)
{
    Facts &facts = *m_factsArena.take(1);
    facts.text = text;
    facts.hash = hash;
    indexText(facts);
    return facts;
}

void PhraseMatchCache::indexText(Facts &facts)
{
    // Grows before the table would be more than half full: 64 slots take 32 entries, and the 33rd
    // makes it 128. The old entries are placed again by their stored hashes, as a new mask gives
    // new positions.
    if (2 * (m_entries.size() + 1) > m_byHash.size()) {
        std::vector<TextSlot> grown(std::max<size_t>(64, 2 * m_byHash.size()));
        m_byHash.swap(grown);
        for (Facts *known : m_entries) {
            size_t at = known->hash & (m_byHash.size() - 1);
            while (m_byHash[at].facts)
                at = (at + 1) & (m_byHash.size() - 1);
            m_byHash[at] = TextSlot{known->hash, known};
        }
    }
    size_t at = facts.hash & (m_byHash.size() - 1);
    while (m_byHash[at].facts)
        at = (at + 1) & (m_byHash.size() - 1);
    m_byHash[at] = TextSlot{facts.hash, &facts};
    m_entries.push_back(&facts);
}

void PhraseMatchCache::rememberRecent(const QChar *buffer, qsizetype size, Facts &facts)
{
    // A ring: once it is full, the oldest remembered buffer is overwritten.
    m_recent[m_nextRecent] = Recent{buffer, size, &facts};
    m_nextRecent = (m_nextRecent + 1) % recentCount;
}

// The passing text draws from arenas of its own, so they can be rewound for the next one without
// touching the blocks of kept entries. The entry's address tells which kind it is.
QChar *PhraseMatchCache::takeText(const Facts &facts, size_t count)
{
    return &facts == &m_passing ? m_passingTextArena.take(count) : m_textArena.take(count);
}

QStringView *PhraseMatchCache::takeSlices(const Facts &facts, size_t count)
{
    return &facts == &m_passing ? m_passingSliceArena.take(count) : m_sliceArena.take(count);
}

QStringView PhraseMatchCache::keepText(const Facts &facts, QStringView text)
{
    // An empty text gets a non-null view of a static literal and takes no arena space.
    if (text.isEmpty())
        return QStringView(u"", 0);
    QChar *kept = takeText(facts, size_t(text.size()));
    std::memcpy(static_cast<void *>(kept), text.data(), size_t(text.size()) * sizeof(QChar));
    return QStringView(kept, text.size());
}

void PhraseMatchCache::splitInto(Facts &facts)
{
    // The folded text is copied into the arena first, since the words are slices of it and must
    // outlive the temporary that foldText returns.
    facts.folded = keepText(facts, foldText(facts.text));
    m_ranges.clear();
    appendFoldedWordRanges(facts.folded, m_ranges);
    QStringView *words = takeSlices(facts, m_ranges.size());
    for (size_t at = 0; at < m_ranges.size(); ++at)
        words[at] = facts.folded.sliced(m_ranges[at].start, m_ranges[at].length);
    facts.words = words;
    // Also the mark that the split is done: below zero means not split yet, while 0 is a split
    // text without words.
    facts.wordCount = qsizetype(m_ranges.size());
}

// Works in two passes: the first measures the keys that differ from their words, the second writes
// them one after another into a single block of exactly that size.
void PhraseMatchCache::keysInto(Facts &facts)
{
    if (facts.wordCount < 0)
        splitInto(facts);
    facts.hasKeys = true;
    // Most words are their own key: the keys are the words' slices unless one is not.
    m_forms.resize(size_t(facts.wordCount));
    qsizetype changedSize = 0;
    for (qsizetype at = 0; at < facts.wordCount; ++at) {
        const SingularForm form = singularFormOf(facts.words[at]);
        m_forms[size_t(at)] = form;
        // A changed key takes its kept units and perhaps a "y": if "stories" keeps 4 units and
        // ends in y, its key "story" takes 5.
        if (!form.isSame(facts.words[at]))
            changedSize += form.kept + (form.endsInY ? 1 : 0);
    }
    // A changed key keeps at least one unit of its word (a word of four points or more).
    if (changedSize == 0) {
        // Sharing the pointer costs no second array, and takeFrom recognises unchanged keys by it.
        facts.keys = facts.words;
        return;
    }
    QChar *changed = takeText(facts, size_t(changedSize));
    // The whole block is remembered so that takeFrom can copy it at once and find each key again
    // by its offset.
    facts.changedKeys = QStringView(changed, changedSize);
    QStringView *keys = takeSlices(facts, size_t(facts.wordCount));
    for (qsizetype at = 0; at < facts.wordCount; ++at) {
        const QStringView word = facts.words[at];
        const SingularForm form = m_forms[size_t(at)];
        if (form.isSame(word)) {
            keys[at] = word;
            continue;
        }
        QChar *start = changed;
        std::memcpy(static_cast<void *>(changed), word.data(), size_t(form.kept) * sizeof(QChar));
        changed += form.kept;
        if (form.endsInY)
            *changed++ = QLatin1Char('y');
        keys[at] = QStringView(start, changed - start);
    }
    facts.keys = keys;
}

void PhraseMatchCache::keySetInto(Facts &facts)
{
    if (!facts.hasKeys)
        keysInto(facts);
    const size_t slotCount = WordSliceSet::slotCountFor(facts.wordCount);
    QStringView *table = takeSlices(facts, slotCount);
    // A passing text's block is handed out again, so its slots hold the last text's keys.
    std::fill_n(table, slotCount, QStringView());
    for (qsizetype at = 0; at < facts.wordCount; ++at)
        WordSliceSet::insert(table, slotCount, facts.keys[at]);
    facts.keySlots = table;
    // Only the exponent is stored, so the slot count must be a power of two: 16 slots give 4, and
    // matchKeySetOf shifts 1 by 4 to get 16 back.
    facts.keySlotShift = static_cast<unsigned char>(std::countr_zero(slotCount));
}

PhraseMatchCache::Join &PhraseMatchCache::joinOf(Facts &first, const QString &second)
{
    // Compares buffers, not characters. The join's own copy of the second text keeps its buffer
    // alive, so a match is certain; an equal text in another buffer gets a join of its own.
    for (Join *join = first.joins; join; join = join->next)
        if (join->second.constData() == second.constData() && join->second.size() == second.size()) {
            join->used = true;
            return *join;
        }
    Join &join = *m_joinArena.take(1);
    join.second = second;
    join.text = first.text + QLatin1Char(' ') + second;
    join.next = first.joins;
    first.joins = &join;
    return join;
}

const QString &PhraseMatchCache::joinedText(const QString &first, const QString &second)
{
    // Kept with the first text, which the caller has mostly just asked about.
    return joinOf(factsOf(first), second).text;
}

PhraseMatchCache::Text PhraseMatchCache::textOf(const QString &text)
{
    return Text(&factsOf(text));
}

PhraseMatchCache::Text PhraseMatchCache::passingTextOf(const QString &text)
{
    // Asking again for the text in the slot keeps what was already worked out for it. Any other
    // text replaces it, which ends the use of handles and views from the previous one.
    if (m_hasPassing &&
        ((m_passing.text.constData() == text.constData() && m_passing.text.size() == text.size()) ||
         m_passing.text == text))
        return Text(&m_passing);
    // Not looked up in the pass's tables: a row's phrase is rarely any other text of the
    // pass, and folding it again costs less than the look in tables the processor's caches
    // no longer hold.
    m_passing = Facts();
    m_passing.text = text;
    m_hasPassing = true;
    // The previous passing text's blocks are handed out again, so memory does not grow with the
    // number of passing texts.
    m_passingTextArena.rewind();
    m_passingSliceArena.rewind();
    return Text(&m_passing);
}

PhraseMatchCache::Text PhraseMatchCache::joinedTextOf(Text first, const QString &second)
{
    Join &join = joinOf(*first.m_facts, second);
    // The entry of the joined text is looked up once and then kept with the join, which spares
    // hashing the long text on later calls.
    if (!join.facts)
        join.facts = &factsOf(join.text);
    // A remembered entry was not reached through factsOf, so it has to be marked here or the next
    // sweep would drop it.
    join.facts->used = true;
    return Text(join.facts);
}

const QString &PhraseMatchCache::stringOf(Text text) const
{
    return text.m_facts->text;
}

WordSlices PhraseMatchCache::wordsOf(Text text)
{
    Facts &facts = *text.m_facts;
    if (facts.wordCount < 0)
        splitInto(facts);
    return WordSlices(facts.words, facts.wordCount);
}

WordSlices PhraseMatchCache::matchKeysOf(Text text)
{
    Facts &facts = *text.m_facts;
    if (!facts.hasKeys)
        keysInto(facts);
    return WordSlices(facts.keys, facts.wordCount);
}

WordSliceSet PhraseMatchCache::matchKeySetOf(Text text)
{
    Facts &facts = *text.m_facts;
    if (!facts.keySlots)
        keySetInto(facts);
    return WordSliceSet(facts.keySlots, size_t(1) << facts.keySlotShift);
}

bool PhraseMatchCache::isUnspacedScript(Text text)
{
    Facts &facts = *text.m_facts;
    // Below zero means not tested yet; afterwards 0 or 1 holds the answer.
    if (facts.unspaced < 0)
        facts.unspaced = hasUnspacedScript(facts.text) ? 1 : 0;
    return facts.unspaced == 1;
}

QStringView PhraseMatchCache::squeezedOf(Text text)
{
    Facts &facts = *text.m_facts;
    // A flag of its own is needed because an empty squeezed text is a valid result.
    if (!facts.hasSqueezed) {
        facts.squeezed = keepText(facts, squeezeText(facts.text));
        facts.hasSqueezed = true;
    }
    return facts.squeezed;
}

// This and the string versions below look the text up on every call; a caller with several
// questions about one text saves that by holding the handle from textOf.
WordSlices PhraseMatchCache::wordsOfText(const QString &text)
{
    return wordsOf(textOf(text));
}

WordSlices PhraseMatchCache::matchKeysOf(const QString &text)
{
    return matchKeysOf(textOf(text));
}

WordSliceSet PhraseMatchCache::matchKeySetOf(const QString &text)
{
    return matchKeySetOf(textOf(text));
}

bool PhraseMatchCache::isUnspacedScriptText(const QString &text)
{
    return isUnspacedScript(textOf(text));
}

QStringView PhraseMatchCache::squeezedTextOf(const QString &text)
{
    return squeezedOf(textOf(text));
}

// Copies the entries and joins that keep accepts, moving derived data instead of folding the texts
// again. Both callers start with an empty cache, and the other's entries are distinct, so addFacts
// can be used without a lookup.
template <typename Keep>
void PhraseMatchCache::takeFrom(const PhraseMatchCache &other, Keep keep)
{
    for (const Facts *old : other.m_entries) {
        if (!keep(*old))
            continue;
        Facts &facts = addFacts(old->text, old->hash);
        facts.used = old->used;
        facts.unspaced = old->unspaced;
        if (old->hasSqueezed) {
            facts.squeezed = keepText(facts, old->squeezed);
            facts.hasSqueezed = true;
        }
        if (old->wordCount >= 0) {
            // Both texts must be in place before the slices are moved, as the new addresses are
            // computed from them.
            facts.folded = keepText(facts, old->folded);
            facts.changedKeys = keepText(facts, old->changedKeys);
            facts.wordCount = old->wordCount;
            // A slice moves to the same place in the new copy of its text.
            const auto moved = [&](QStringView slice) {
                // A word starting 6 units into the old folded text starts 6 units into the new
                // one. A slice outside the folded text can only be a changed key and is moved
                // within that block the same way.
                if (liesIn(slice, old->folded))
                    return QStringView(facts.folded.data() + (slice.data() - old->folded.data()), slice.size());
                return QStringView(facts.changedKeys.data() + (slice.data() - old->changedKeys.data()), slice.size());
            };
            QStringView *words = m_sliceArena.take(size_t(old->wordCount));
            for (qsizetype at = 0; at < old->wordCount; ++at)
                words[at] = moved(old->words[at]);
            facts.words = words;
            if (old->hasKeys) {
                facts.hasKeys = true;
                if (old->keys == old->words) {
                    facts.keys = words;
                } else {
                    QStringView *keys = m_sliceArena.take(size_t(old->wordCount));
                    for (qsizetype at = 0; at < old->wordCount; ++at)
                        keys[at] = moved(old->keys[at]);
                    facts.keys = keys;
                }
            }
            // The table is filled anew from the moved keys, because the old slots point into the
            // other cache's blocks.
            if (old->keySlots)
                keySetInto(facts);
        }
        // Always points at the link to fill next, so the joins keep their order even when some are
        // left out.
        Join **last = &facts.joins;
        for (const Join *oldJoin = old->joins; oldJoin; oldJoin = oldJoin->next) {
            if (!keep(*oldJoin))
                continue;
            // The join's facts pointer is not taken over, since it leads to an entry of the other
            // cache; joinedTextOf looks it up again when next asked.
            Join &join = *m_joinArena.take(1);
            join.second = oldJoin->second;
            join.text = oldJoin->text;
            join.used = oldJoin->used;
            *last = &join;
            last = &join.next;
        }
        if (facts.text.size() > longTextSize)
            m_byBuffer.insert(facts.text.constData(), facts.text.size(), &facts);
    }
}

// Call it between passes. What was asked for since the last sweep stays, the rest goes with the
// old arenas, and the marks are cleared so that the next pass has to earn them again.
void PhraseMatchCache::sweep()
{
    PhraseMatchCache kept;
    kept.takeFrom(*this, [](const auto &entry) { return entry.used; });
    for (Facts *facts : kept.m_entries) {
        facts->used = false;
        for (Join *join = facts->joins; join; join = join->next)
            join->used = false;
    }
    *this = std::move(kept);
}

size_t PhraseMatchCache::joinedEntries() const
{
    size_t count = 0;
    for (const Facts *facts : m_entries)
        for (const Join *join = facts->joins; join; join = join->next)
            ++count;
    return count;
}

// Counts the entries already split into words; the passing text is not among them.
size_t PhraseMatchCache::wordEntries() const
{
    return size_t(
        std::count_if(m_entries.begin(), m_entries.end(), [](const Facts *facts) { return facts->wordCount >= 0; }));
}

} // namespace quorvel
