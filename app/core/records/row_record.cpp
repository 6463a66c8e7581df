/*
 * Holds the row helpers that need no template: the hash of one field, which rowHash chains by
 * passing each result on as the next seed, and a snapshot copy.
 */
#include "app/core/records/row_record.h"

namespace quorvel {

size_t fieldHash(const FieldValue &value, size_t seed)
{
    struct Visitor
    {
        size_t seed;
        size_t operator()(std::monostate) const { return qHash(0, seed); }
        size_t operator()(const QString &v) const { return qHash(v, seed); }
        size_t operator()(qint64 v) const { return qHash(v, seed); }
        size_t operator()(double v) const { return qHash(v, seed); }
        size_t operator()(bool v) const { return qHash(v, seed); }
        size_t operator()(const QDateTime &v) const { return qHash(v.toMSecsSinceEpoch(), seed); }
    };
    // Mixing in the variant index helps keep integer 1 and true apart.
    return std::visit(Visitor{seed}, value) ^ (value.index() * 0x9e3779b9u);
}

DBSnapshotItem snapshotRowWithRecency(const DBSnapshotItem &row, qint64 recency)
{
    DBSnapshotItem copy = row;
    copy.recency = recency;
    return copy;
}

} // namespace quorvel
