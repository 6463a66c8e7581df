/*
 * Lets a test steer a keyword view through plain public fields: the queries answer from members
 * set beforehand, and the commands append their arguments to lists read afterwards. Selecting a
 * row and toggling picks also change the state behind the queries, and only then emit changed(),
 * so a listener that reads back sees the new state. Range picks, pick-all, menus, stars and copies
 * are recorded and change nothing else. Rows are recorded by uid, which keeps the expected values
 * short. The free functions after the class build rows and hold them at fixed addresses.
 */
#pragma once
// A workspace stand-in for the keyword table: it keeps the selection and the picks the
// table reads, records every call the table makes, and says `changed` as the workspace
// does.
#include "app/ui/keywords/keyword_table_host.h"

#include <QLabel>
#include <QSet>

#include <deque>

namespace quorvel::test {

class TableHostDouble : public KeywordTableHost
{
public:
    std::optional<QString> selected;
    QSet<QString> picked;
    bool allMarkets = true;
    bool idea = false;
    QHash<QString, QString> meanings;

    // A cleared selection is recorded too, as a nullopt entry.
    QList<std::optional<QString>> selections; // uid per selectRow call
    QList<QStringList> toggled;
    // Each entry holds the order first, then the keys, as pickRowRange received them.
    QList<std::pair<QStringList, QStringList>> ranges;
    int pickAllCalls = 0;
    QList<std::pair<QPoint, QStringList>> menus;
    QList<QStringList> starred;
    QList<QStringList> copied;

    std::optional<QString> selectedRowKey() const override { return selected; }
    bool isPicked(const QString &key) const override { return picked.contains(key); }
    bool isAllMarketsView() const override { return allMarkets; }
    bool isIdeaOpen() const override { return idea; }
    std::optional<QString> meaningToShow(const KeywordRow &row) const override
    {
        // Looking up with constFind keeps a uid without a meaning (nullopt) apart from one whose
        // stored meaning is an empty string.
        const auto found = meanings.constFind(row.keyword.uid);
        return found == meanings.constEnd() ? std::nullopt : std::optional<QString>(*found);
    }
    // Selecting the selected row again does not clear it here; a caller that wants it cleared has
    // to pass nullopt.
    void selectRow(const std::optional<KeywordRow> &row) override
    {
        selected = row ? std::optional<QString>(row->keyword.uid) : std::nullopt;
        selections.append(selected);
        emit changed();
    }
    // Each key flips on its own: with "a" picked, toggling "a" and "b" leaves only "b". A key
    // given twice ends as it began. changed() comes once for the whole call.
    void togglePickedRows(const QStringList &keys) override
    {
        toggled.append(keys);
        for (const QString &key : keys)
            if (!picked.remove(key))
                picked.insert(key);
        emit changed();
    }
    void pickRowRange(const QStringList &order, const QStringList &keys) override { ranges.append({order, keys}); }
    void togglePickAll() override { ++pickAllCalls; }
    void showRowMenu(const QPoint &at, const std::vector<KeywordRow> &rows) override { menus.append({at, uids(rows)}); }
    void toggleStarred(const std::vector<DBKeywordItem> &keywords) override
    {
        QStringList keys;
        for (const DBKeywordItem &keyword : keywords)
            keys.append(keyword.uid);
        starred.append(keys);
    }
    void copyPhrases(const std::vector<KeywordRow> &rows) override { copied.append(uids(rows)); }
    // The label has no parent, so the caller must place it in a widget or delete it.
    QWidget *headerCell(KeywordHeaderColumn, const QString &label) override { return new QLabel(label); }

    static QStringList uids(const std::vector<KeywordRow> &rows)
    {
        QStringList keys;
        for (const KeywordRow &row : rows)
            keys.append(row.keyword.uid);
        return keys;
    }
};

// Fields not named here keep their defaults, the app id among them; a test that needs those sets
// them on the returned row.
inline KeywordRow keywordRow(const QString &uid, const QString &phrase, const QString &market, bool favorite = false,
                             EListingSpot spot = EListingSpot::none)
{
    KeywordRow row;
    row.keyword.uid = uid;
    row.keyword.phrase = phrase;
    row.keyword.marketCode = market;
    row.keyword.favorite = favorite;
    row.spot = spot;
    return row;
}

// The row kept for the rest of the test program: table groups point at rows held elsewhere.
inline const KeywordRow &keptRow(KeywordRow row)
{
    // A deque's push_back leaves existing elements where they are, so references handed out
    // earlier stay valid; a vector could move them as it grows.
    static std::deque<KeywordRow> kept;
    kept.push_back(std::move(row));
    return kept.back();
}

} // namespace quorvel::test
