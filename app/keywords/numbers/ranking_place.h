#pragma once

#include <QString>
#include <QStringList>

#include <cstring>

namespace quorvel {

// Whether two store ids are the same. A row compares ids by the hundred (its app along a
// ranking, each leader with those before it); the ids of a market are mostly of one length,
// so the last unit (a digit that differs nine times in ten) is read before the whole id,
// and an id the table shares is known by its buffer.
inline bool sameStoreId(const QString &a, const QString &b)
{
    const qsizetype size = a.size();
    if (b.size() != size)
        return false;
    const QChar *first = a.constData();
    const QChar *second = b.constData();
    if (first == second || size == 0)
        return true;
    return first[size - 1] == second[size - 1] && std::memcmp(first, second, size_t(size) * sizeof(QChar)) == 0;
}

// Where the id stands in the ranking, the first place as `QStringList::indexOf` finds it, or
// -1.
inline qsizetype placeInRanking(const QStringList &ranking, const QString &id)
{
    for (qsizetype at = 0; at < ranking.size(); ++at)
        if (sameStoreId(ranking.at(at), id))
            return at;
    return -1;
}

} // namespace quorvel
