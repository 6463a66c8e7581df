/*
 * Reads a JSON list of app cards in one pass over its bytes, without building a JSON tree. The
 * scanner notes where each value lies, the key decides which member it belongs to, and only a
 * completed card is turned into strings and numbers. It accepts a narrow, flat form; an escape, a
 * nested value or a repeated key gives none for the whole list, which leaves the text to the full
 * reader. The noted positions point into the caller's bytes, so they hold only as long as those
 * do.
 */
#include "app/keywords/history/plain_leader_cards.h"

#include "platform/json/bounded_json.h"
#include "platform/json/plain_text_list.h"

#include <charconv>
#include <cstring>

namespace quorvel {

namespace {

// One value of a card as it stands in the text: where it lies and what kind it is.
struct PlainValue
{
    // `other` is true or false, which no known member accepts. `null` is also the default, so a
    // member written as null and an absent one are treated alike.
    enum class Kind { text, integer, fraction, other, null };
    Kind kind = Kind::null;
    // For a text the range leaves out the quotes. For true, false and null it is not set, so the
    // kind must be looked at first.
    const char *start = nullptr;
    qsizetype length = 0;
};

// The card's members by key; each key read at most once.
struct PlainCard
{
    PlainValue id, name, subtitle, developer, ratings, stars, installs, installsBelow, icon;
    // Needed beside the kind, because a member already read as null looks the same as one not read
    // yet.
    bool seen[9] = {};
};

// Each read is preceded by a check against `end`. A failed `take` skips spaces but stays on the
// character it did not match, so another can be tried; other failed reads may stop midway, and the
// caller then gives up.
class Scanner
{
public:
    explicit Scanner(QByteArrayView json) : at(json.data()), end(json.data() + json.size()) {}

    void skipSpace()
    {
        while (at < end && isJsonSpace(*at))
            ++at;
    }

    bool take(char c)
    {
        skipSpace();
        if (at == end || *at != c)
            return false;
        ++at;
        return true;
    }

    bool peek(char c)
    {
        skipSpace();
        return at < end && *at == c;
    }

    bool atEnd()
    {
        skipSpace();
        return at == end;
    }

    // A text without escapes or control characters; the bytes were checked as UTF-8 before.
    bool text(const char *&start, qsizetype &length)
    {
        if (!take('"'))
            return false;
        start = at;
        while (at < end && *at != '"') {
            // An escape would make the text differ from its bytes, so the range could not be used
            // as it stands. The cast matters where char is signed: bytes from 0x80 up would be
            // negative there and pass for control characters.
            if (*at == '\\' || uchar(*at) < 0x20)
                return false;
            ++at;
        }
        if (at == end)
            return false;
        length = at - start;
        ++at;
        return true;
    }

    // A number as JSON writes it: integers apart from fractions and exponents, as the full
    // reader tells them apart.
    bool number(PlainValue &value)
    {
        value.start = at;
        bool whole = true;
        if (at < end && *at == '-')
            ++at;
        if (at == end || *at < '0' || *at > '9')
            return false;
        // A leading zero stands alone. For 012 the number ends after the 0, and the caller then
        // finds a 1 where a comma or brace must be and refuses the text.
        if (*at == '0')
            ++at;
        else
            while (at < end && *at >= '0' && *at <= '9')
                ++at;
        if (at < end && *at == '.') {
            whole = false;
            ++at;
            if (!digits())
                return false;
        }
        if (at < end && (*at == 'e' || *at == 'E')) {
            // An exponent makes it a fraction even when the value is whole: 1e2 is not accepted as
            // a ratings count.
            whole = false;
            ++at;
            if (at < end && (*at == '+' || *at == '-'))
                ++at;
            if (!digits())
                return false;
        }
        value.length = at - value.start;
        value.kind = whole ? PlainValue::Kind::integer : PlainValue::Kind::fraction;
        return true;
    }

    bool word(const char *spelled, PlainValue::Kind kind, PlainValue &value)
    {
        const size_t size = std::strlen(spelled);
        // The bytes left are counted first, so the comparison cannot read past the end.
        if (size_t(end - at) < size || std::memcmp(at, spelled, size) != 0)
            return false;
        at += size;
        value.kind = kind;
        return true;
    }

    // A flat value: nested lists and objects are left to the full reader.
    bool value(PlainValue &value)
    {
        skipSpace();
        if (at == end)
            return false;
        switch (*at) {
        case '"':
            value.kind = PlainValue::Kind::text;
            return text(value.start, value.length);
        case 't':
            return word("true", PlainValue::Kind::other, value);
        case 'f':
            return word("false", PlainValue::Kind::other, value);
        case 'n':
            return word("null", PlainValue::Kind::null, value);
        // An opening bracket or brace lands here too, and is refused because it is no digit.
        default:
            return number(value);
        }
    }

private:
    bool digits()
    {
        const char *first = at;
        while (at < end && *at >= '0' && *at <= '9')
            ++at;
        return at > first;
    }

    const char *at;
    const char *end;
};

// The two arrays run in step, and `index` also picks the entry in `seen`, so a new key needs a
// place in all three. An unknown key gives null and leaves `index` alone.
PlainValue *slotOf(PlainCard &card, const char *key, qsizetype length, int &index)
{
    const auto is = [&](const char *name) {
        return qsizetype(std::strlen(name)) == length && std::memcmp(key, name, size_t(length)) == 0;
    };
    PlainValue *const members[] = {&card.id,    &card.name,     &card.subtitle,      &card.developer, &card.ratings,
                                   &card.stars, &card.installs, &card.installsBelow, &card.icon};
    const char *const names[] = {"id", "n", "s", "d", "r", "st", "in", "ib", "i"};
    for (int i = 0; i < 9; ++i) {
        if (is(names[i])) {
            index = i;
            return members[i];
        }
    }
    return nullptr;
}

QString textOf(const PlainValue &value)
{
    return QString::fromUtf8(value.start, value.length);
}

// Integers of up to 18 digits fit a qint64 whatever their sign; longer ones go to the full
// reader, which tells the ones that do not fit apart.
std::optional<qint64> integerOf(const PlainValue &value)
{
    // The minus sign is no digit, so -123 counts as three. Eighteen nines stay below the qint64
    // limit of about 9.2 times 10 to the 18th, so the conversion cannot overflow.
    const qsizetype digits = value.length - (value.start[0] == '-' ? 1 : 0);
    if (digits > 18)
        return std::nullopt;
    qint64 number = 0;
    std::from_chars(value.start, value.start + value.length, number);
    return number;
}

// The card as appCardFromCompactJson makes it; none where that reader would refuse it.
std::optional<AppCard> cardOf(const PlainCard &plain)
{
    using Kind = PlainValue::Kind;
    // Id, name and ratings must be present; the other members may be absent or null, but not of
    // another kind.
    const auto isText = [](const PlainValue &v) { return v.kind == Kind::text; };
    const auto textOrAbsent = [](const PlainValue &v) { return v.kind == Kind::text || v.kind == Kind::null; };
    const auto integerOrAbsent = [](const PlainValue &v) { return v.kind == Kind::integer || v.kind == Kind::null; };
    if (!isText(plain.id) || !isText(plain.name) || !textOrAbsent(plain.subtitle) || !textOrAbsent(plain.developer) ||
        plain.ratings.kind != Kind::integer || !integerOrAbsent(plain.installs) ||
        !integerOrAbsent(plain.installsBelow) || !textOrAbsent(plain.icon) ||
        !(plain.stars.kind == Kind::null || plain.stars.kind == Kind::integer || plain.stars.kind == Kind::fraction))
        return std::nullopt;
    AppCard card;
    card.id = textOf(plain.id);
    card.name = textOf(plain.name);
    if (plain.subtitle.kind == Kind::text)
        card.subtitle = textOf(plain.subtitle);
    if (plain.developer.kind == Kind::text)
        card.developer = textOf(plain.developer);
    const std::optional<qint64> ratings = integerOf(plain.ratings);
    if (!ratings)
        return std::nullopt;
    card.ratings = *ratings;
    if (plain.stars.kind != Kind::null) {
        double stars = 0;
        const auto read = std::from_chars(plain.stars.start, plain.stars.start + plain.stars.length, stars);
        if (read.ec != std::errc())
            return std::nullopt; // out of a double's range: the full reader's to answer
        card.stars = stars;
    }
    for (const auto &[value, slot] :
         {std::pair{&plain.installs, &card.installs}, std::pair{&plain.installsBelow, &card.installsBelow}}) {
        if (value->kind == Kind::null)
            continue;
        *slot = integerOf(*value);
        // A count too long to read here refuses the card, since an empty slot would pass for an
        // absent count.
        if (!*slot)
            return std::nullopt;
    }
    if (plain.icon.kind == Kind::text)
        card.iconUrl = textOf(plain.icon);
    return card;
}

} // namespace

std::optional<std::vector<AppCard>> plainLeaderCards(QByteArrayView json)
{
    // In valid UTF-8 every byte of a longer sequence is 0x80 or more, so the scanner can look for
    // a quote byte by byte.
    if (json.size() > maxStoredJsonBytes || !QUtf8StringView(json).isValidUtf8())
        return std::nullopt;
    Scanner scan(json);
    if (!scan.take('['))
        return std::nullopt;
    std::vector<AppCard> cards;
    cards.reserve(16);
    // An empty list is an answer of its own, an empty vector and not none.
    if (!scan.take(']')) {
        do {
            if (!scan.take('{'))
                return std::nullopt;
            PlainCard plain;
            if (!scan.take('}')) {
                // A comma must be followed by another key, so a trailing comma before the brace is
                // refused.
                do {
                    const char *key = nullptr;
                    qsizetype length = 0;
                    if (!scan.text(key, length) || !scan.take(':'))
                        return std::nullopt;
                    int index = -1;
                    PlainValue skipped;
                    PlainValue *slot = slotOf(plain, key, length, index);
                    if (slot && plain.seen[index])
                        return std::nullopt; // a key twice: the full reader's choice
                    if (slot)
                        plain.seen[index] = true;
                    // The value of an unknown key is scanned as well, to move past it, and is then
                    // dropped; a nested one still refuses the text.
                    if (!scan.value(slot ? *slot : skipped))
                        return std::nullopt;
                } while (scan.take(','));
                if (!scan.take('}'))
                    return std::nullopt;
            }
            std::optional<AppCard> card = cardOf(plain);
            if (!card)
                return std::nullopt;
            cards.push_back(std::move(*card));
        } while (scan.take(','));
        if (!scan.take(']'))
            return std::nullopt;
    }
    // Anything but spaces after the closing bracket refuses the whole text.
    if (!scan.atEnd())
        return std::nullopt;
    return cards;
}

} // namespace quorvel
