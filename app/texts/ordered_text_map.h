#pragma once

#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

namespace quorvel::texts {

// Texts by code in the order of the table (chart categories, countries, action titles).
// A fresh copy on every call: the caller may change it freely.
class OrderedTextMap
{
public:
    using Entry = std::pair<QString, QString>;

    void insert(const QString &code, const QString &text);
    bool remove(const QString &code);
    bool contains(const QString &code) const;
    // The text of the code, or an empty text when the map lacks it.
    QString value(const QString &code) const;
    QStringList keys() const;
    int size() const { return static_cast<int>(m_entries.size()); }
    bool isEmpty() const { return m_entries.empty(); }
    const std::vector<Entry> &entries() const { return m_entries; }
    auto begin() const { return m_entries.begin(); }
    auto end() const { return m_entries.end(); }

private:
    std::vector<Entry> m_entries;
};

} // namespace quorvel::texts
