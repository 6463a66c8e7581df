#pragma once
// The picked keyword rows: a set of row keys with the anchor of range picks. Every real
// change says `changed` once; an unchanged set says nothing.
#include "app/keywords/numbers/keyword_row.h"

#include <QObject>
#include <QSet>
#include <QStringList>

#include <optional>
#include <vector>

namespace quorvel {

class KeywordPicks : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    const QSet<QString> &picked() const { return m_picked; }
    std::optional<QString> anchor() const { return m_anchor; }
    bool isPicked(const QString &key) const { return m_picked.contains(key); }

    // When every key is picked they all leave the set, else they all join it; the last
    // key becomes the anchor.
    void togglePickedRows(const QStringList &keys);
    // Adds every key from the anchor to the last key in the shown order, both included,
    // and the keys; only the keys without an anchor or when either end is not shown.
    void pickRowRange(const QStringList &shownOrder, const QStringList &keys);
    // The select-all box over the current rows' keys: clears every pick when all of them
    // are picked, else the picks become exactly those keys.
    void toggleAllPickedRows(const QStringList &currentKeys);
    void clearPickedRows();
    // Takes picks kept elsewhere (the workspace's) without saying `changed`.
    void reset(QSet<QString> picked, std::optional<QString> anchor);
    // The current rows whose key is picked, in their order.
    std::vector<KeywordRow> pickedKeywordRows(const std::vector<KeywordRow> &currentRows) const;

signals:
    void changed();

private:
    void publish(QSet<QString> picked, std::optional<QString> anchor);

    QSet<QString> m_picked;
    std::optional<QString> m_anchor;
};

} // namespace quorvel
