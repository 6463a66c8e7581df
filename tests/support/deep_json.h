#pragma once
// Hostile JSON for the tests of every door that reads JSON from outside: values nested
// deeper than any real document, at the depths that matter to the bounded reader (its
// limit, one past it) and to the stack (tens of thousands to a million).
#include <QByteArray>

#include <array>

namespace quorvel::test {

// Arrays nested `depth` deep: "[[[…]]]".
inline QByteArray nestedArrays(int depth)
{
    return QByteArray(depth, '[') + QByteArray(depth, ']');
}

// Objects nested `depth` deep under one key: {"k":{"k":…{}…}}.
inline QByteArray nestedObjects(int depth, const QByteArray &key = "k")
{
    QByteArray open = "{\"" + key + "\":";
    QByteArray out;
    out.reserve(depth * (open.size() + 1) + 2);
    for (int level = 1; level < depth; ++level)
        out += open;
    out += "{}";
    out += QByteArray(depth - 1, '}');
    return out;
}

// The depths a door is tried at: the reader's limit and one past it, a deep real-looking
// document, and depths that overflow a recursive parser's or copier's stack.
inline constexpr std::array<int, 6> hostileDepths{64, 65, 1000, 60000, 200000, 1000000};

} // namespace quorvel::test
