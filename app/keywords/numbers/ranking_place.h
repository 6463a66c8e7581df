#pragma once

#include <QString>
#include <QStringList>

#include <cstring>

namespace quorvel {

// Where the id stands in the ranking, the first place as `QStringList::indexOf` finds it, or
// -1. A row looks along a ranking of a hundred ids for its app and for each leader; the
// ids of a market are mostly of one length, so the last unit (a digit that differs nine
// times in ten) is read before the whole id, and an id the table shares with the ranking is
// known by its buffer.
inline qsizetype placeInRanking(const QStringList &ranking, const QString &id)
{
    const qsizetype size = id.size();
    if (size == 0)
        return ranking.indexOf(id);
    const QChar *wanted = id.constData();
    const QChar last = wanted[size - 1];
    for (qsizetype at = 0; at < ranking.size(); ++at) {
        const QString &one = ranking.at(at);
        if (one.size() != size)
            continue;
        const QChar *data = one.constData();
        if (data == wanted)
            return at;
        if (data[size - 1] == last && std::memcmp(data, wanted, size_t(size) * sizeof(QChar)) == 0)
            return at;
    }
    return -1;
}

} // namespace quorvel
