#pragma once
// The dialog in which the user chooses an ordered set of one store's markets: a search
// line over the store's markets, the chosen ones first in their order (the first is the
// main market), the others after them by country name.
#include "app/core/util/enums.h"

#include <qcoro/qcorotask.h>

#include <QHash>
#include <QStringList>
#include <QWidget>

#include <optional>
#include <vector>

class QScrollArea;

namespace quorvel {

namespace texts {
class Translations;
}

class MarketRow;
class MarketSearchField;

// The store's markets with what a search looks at, read once from the tables.
class StoreMarketIndex
{
public:
    explicit StoreMarketIndex(EStore store);

    // The codes to show, in order: those matching the query (trimmed, in lower case; all
    // when it is empty), chosen ones by their place in `chosen`, then by country name.
    QStringList rows(const QStringList &chosen, const QString &query) const;
    QStringList codes() const;

private:
    struct Entry
    {
        QString code;
        QString country; // the country code, lower case
        QString displayName; // the country's name in the interface language
        QStringList names; // lower case: display name, English name, language label, English language name
    };
    static bool matches(const Entry &entry, const QString &query);

    std::vector<Entry> m_entries; // in table order
};

// The body of the dialog: the search line and the rows. Codes of other stores and repeats
// in the initial list stay chosen: no row shows them, yet they count and come back.
class StoreMarketPicker : public QWidget
{
    Q_OBJECT
public:
    StoreMarketPicker(QStringList initialCodes, EStore store, const texts::Translations &texts,
                      QWidget *parent = nullptr);

    QStringList chosen() const { return m_chosen; }
    QString query() const { return m_query; }
    MarketSearchField *searchField() const { return m_search; }
    // The codes of the rows shown now, top to bottom.
    QStringList shownCodes() const { return m_shown; }
    MarketRow *rowOf(const QString &code) const { return m_rows.value(code); }
    QScrollArea *listScroll() const { return m_scroll; }

    // Ticking appends the code; unticking removes its first occurrence.
    void setTicked(const QString &code, bool ticked);
    // Moves the code to the front: it becomes the main market.
    void makeMain(const QString &code);

signals:
    void chosenChanged();

protected:
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    enum class RowEnd { none, main, makeMain };

    void setQuery(const QString &text);
    void rebuild();
    void placeRows();
    void updateEnd(MarketRow *row, RowEnd end);
    // The main market's mark in the high-score colour of the theme the picker is shown in.
    void colourMainMark();

    const texts::Translations &m_texts;
    StoreMarketIndex m_index;
    QStringList m_chosen;
    QString m_query;
    MarketSearchField *m_search;
    QScrollArea *m_scroll;
    QWidget *m_list;
    QHash<QString, MarketRow *> m_rows;
    QHash<QString, RowEnd> m_ends;
    QStringList m_shown;
};

// The chosen codes in their order (the first is the main market), or none when cancelled.
QCoro::Task<std::optional<QStringList>> pickStoreMarkets(QWidget *context, QStringList initialCodes, QString title,
                                                         EStore store = EStore::appStore);

} // namespace quorvel
