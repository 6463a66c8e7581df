#pragma once
// Chooses the language each multi-language market of one store is read in: a search line
// over one row per market (its flag and name, a menu of its languages). Save gives the
// markets that read another language than their first, by code, with the locale chosen.
#include "app/sources/markets/market.h"

#include <qcoro/qcorotask.h>

#include <QHash>
#include <QWidget>

#include <optional>
#include <vector>

class QLabel;
class QScrollArea;

namespace quorvel {

namespace texts {
class Translations;
}

class DropdownPill;
class MarketSearchField;

// The store's markets with two or more languages, in the table's order, each with its
// current choice.
std::vector<Market> multiLanguageMarkets(EStore store);

class MarketLanguageDialog : public QWidget
{
    Q_OBJECT
public:
    MarketLanguageDialog(std::vector<Market> markets, const texts::Translations &texts, QWidget *parent = nullptr);

    MarketSearchField *searchField() const { return m_search; }
    // The codes of the rows shown now, top to bottom.
    QStringList shownCodes() const;
    QLabel *nothingFound() const { return m_nothing; }
    DropdownPill *languageButton(const QString &code) const { return m_buttons.value(code); }
    QString choiceOf(const QString &code) const { return m_choices.value(code); }
    // Makes the locale the market's choice (a locale the market lacks changes nothing).
    void choose(const QString &code, const QString &locale);
    // Every market whose choice is not its first language, hidden ones too.
    QHash<QString, QString> result() const;

private:
    void setQuery(const QString &text);
    bool matches(const Market &market, const QString &query) const;

    const texts::Translations &m_texts;
    std::vector<Market> m_markets;
    QHash<QString, QString> m_choices;
    MarketSearchField *m_search;
    QScrollArea *m_scroll;
    QLabel *m_nothing;
    QHash<QString, QWidget *> m_rows;
    QHash<QString, DropdownPill *> m_buttons;
};

// Opens the dialog for the store's multi-language markets over the context's window: the
// result map on save, none when cancelled.
QCoro::Task<std::optional<QHash<QString, QString>>> showMarketLanguageDialog(QWidget *context, EStore store);

} // namespace quorvel
