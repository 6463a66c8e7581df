/*
 * Keeps entries in a vector, so iteration and keys follow insertion order and each lookup is a
 * linear search. Insert checks for the code first, which keeps codes unique.
 */
#include "app/texts/ordered_text_map.h"

#include <algorithm>

namespace quorvel::texts {

void OrderedTextMap::insert(const QString &code, const QString &text)
{
    for (Entry &e : m_entries) {
        if (e.first == code) {
            // A known code keeps its place and only its text changes: a, b, then a again still
            // lists a before b.
            e.second = text;
            return;
        }
    }
    m_entries.emplace_back(code, text);
}

bool OrderedTextMap::remove(const QString &code)
{
    const auto it = std::find_if(m_entries.begin(), m_entries.end(), [&](const Entry &e) { return e.first == code; });
    if (it == m_entries.end())
        return false;
    m_entries.erase(it);
    return true;
}

bool OrderedTextMap::contains(const QString &code) const
{
    return std::any_of(m_entries.begin(), m_entries.end(), [&](const Entry &e) { return e.first == code; });
}

QString OrderedTextMap::value(const QString &code) const
{
    for (const Entry &e : m_entries) {
        if (e.first == code)
            return e.second;
    }
    // A stored empty text looks the same as a missing code here; contains tells them apart.
    return {};
}

QStringList OrderedTextMap::keys() const
{
    QStringList out;
    out.reserve(size());
    for (const Entry &e : m_entries)
        out.append(e.first);
    return out;
}

} // namespace quorvel::texts
