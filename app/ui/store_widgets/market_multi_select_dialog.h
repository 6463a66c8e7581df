#pragma once
// Ticks any markets out of a given list: a select-all (or clear-all) button over one row
// per market; confirm counts the ticked ones and gives them in the list's order.
#include <qcoro/qcorotask.h>

#include <QObject>
#include <QSet>
#include <QStringList>

#include <optional>

class QWidget;

namespace quorvel {

class DialogLayer;
class MarketRow;
class PillButton;

// The dialog's choice while it is open.
class MarketMultiSelection : public QObject
{
    Q_OBJECT
public:
    MarketMultiSelection(QStringList items, const QStringList &initial, QObject *parent = nullptr);

    const QStringList &items() const { return m_items; }
    bool isSelected(const QString &code) const { return m_selected.contains(code); }
    int count() const { return int(m_selected.size()); }
    bool allSelected() const { return m_selected.size() == m_items.size(); }
    void setSelected(const QString &code, bool selected);
    // Clears every tick when all are ticked, else ticks every item.
    void toggleAll();
    // The ticked codes in the order of the items.
    QStringList result() const;

signals:
    void changed();

private:
    QStringList m_items;
    QSet<QString> m_selected;
};

DialogLayer *buildMarketMultiSelectDialog(QWidget *context, const QStringList &items, const QStringList &initial,
                                          const QString &title);
// The ticked codes in the order of `items`, or none when cancelled.
QCoro::Task<std::optional<QStringList>> showMarketMultiSelect(QWidget *context, QStringList items, QStringList initial,
                                                              QString title);

} // namespace quorvel
