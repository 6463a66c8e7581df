#pragma once
// The draft's measured phrases as one table: volume, difficulty, chance and the app's
// place, then a mark per listing (the listing now, each variant shown) of where it holds
// the phrase; a star on the strongest phrases no variant holds. A header click sorts.
// Below its width W the table is laid out W wide and scrolls sideways.
#include "app/ui/drafts/plan_rows.h"
#include "app/ui/drafts/plan_table_body.h"

#include <QWidget>

#include <optional>
#include <vector>

class QScrollArea;

namespace quorvel {

class SortableHeader;

class PlanPhraseTable : public QWidget
{
    Q_OBJECT
public:
    PlanPhraseTable(const ListingDraft &draft, const std::optional<DraftEvaluation> &evaluation,
                    const std::vector<VariantColumn> &columns, bool isIdea, QWidget *parent = nullptr);

    // New values from the page; the sort stays. weighing: without an evaluation, one is
    // still to come.
    void setValues(const ListingDraft &draft, const std::optional<DraftEvaluation> &evaluation,
                   const std::vector<VariantColumn> &columns, bool isIdea, bool weighing = false);

    PlanSort sort() const { return m_sort; }
    // What a header tap does.
    void tapHeader(PlanSortColumn column);
    int neededWidth() const { return planTableWidth(m_isIdea, int(m_columns.size())); }
    // Whether the table is laid out wider than it is shown, and scrolls.
    bool scrollsSideways() const;

    // The phrases in the order shown.
    QStringList shownPhrases() const;
    SortableHeader *header(PlanSortColumn column) const { return m_body->header(column); }
    QScrollArea *scrollArea() const { return m_scroll; }
    PlanTableBody *body() const { return m_body; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void showRows();
    void fitBody();

    ListingDraft m_draft;
    std::optional<DraftEvaluation> m_evaluation;
    std::vector<VariantColumn> m_columns;
    bool m_isIdea = false;
    bool m_weighing = false;
    PlanSort m_sort;

    QScrollArea *m_scroll;
    PlanTableBody *m_body;
};

} // namespace quorvel
