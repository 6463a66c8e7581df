#pragma once
// The app's place for each keyword on each stored day of the window, held as the screens
// draw it: per keyword and day eight bytes (the day's number and the place), one copy
// shared by every holder (the page, its table, the cache) until one of them changes it.
#include <QString>
#include <QStringList>

#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace quorvel {

// A keyword's entry on a day: its day key and its rank (none: searched, not ranked).
struct HistoryEntry
{
    QString day;
    std::optional<int> rank;
    bool operator==(const HistoryEntry &) const = default;
};

// A day key ("yyyy-MM-dd") as a number that sorts and counts as the days do.
using DayNumber = qint32;
// None for a key that is not a date.
std::optional<DayNumber> dayNumberOf(QStringView dayKey);
QString dayKeyOf(DayNumber day);

// One keyword's stored days, oldest first, with the app's place on each.
class DayPlaces
{
public:
    DayPlaces() = default;
    // The entries in any order; those that do not set (see set) are left out.
    DayPlaces(std::initializer_list<HistoryEntry> entries);

    bool empty() const { return m_cells.empty(); }
    qsizetype size() const { return qsizetype(m_cells.size()); }

    // The day's entry: none when the day was not searched; inside, none when not listed.
    std::optional<std::optional<int>> on(QStringView day) const;
    // The entry with the greatest day on or before the day, or before it.
    std::optional<HistoryEntry> lastOnOrBefore(QStringView day) const;
    std::optional<HistoryEntry> lastBefore(QStringView day) const;
    std::optional<HistoryEntry> first() const;
    std::vector<HistoryEntry> entries() const;
    // Every entry by its day's number, oldest first.
    template <typename F>
    void forEach(F &&visit) const
    {
        for (const Cell &cell : m_cells)
            visit(cell.day, rankOf(cell));
    }

    // Sets the day's entry (a day already held is replaced); a key that is not a date
    // or a rank below 1 changes nothing and gives false.
    bool set(QStringView day, std::optional<int> rank);
    bool set(DayNumber day, std::optional<int> rank);
    void reserve(qsizetype days) { m_cells.reserve(size_t(days)); }
    void shrinkToFit() { m_cells.shrink_to_fit(); }

    bool operator==(const DayPlaces &) const = default;

private:
    struct Cell
    {
        DayNumber day = 0;
        qint32 rank = 0; // 0: not listed
        bool operator==(const Cell &) const = default;
    };
    static std::optional<int> rankOf(const Cell &cell)
    {
        return cell.rank > 0 ? std::optional<int>(cell.rank) : std::nullopt;
    }
    std::optional<HistoryEntry> entryAt(std::vector<Cell>::const_iterator at) const;

    std::vector<Cell> m_cells; // by day
};

using KeywordPlaces = std::map<QString, DayPlaces>; // by keyword id

class KeywordHistory
{
public:
    KeywordHistory();
    KeywordHistory(QStringList days, KeywordPlaces places);

    QStringList days; // sorted; days on which any keyword has a place stored
    // The last day of the window read ("yyyy-MM-dd"), a day with a place or not; empty when
    // the history was not read from the file.
    QString through;

    // By keyword id, the keywords with any stored day.
    const KeywordPlaces &ranks() const { return *m_places; }
    // The keyword's days; none when it has no stored day.
    const DayPlaces *placesOf(const QString &keywordId) const;
    // Sets one keyword's entry on a day (the days list is the caller's); see DayPlaces::set.
    bool setPlace(const QString &keywordId, QStringView day, std::optional<int> rank);
    // Replaces one keyword's days; empty ones take the keyword out.
    void setPlaces(const QString &keywordId, DayPlaces places);

    bool operator==(const KeywordHistory &other) const;

private:
    std::shared_ptr<KeywordPlaces> m_places; // never null
};

} // namespace quorvel
