#pragma once
// The listing now before any draft exists: "Now", a block for the name and one for the
// subtitle (and in the App Store the keyword field), each its label over a rounded box
// of at most two lines; and the share of the tracked keywords the listing holds. No
// counters, copy buttons or findings.
#include "app/core/records/domain_records.h"
#include "app/core/util/enums.h"
#include "app/keywords/listings/listing_held_count.h"

#include <QList>
#include <QWidget>

#include <optional>

class QLabel;

namespace quorvel {

class ListingNowPreview : public QWidget
{
    Q_OBJECT
public:
    ListingNowPreview(const StoreListing &listing, EStore store, std::optional<ListingHeldCount> heldCount,
                      QWidget *parent = nullptr);

    // The boxes' texts, name first; a placeholder for an empty value.
    QList<QLabel *> values() const { return m_values; }
    QLabel *heldLine() const { return m_held; } // null without a count or tracked keywords

private:
    QList<QLabel *> m_values;
    QLabel *m_held = nullptr;
};

} // namespace quorvel
