/*
 * Builds a market row per entry and keeps each row's tick box at the same index as its entry,
 * which the lookups in both directions rely on. A toggle is passed on as chosenChanged without a
 * payload; the listener then asks chosen() for the ticks.
 */
#include "app/ui/keywords/market_check_list.h"

#include "app/ui/store_widgets/market_row.h"

#include <QCheckBox>
#include <QVBoxLayout>

namespace quorvel {

MarketCheckList::MarketCheckList(QList<MarketCheckEntry> entries, const QStringList &chosen, QWidget *parent)
    : QWidget(parent)
    , m_entries(std::move(entries))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0); // the rows keep their own room above and below
    for (const MarketCheckEntry &entry : std::as_const(m_entries)) {
        auto *row = new MarketRow(entry.code, entry.note, this);
        QCheckBox *box = row->box();
        // Set before the connection below, so the starting ticks emit no chosenChanged; a chosen
        // code that is disabled starts unticked.
        box->setChecked(entry.enabled && chosen.contains(entry.code));
        box->setEnabled(entry.enabled);
        connect(box, &QCheckBox::toggled, this, &MarketCheckList::chosenChanged);
        column->addWidget(row);
        m_boxes.append(box);
    }
    column->addStretch();
}

QStringList MarketCheckList::chosen() const
{
    QStringList codes;
    for (qsizetype i = 0; i < m_boxes.size(); ++i)
        if (m_boxes[i]->isChecked() && m_boxes[i]->isEnabled())
            codes.append(m_entries[i].code);
    return codes;
}

// Null for a code without an entry.
QCheckBox *MarketCheckList::boxOf(const QString &code) const
{
    for (qsizetype i = 0; i < m_entries.size(); ++i)
        if (m_entries[i].code == code)
            return m_boxes[i];
    return nullptr;
}

QStringList MarketCheckList::codes() const
{
    QStringList codes;
    for (const MarketCheckEntry &entry : m_entries)
        codes.append(entry.code);
    return codes;
}

} // namespace quorvel
