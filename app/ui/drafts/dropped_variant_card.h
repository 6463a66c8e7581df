#pragma once
// A variant that did not pass the store's rules: its goal, its name and subtitle with
// their counts, and the violations (warnings left out).
#include "app/core/util/enums.h"
#include "app/keywords/drafts/draft_records.h"
#include "app/keywords/listings/listing_check.h"

#include <QList>
#include <QWidget>

class QLabel;

namespace quorvel {

class ListingFieldRow;
class ListingFindingLine;

class DroppedVariantCard : public QWidget
{
    Q_OBJECT
public:
    DroppedVariantCard(const DraftVariant &variant, const QList<ListingFinding> &issues, EStore store, bool isIdea,
                       QWidget *parent = nullptr);

    QLabel *goal() const { return m_goal; }
    QList<ListingFieldRow *> rows() const { return m_rows; }
    QList<ListingFindingLine *> violations() const { return m_violations; }

private:
    QLabel *m_goal;
    QList<ListingFieldRow *> m_rows;
    QList<ListingFindingLine *> m_violations;
};

} // namespace quorvel
