#pragma once
// The listing now beside a draft: its field rows with counts and findings, the findings
// of no field, its coverage, and what the AI found weak in it (with a note when the
// listing changed since the draft was written). Nothing at all without a listing.
#include "app/core/records/domain_records.h"
#include "app/core/util/enums.h"
#include "app/keywords/drafts/draft_records.h"
#include "app/keywords/drafts/phrase_coverage.h"
#include "app/keywords/listings/listing_check.h"

#include <QList>
#include <QWidget>

#include <optional>

class QLabel;

namespace quorvel {

class ListingFieldRow;
class ListingFindingLine;
class NoticeService;

// The draft was written from this listing: name and subtitle, and in the App Store the
// keyword field, equal exactly.
bool draftBaseMatchesListing(const ListingDraft &draft, const StoreListing &listing);

class ListingNowCard : public QWidget
{
    Q_OBJECT
public:
    // notices: where the rows' copy buttons report; may be null. weighing: the coverage
    // and findings are still to come, the coverage shows as pending.
    ListingNowCard(const std::optional<StoreListing> &listing, const ListingDraft &draft,
                   const std::optional<ListingCoverage> &coverage, const QList<ListingFinding> &issues, bool weighing,
                   EStore store, NoticeService *notices, QWidget *parent = nullptr);

    QList<ListingFieldRow *> rows() const { return m_rows; }
    QList<ListingFindingLine *> otherFindings() const { return m_otherFindings; }
    QLabel *coverageText() const { return m_coverage; }
    QLabel *critique() const { return m_critique; }
    QLabel *movedNote() const { return m_moved; }

private:
    QList<ListingFieldRow *> m_rows;
    QList<ListingFindingLine *> m_otherFindings;
    QLabel *m_coverage = nullptr;
    QLabel *m_critique = nullptr;
    QLabel *m_moved = nullptr;
};

} // namespace quorvel
