#pragma once
// The body of the store suggestions dialog: a search field whose text is asked of the
// store's search hints 500 ms after the last key (at once on Enter), and the hints of the
// newest search to choose from. An answer to an older search is dropped.
#include "app/ui/keywords/keyword_row_services.h"

#include <qcoro/qcorotask.h>

#include <QSet>
#include <QStringList>
#include <QWidget>

#include <chrono>
#include <functional>
#include <optional>

class QCheckBox;
class QHBoxLayout;
class QLabel;
class QVBoxLayout;

namespace quorvel {

class ClockWait;
class DropdownPill;
class TextField;

// The form hints and tracked phrases are compared in: single-spaced, trimmed, lower case.
QString hintForm(const QString &phrase);

class StoreHintsPanel : public QWidget
{
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds searchDelay{500};
    using Fetch = std::function<QCoro::Task<QStringList>(QString query, QString marketCode)>;

    // `trackedForms`: the hint forms of the phrases the app tracks in the market.
    StoreHintsPanel(QString marketCode, QSet<QString> trackedForms, Fetch fetch, QWidget *parent = nullptr);

    TextField *field() const { return m_field; }
    QString marketCode() const { return m_market; }
    std::optional<QStringList> hints() const { return m_hints; }
    bool isSearching() const { return m_searching; }
    std::optional<QString> error() const { return m_error; }
    // The chosen hints' forms, in the order they were chosen.
    QStringList chosen() const { return m_chosen; }
    bool isTracked(const QString &hint) const;
    QList<QCheckBox *> hintBoxes() const { return m_boxes; }
    // What the area under the field says instead of a list, empty while a list shows.
    QString stateText() const;

    void searchStoreHints();
    // The market to ask: its hints and the choice are dropped and the text asked again.
    void setMarket(const QString &marketCode, QSet<QString> trackedForms);
    // With more than one market, a menu beside the field picks the market to ask; each
    // market's tracked forms come from the function.
    using TrackedForms = std::function<QSet<QString>(const QString &marketCode)>;
    void offerMarkets(const QStringList &marketCodes, TrackedForms trackedForms);
    DropdownPill *marketChoice() const { return m_marketChoice; }

signals:
    void chosenChanged();
    void marketChanged(const QString &marketCode);

private:
    QCoro::Task<> runSearch(QString query, int generation);
    void showState();
    void toggle(const QString &form);

    QString m_market;
    QSet<QString> m_tracked;
    Fetch m_fetch;
    TextField *m_field;
    QHBoxLayout *m_searchRow;
    DropdownPill *m_marketChoice = nullptr;
    ClockWait *m_wait;
    QVBoxLayout *m_list;
    QLabel *m_state;
    QList<QCheckBox *> m_boxes;
    std::optional<QStringList> m_hints;
    QStringList m_chosen;
    bool m_searching = false;
    std::optional<QString> m_error;
    int m_generation = 0;
};

} // namespace quorvel

namespace quorvel {

class DialogLayer;

// The store suggestions dialog over the context's window, not yet shown: the panel, close,
// and an add button counting the chosen hints, enabled while there are some. The layer
// finishes with the chosen hints (a QStringList, in the order chosen).
DialogLayer *buildStoreHintsDialog(QWidget *context, StoreHintsPanel *panel);

// Shows it; the chosen hints to add, or nothing when closed.
QCoro::Task<std::optional<QStringList>> showStoreHintsDialog(QWidget *context, QString marketCode,
                                                             QSet<QString> trackedForms, StoreHintsPanel::Fetch fetch);

// The hint forms of the rows' phrases in the market.
QSet<QString> trackedPhrasesOfMarket(const std::vector<KeywordRow> &rows, const QString &marketCode);

// Adds the phrases to the open app in the one market, proof confirmed, and tells the
// count, that all were tracked already, or the failure.
QCoro::Task<void> addChosenHints(KeywordRowServices services, QStringList phrases, QString marketCode);

// The whole dialog for the open app, starting on the market: its market menu, and the
// chosen hints added (without waiting) in the market shown when add was pressed.
QCoro::Task<void> showStoreHintsDialog(QWidget *context, KeywordRowServices services, QString marketCode);

} // namespace quorvel
