/*
 * Reads, prints and orders the values sent over method channels. The typed readers answer with
 * nothing when the value is of another kind, and map lookups fall back to a shared null. Printing
 * and comparing both visit the variant and call themselves for nested lists and maps. One
 * three-way comparison backs both operators, so map key order and equality agree.
 */
#include "platform/engine/encodable_value.h"

#include <algorithm>
#include <sstream>

namespace quorvel::engine {

namespace {

// A static object, because at() returns a reference that must outlive the call.
const EncodableValue &nullValue()
{
    static const EncodableValue value;
    return value;
}

template <typename T>
void writeTyped(std::ostringstream &out, const std::vector<T> &items)
{
    out << '[';
    for (size_t i = 0; i < items.size(); ++i)
        out << (i ? ", " : "") << +items[i];
    out << ']';
}

void write(std::ostringstream &out, const EncodableValue &value)
{
    std::visit(
        [&out](const auto &item) {
            using T = std::decay_t<decltype(item)>;
            if constexpr (std::is_same_v<T, std::monostate>) {
                out << "null";
            } else if constexpr (std::is_same_v<T, bool>) {
                out << (item ? "true" : "false");
            } else if constexpr (std::is_same_v<T, std::string>) {
                // Quotes and control characters inside the text are written unescaped, so the
                // output is for reading, not for parsing back.
                out << '"' << item << '"';
            } else if constexpr (std::is_same_v<T, EncodableList>) {
                out << '[';
                for (size_t i = 0; i < item.size(); ++i) {
                    out << (i ? ", " : "");
                    write(out, item[i]);
                }
                out << ']';
            } else if constexpr (std::is_same_v<T, EncodableMap>) {
                out << '{';
                bool first = true;
                for (const auto &[key, entry] : item) {
                    out << (first ? "" : ", ");
                    first = false;
                    write(out, key);
                    out << ": ";
                    write(out, entry);
                }
                out << '}';
            } else if constexpr (std::is_arithmetic_v<T>) {
                out << item;
            } else {
                writeTyped(out, item);
            }
        },
        value.variant());
}

} // namespace

std::optional<std::string> EncodableValue::text() const
{
    if (const auto *value = getIf<std::string>())
        return *value;
    return std::nullopt;
}

// Only the two integer kinds count: a double 3.0 or a boolean gives nothing.
std::optional<int64_t> EncodableValue::integer() const
{
    if (const auto *value = getIf<int32_t>())
        return *value;
    if (const auto *value = getIf<int64_t>())
        return *value;
    return std::nullopt;
}

std::optional<bool> EncodableValue::boolean() const
{
    if (const auto *value = getIf<bool>())
        return *value;
    return std::nullopt;
}

const EncodableValue &EncodableValue::at(const std::string &key) const
{
    const auto *map = getIf<EncodableMap>();
    if (!map)
        return nullValue();
    // The key is looked up as a text value, so an integer key never matches. A missing key and a
    // key stored with null look the same to the caller. A found reference points into this map and
    // lives only as long as its entry.
    const auto found = map->find(EncodableValue(key));
    return found == map->end() ? nullValue() : found->second;
}

std::string EncodableValue::debugString() const
{
    std::ostringstream out;
    write(out, *this);
    return out.str();
}

namespace {

// Orders values by kind first, then by content; lists and maps element by element.
// Written out instead of using std::variant's operators, whose constraints recurse
// through the nested lists and maps.
int compareValues(const EncodableValue &a, const EncodableValue &b);

template <typename T>
int compareScalars(const T &a, const T &b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

// The first differing pair decides; if the common part is equal, the shorter sequence comes first.
// So {1, 2} is before {1, 2, 3}, while {2} is after {1, 5}.
template <typename Sequence, typename Compare>
int compareSequences(const Sequence &a, const Sequence &b, Compare compare)
{
    const size_t common = std::min(a.size(), b.size());
    auto left = a.begin();
    auto right = b.begin();
    for (size_t i = 0; i < common; ++i, ++left, ++right) {
        if (const int order = compare(*left, *right))
            return order;
    }
    return compareScalars(a.size(), b.size());
}

int compareValues(const EncodableValue &a, const EncodableValue &b)
{
    // The kind is the position in the variant, so an int32_t 5 comes before an int64_t 1, and the
    // same number in both widths is not equal.
    if (a.index() != b.index())
        return compareScalars(a.index(), b.index());
    return std::visit(
        [&b](const auto &left) -> int {
            using T = std::decay_t<decltype(left)>;
            // The dereference relies on the index check above: both sides hold the same kind here.
            const T &right = *b.getIf<T>();
            if constexpr (std::is_same_v<T, std::monostate>) {
                return 0;
            } else if constexpr (std::is_same_v<T, EncodableList>) {
                return compareSequences(left, right, compareValues);
            } else if constexpr (std::is_same_v<T, EncodableMap>) {
                // Both maps iterate in key order, so pairs line up by position; a pair's values
                // count only when its keys are equal.
                return compareSequences(left, right, [](const auto &x, const auto &y) {
                    if (const int order = compareValues(x.first, y.first))
                        return order;
                    return compareValues(x.second, y.second);
                });
            } else if constexpr (std::is_arithmetic_v<T> || std::is_same_v<T, std::string>) {
                return compareScalars(left, right);
            } else {
                return compareSequences(left, right, [](const auto &x, const auto &y) { return compareScalars(x, y); });
            }
        },
        a.variant());
}

} // namespace

// EncodableMap sorts and finds its keys with this operator, so changing the order affects every
// map lookup.
bool operator<(const EncodableValue &a, const EncodableValue &b)
{
    return compareValues(a, b) < 0;
}

bool operator==(const EncodableValue &a, const EncodableValue &b)
{
    return compareValues(a, b) == 0;
}

} // namespace quorvel::engine
