// The core library's members of texts.

#include "platform/dava/core_library_support.h"
#include "platform/dava/interpreter.h"
#include "platform/dava/runtime.h"

#include <algorithm>
#include <bit>

namespace quorvel::dava {

using namespace library;

namespace {

// The pieces of one split already made into texts, found by their characters in the text
// being split. Open addressing, a power of two long: a slot holds the entry's number + 1
// (0 is free) below the high half of its hash, so most slots of other pieces are passed
// over without reading their entries.
class SharedPieces
{
public:
    // Only the pointer is kept, so the text being split must outlive this object and stay
    // unchanged.
    explicit SharedPieces(const char16_t *chars) : m_chars(chars) {}

    // Equal characters give equal hashes wherever the piece stands. The unsigned product may wrap,
    // and an empty piece hashes to the starting constant.
    static uint64_t hashOf(const char16_t *at, qsizetype length)
    {
        uint64_t h = 1469598103934665603ull; // FNV-1a: short words, hashed in one pass
        for (qsizetype k = 0; k < length; ++k)
            h = (h ^ at[k]) * 1099511628211ull;
        return h;
    }
    // Walks from the hash's slot to the next free one. At least half of the slots stay free, so
    // the walk ends. An equal tag is only a hint; length and characters decide. The returned
    // pointer leads into m_entries and is good only until the next remember or clear.
    const Value *find(qsizetype from, qsizetype length, uint64_t hash) const
    {
        // Before the first remember there is no slot to read, not even number 0.
        if (m_slots.empty())
            return nullptr;
        const uint64_t tag = hash & kTagMask;
        for (size_t k = slotOf(hash);; k = (k + 1) & m_mask) {
            const uint64_t slot = m_slots[k];
            if (slot == 0)
                return nullptr;
            if ((slot & kTagMask) != tag)
                continue;
            const Entry &e = m_entries[size_t(slot & ~kTagMask) - 1];
            if (e.length == length && std::equal(m_chars + from, m_chars + from + length, m_chars + e.from))
                return &e.text;
        }
    }
    // The caller must have looked the piece up first, as duplicates are not checked for. The entry
    // is appended before the table is touched, because rebuild and insert both read it from
    // m_entries.
    void remember(qsizetype from, qsizetype length, uint64_t hash, const Value &text)
    {
        m_entries.push_back({hash, from, length, text});
        if (m_entries.size() * 2 > m_slots.size())
            rebuild();
        else
            insert(m_entries.size());
    }
    void clear()
    {
        // Swapping with an empty vector gives the memory back at once, whereas clear() would keep
        // the capacity.
        std::vector<Entry>().swap(m_entries);
        std::vector<uint64_t>().swap(m_slots);
    }

private:
    static constexpr uint64_t kTagMask = 0xffffffff00000000ull;
    struct Entry
    {
        // Kept so that a rebuild can place the entry without reading its characters again.
        uint64_t hash;
        qsizetype from;
        qsizetype length;
        Value text;
    };
    // FNV's low bits see only the characters' low bits: a multiply spreads all of them
    size_t slotOf(uint64_t hash) const { return size_t((hash * 0x9e3779b97f4a7c15ull) >> 40) & m_mask; }
    void rebuild()
    {
        // Leaves the table at most a quarter full. The first entry makes 256 slots; the 129th
        // passes half of them, and 129 * 4 = 516 is rounded up to 1024. The power of two is what
        // lets m_mask replace a division.
        m_slots.assign(std::bit_ceil(std::max<size_t>(256, m_entries.size() * 4)), 0);
        m_mask = m_slots.size() - 1;
        for (size_t k = 1; k <= m_entries.size(); ++k)
            insert(k);
    }
    // Takes the entry's number counted from 1, since 0 marks a free slot. The number must fit in
    // the low 32 bits below the tag.
    void insert(size_t number)
    {
        const uint64_t hash = m_entries[number - 1].hash;
        size_t k = slotOf(hash);
        while (m_slots[k] != 0)
            k = (k + 1) & m_mask;
        m_slots[k] = (hash & kTagMask) | number;
    }

    const char16_t *m_chars;
    std::vector<Entry> m_entries;
    std::vector<uint64_t> m_slots;
    size_t m_mask = 0;
};

} // namespace

// Positions and lengths count UTF-16 units, so a character beyond 0xFFFF counts as two. The
// receiver's text is never changed: a result is a new text or obj itself. A null out only asks
// whether the name exists.
bool Runtime::textMethod(const Value &obj, Sym name, CallArgs &a, Value *out, const Pos &pos)
{
    const bool probe = out == nullptr;
    const QString &mname = syms.name(name);
    if (!among(name,
               {S_substring, S_indexOf, S_lastIndexOf, S_contains, S_startsWith, S_endsWith, S_split, S_trim,
                S_trimLeft, S_trimRight, S_toLowerCase, S_toUpperCase, S_replaceAll, S_replaceFirst, S_padLeft,
                S_padRight, S_codeUnitAt, S_compareTo, S_toString}))
        return false;
    if (probe)
        return true;
    const QString &s = obj.as<StrObj>()->s;
    // The length itself is allowed, as it marks the place after the last unit: substring(3) of
    // "abc" is empty. codeUnitAt needs a real unit and makes its own, stricter check.
    auto range = [&](int64_t v, const char *what) {
        if (v < 0 || v > s.size())
            fail(pos,
                 QStringLiteral("%1 %2 is out of range for a text of length %3")
                     .arg(QLatin1String(what))
                     .arg(v)
                     .arg(s.size()));
        return qsizetype(v);
    };
    switch (name) {
    case S_substring: {
        needArgs(*this, a, 1, 2, mname, pos);
        qsizetype start = range(intArg(*this, a, 0, pos, "The start"), "The start");
        // A null end means the same as a missing one: up to the end of the text.
        qsizetype end =
            a.size() > 1 && !a.at(1).isNull() ? range(intArg(*this, a, 1, pos, "The end"), "The end") : s.size();
        if (end < start)
            fail(pos, QStringLiteral("The end %1 comes before the start %2").arg(end).arg(start));
        *out = str(s.mid(start, end - start));
        return true;
    }
    case S_indexOf:
    case S_lastIndexOf: {
        needArgs(*this, a, 1, 2, mname, pos);
        const QString &what = strArg(*this, a, 0, pos, "The text to find");
        if (name == S_indexOf) {
            qsizetype from = a.size() > 1 ? range(intArg(*this, a, 1, pos, "The start"), "The start") : 0;
            *out = Value::integer(s.indexOf(what, from));
        } else {
            // The search runs backwards from this position, and -1 tells Qt to begin at the last
            // character. In "abcabc" the text "bc" is found at 4, or at 1 when starting from 3. A
            // text that is not found gives -1.
            qsizetype from = a.size() > 1 ? range(intArg(*this, a, 1, pos, "The start"), "The start") : -1;
            *out = Value::integer(s.lastIndexOf(what, from));
        }
        return true;
    }
    case S_contains:
        *out = Value::boolean(s.contains(strArg(*this, a, 0, pos, "The text to find")));
        return true;
    case S_startsWith:
        *out = Value::boolean(s.startsWith(strArg(*this, a, 0, pos, "The prefix")));
        return true;
    case S_endsWith:
        *out = Value::boolean(s.endsWith(strArg(*this, a, 0, pos, "The suffix")));
        return true;
    case S_split: {
        needArgs(*this, a, 1, 1, mname, pos);
        const QString &sep = strArg(*this, a, 0, pos, "The separator");
        std::vector<Value> items;
        // An empty separator gives one item per UTF-16 unit, so a surrogate pair comes apart, and
        // an empty text gives an empty list. With any other separator an empty text gives one
        // empty piece.
        if (sep.isEmpty()) {
            heap.ensureRoom(size_t(s.size()) * (sizeof(Value) + sizeof(StrObj)));
            for (QChar c : s) {
                pollStop(items.size(), pos);
                items.push_back(str(QString(c)));
            }
        } else {
            QStringView all(s);
            const char16_t *chars = all.utf16();
            const qsizetype total = all.size();
            const bool oneChar = sep.size() == 1;
            const char16_t sepChar = oneChar ? char16_t(sep[0].unicode()) : u'\0';
            // Used for the reserve and the choice to share, not for the loop, so an upper bound is
            // enough. Qt counts overlapping matches: "aaa" with "aa" counts 2 and reserves 3,
            // while the loop makes 2 pieces.
            size_t pieces = (oneChar ? size_t(std::count(chars, chars + total, sepChar)) : size_t(s.count(sep))) + 1;
            items.reserve(pieces);
            // Texts cut into many pieces mostly repeat a few words: equal short pieces
            // share one text (texts never change), unless the pieces prove mostly distinct.
            SharedPieces seen(chars);
            bool share = pieces >= 64;
            // Counts the texts made while sharing is on, which are the distinct short pieces met
            // so far.
            size_t fresh = 0;
            auto piece = [&](qsizetype from, qsizetype length) {
                // Long pieces are neither hashed nor counted in fresh.
                if (!share || length > 64) {
                    items.push_back(str(all.mid(from, length).toString()));
                    return;
                }
                const uint64_t hash = SharedPieces::hashOf(chars + from, length);
                if (const Value *known = seen.find(from, length, hash)) {
                    items.push_back(*known);
                    return;
                }
                items.push_back(str(all.mid(from, length).toString()));
                // Sharing is given up once more than 4096 texts were new and they make up over
                // half of the items. At 5000 new ones out of 8000 items it stops; out of 20000 it
                // goes on. Items already shared are unaffected, as the list holds its own Values.
                if (++fresh > 4096 && fresh * 2 > items.size()) {
                    share = false;
                    seen.clear();
                } else {
                    seen.remember(from, length, hash, items.back());
                }
            };
            qsizetype from = 0;
            while (true) {
                pollStop(items.size(), pos);
                qsizetype at = from;
                if (oneChar) {
                    while (at < total && chars[at] != sepChar)
                        ++at;
                } else {
                    at = s.indexOf(sep, from);
                    if (at < 0)
                        at = total;
                }
                piece(from, at - from);
                // A real match lies before the end because the separator is not empty, so at ==
                // total means none was left. The piece is added before this test, so "a," gives
                // "a" and an empty text.
                if (at == total)
                    break;
                from = at + sep.size();
            }
        }
        *out = list(std::move(items));
        return true;
    }
    case S_trim:
        *out = str(s.trimmed());
        return true;
    case S_trimLeft: {
        qsizetype k = 0;
        // The bound stops the scan in a text of nothing but spaces, which gives an empty text.
        while (k < s.size() && s[k].isSpace())
            ++k;
        *out = str(s.mid(k));
        return true;
    }
    case S_trimRight: {
        qsizetype k = s.size();
        while (k > 0 && s[k - 1].isSpace())
            --k;
        *out = str(s.left(k));
        return true;
    }
    case S_toLowerCase:
        *out = str(s.toLower());
        return true;
    case S_toUpperCase:
        *out = str(s.toUpper());
        return true;
    case S_replaceAll:
    case S_replaceFirst: {
        needArgs(*this, a, 2, 2, mname, pos);
        const QString &from = strArg(*this, a, 0, pos, "The text to replace");
        const QString &to = strArg(*this, a, 1, pos, "The replacement");
        // An empty text would match at every position, so it is refused before any searching.
        if (from.isEmpty())
            fail(pos, QStringLiteral("The text to replace is empty"));
        QString r = s;
        if (name == S_replaceAll) {
            qsizetype count = s.count(from);
            heap.ensureRoom(size_t(s.size() + count * (to.size() - from.size() + 1)) * 2);
            r.replace(from, to);
        } else {
            // Only the first match is replaced; without one the result equals the original text.
            qsizetype at = s.indexOf(from);
            if (at >= 0)
                r.replace(at, from.size(), to);
        }
        *out = str(std::move(r));
        return true;
    }
    case S_padLeft:
    case S_padRight: {
        needArgs(*this, a, 1, 2, mname, pos);
        int64_t width = intArg(*this, a, 0, pos, "The width");
        QString pad = a.size() > 1 ? strArg(*this, a, 1, pos, "The padding") : QStringLiteral(" ");
        // The padding is repeated once per missing unit and not cut, so a longer one overshoots
        // the width: "7" padded to 3 with "ab" gives "abab7". A width that is already reached, or
        // negative, returns the text itself.
        if (width > s.size()) {
            size_t extra = size_t(width - s.size()) * size_t(std::max<qsizetype>(pad.size(), 1));
            // The cap of 268435456 is checked before the room is requested and the padding is
            // built.
            if (width > (1 << 28))
                failLimit(pos, QStringLiteral("Out of memory: a text of %1 characters is too long").arg(width));
            heap.ensureRoom(extra * 2);
            QString fill = pad.repeated(qsizetype(width - s.size()));
            *out = str(name == S_padLeft ? fill + s : s + fill);
        } else {
            *out = obj;
        }
        return true;
    }
    case S_codeUnitAt: {
        int64_t k = intArg(*this, a, 0, pos, "The index");
        if (k < 0 || k >= s.size())
            fail(pos, QStringLiteral("Index %1 is out of range for a text of length %2").arg(k).arg(s.size()));
        *out = Value::integer(s[qsizetype(k)].unicode());
        return true;
    }
    case S_compareTo:
        *out = Value::integer(compare(obj, a.at(0), pos));
        return true;
    case S_toString:
        *out = obj;
        return true;
    default:
        return false;
    }
}

} // namespace quorvel::dava
