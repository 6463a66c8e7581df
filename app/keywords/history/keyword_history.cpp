/*
 * Keeps each keyword's rank per day and answers lookups by day. DayPlaces holds cells sorted by
 * day number, with one cell per day, so lookups are binary searches; day texts are converted to
 * numbers on the way in and back on the way out. KeywordHistory maps keyword ids to such cells
 * behind a shared pointer, so copies share the map until one of them changes it.
 */
#include "app/keywords/history/keyword_history.h"

#include <QDate>

#include <algorithm>

namespace quorvel {

namespace {

// Gives -1 at the first character outside 0 to 9, so signs, spaces and digits of other scripts are
// refused. The caller checks the length first, as the range is not checked here.
int digitsOf(QStringView text, qsizetype from, qsizetype count)
{
    int value = 0;
    for (qsizetype i = from; i < from + count; ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            return -1;
        value = value * 10 + (c - u'0');
    }
    return value;
}

} // namespace

std::optional<DayNumber> dayNumberOf(QStringView dayKey)
{
    // Read by hand: the screens look days up per cell.
    if (dayKey.size() != 10 || dayKey[4] != u'-' || dayKey[7] != u'-')
        return std::nullopt;
    const int year = digitsOf(dayKey, 0, 4), month = digitsOf(dayKey, 5, 2), day = digitsOf(dayKey, 8, 2);
    if (year < 0 || month < 0 || day < 0)
        return std::nullopt;
    // The shape alone is not enough: "2024-02-30" has the right digits and dashes but is no date.
    const QDate date(year, month, day);
    if (!date.isValid())
        return std::nullopt;
    return DayNumber(date.toJulianDay());
}

QString dayKeyOf(DayNumber day)
{
    return QDate::fromJulianDay(day).toString(Qt::ISODate);
}

DayPlaces::DayPlaces(std::initializer_list<HistoryEntry> entries)
{
    for (const HistoryEntry &entry : entries)
        set(entry.day, entry.rank);
}

// The outer optional tells whether the day has a cell, the inner one whether that cell has a rank.
// A day recorded without a rank is therefore not the same as a day never recorded.
std::optional<std::optional<int>> DayPlaces::on(QStringView day) const
{
    const std::optional<DayNumber> number = dayNumberOf(day);
    if (!number)
        return std::nullopt;
    const auto at = std::lower_bound(m_cells.begin(), m_cells.end(), *number,
                                     [](const Cell &cell, DayNumber d) { return cell.day < d; });
    if (at == m_cells.end() || at->day != *number)
        return std::nullopt;
    return rankOf(*at);
}

std::optional<HistoryEntry> DayPlaces::entryAt(std::vector<Cell>::const_iterator at) const
{
    if (at == m_cells.end())
        return std::nullopt;
    return HistoryEntry{dayKeyOf(at->day), rankOf(*at)};
}

// With cells for the 1st, 3rd and 5th, asking for the 4th gives the 3rd, and asking for the 3rd
// gives the 3rd itself.
std::optional<HistoryEntry> DayPlaces::lastOnOrBefore(QStringView day) const
{
    const std::optional<DayNumber> number = dayNumberOf(day);
    if (!number)
        return std::nullopt;
    const auto after = std::upper_bound(m_cells.begin(), m_cells.end(), *number,
                                        [](DayNumber d, const Cell &cell) { return d < cell.day; });
    // When the search stops at the first cell, no day is early enough, and std::prev must not step
    // before the beginning.
    return after == m_cells.begin() ? std::nullopt : entryAt(std::prev(after));
}

std::optional<HistoryEntry> DayPlaces::lastBefore(QStringView day) const
{
    const std::optional<DayNumber> number = dayNumberOf(day);
    if (!number)
        return std::nullopt;
    // lower_bound stops at the day itself where upper_bound would pass it, so with cells for the
    // 1st and 3rd, asking for the 3rd gives the 1st.
    const auto at = std::lower_bound(m_cells.begin(), m_cells.end(), *number,
                                     [](const Cell &cell, DayNumber d) { return cell.day < d; });
    return at == m_cells.begin() ? std::nullopt : entryAt(std::prev(at));
}

std::optional<HistoryEntry> DayPlaces::first() const
{
    // On an empty list begin equals end, which entryAt turns into none.
    return entryAt(m_cells.begin());
}

std::vector<HistoryEntry> DayPlaces::entries() const
{
    std::vector<HistoryEntry> all;
    all.reserve(m_cells.size());
    for (const Cell &cell : m_cells)
        all.push_back(HistoryEntry{dayKeyOf(cell.day), rankOf(cell)});
    return all;
}

bool DayPlaces::set(QStringView day, std::optional<int> rank)
{
    const std::optional<DayNumber> number = dayNumberOf(day);
    return number && set(*number, rank);
}

bool DayPlaces::set(DayNumber day, std::optional<int> rank)
{
    // Ranks start at 1, which leaves 0 free to store a day without a rank.
    if (rank && *rank < 1)
        return false;
    const Cell cell{day, rank.value_or(0)};
    // Readers hand the days over oldest first: the common case appends.
    if (m_cells.empty() || m_cells.back().day < day) {
        m_cells.push_back(cell);
        return true;
    }
    // An older day is put in its sorted place, and a day already present is overwritten. This
    // keeps the order and the single cell per day that the searches rely on.
    const auto at =
        std::lower_bound(m_cells.begin(), m_cells.end(), day, [](const Cell &c, DayNumber d) { return c.day < d; });
    if (at != m_cells.end() && at->day == day)
        *at = cell;
    else
        m_cells.insert(at, cell);
    return true;
}

KeywordHistory::KeywordHistory() : m_places(std::make_shared<KeywordPlaces>()) {}

KeywordHistory::KeywordHistory(QStringList days, KeywordPlaces places) : days(std::move(days))
{
    // The places arrive complete here, so spare capacity is released before they are shared.
    for (auto &[id, kept] : places)
        kept.shrinkToFit();
    m_places = std::make_shared<KeywordPlaces>(std::move(places));
}

const DayPlaces *KeywordHistory::placesOf(const QString &keywordId) const
{
    const auto found = m_places->find(keywordId);
    return found == m_places->end() ? nullptr : &found->second;
}

bool KeywordHistory::setPlace(const QString &keywordId, QStringView day, std::optional<int> rank)
{
    // Both values are checked before anything is touched: a refused call neither copies the shared
    // map nor leaves an empty entry for the keyword, which operator[] below would create.
    if (!dayNumberOf(day) || (rank && *rank < 1))
        return false;
    // Copied before the change while another holder shares it.
    if (m_places.use_count() > 1)
        m_places = std::make_shared<KeywordPlaces>(*m_places);
    return (*m_places)[keywordId].set(day, rank);
}

void KeywordHistory::setPlaces(const QString &keywordId, DayPlaces places)
{
    if (m_places.use_count() > 1)
        m_places = std::make_shared<KeywordPlaces>(*m_places);
    // Empty places remove the keyword, so placesOf then returns null for it.
    if (places.empty())
        m_places->erase(keywordId);
    else
        (*m_places)[keywordId] = std::move(places);
}

// Two histories that share one map are equal without comparing its contents; the deep comparison
// runs only for separate maps.
bool KeywordHistory::operator==(const KeywordHistory &other) const
{
    return days == other.days && through == other.through &&
        (m_places == other.m_places || *m_places == *other.m_places);
}

} // namespace quorvel
