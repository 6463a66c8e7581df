/*
 * Keeps the table's values and sort, and hands finished rows to the body inside a scroll area. New
 * values and header taps both end in showRows(), which rebuilds the rows and then fits the body; a
 * resize needs only the fit. The table fixes its own height to the content, so only sideways
 * scrolling is left to the scroll area.
 */
#include "app/ui/drafts/phrase_plan_table.h"

#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>

namespace quorvel {

PlanPhraseTable::PlanPhraseTable(const ListingDraft &draft, const std::optional<DraftEvaluation> &evaluation,
                                 const std::vector<VariantColumn> &columns, bool isIdea, QWidget *parent)
    : QWidget(parent)
    , m_scroll(new QScrollArea(this))
    , m_body(new PlanTableBody([this](PlanSortColumn column) { tapHeader(column); }, this))
{
    m_scroll->setFrameShape(QFrame::NoFrame);
    // fitBody() sizes the body by hand; a resizable widget would be sized by the scroll area
    // instead.
    m_scroll->setWidgetResizable(false);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->viewport()->setAutoFillBackground(false);
    m_scroll->setAutoFillBackground(false);
    // The body is made under the table first: it takes the theme from the table's scope.
    m_scroll->setWidget(m_body);
    m_body->setAutoFillBackground(false);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Comes last, since it fills the body and measures the scroll area's bar.
    setValues(draft, evaluation, columns, isIdea);
}

void PlanPhraseTable::setValues(const ListingDraft &draft, const std::optional<DraftEvaluation> &evaluation,
                                const std::vector<VariantColumn> &columns, bool isIdea, bool weighing)
{
    m_draft = draft;
    m_evaluation = evaluation;
    m_columns = columns;
    m_isIdea = isIdea;
    m_weighing = weighing;
    showRows();
}

void PlanPhraseTable::showRows()
{
    m_body->setContent(planRowLooks(m_draft, m_evaluation, m_columns, m_isIdea, m_sort, m_weighing), m_columns,
                       m_isIdea, m_sort);
    fitBody();
}

void PlanPhraseTable::tapHeader(PlanSortColumn column)
{
    // Only the sort changes; the rows are built again from the values kept by the last
    // setValues().
    m_sort = sortAfterTap(m_sort, column);
    showRows();
}

bool PlanPhraseTable::scrollsSideways() const
{
    return m_body->width() > width();
}

QStringList PlanPhraseTable::shownPhrases() const
{
    QStringList phrases;
    for (const PlanRowLook &row : m_body->rows())
        phrases.append(row.phrase.phrase);
    return phrases;
}

// The body is as wide as the table or as W, whichever is larger. With two variants and a listing W
// is 688: a table 500 wide gets a body of 688 and adds the scroll bar's height, one 900 wide gets
// a body of 900 and no bar.
void PlanPhraseTable::fitBody()
{
    const int needed = neededWidth();
    const bool scrolls = width() < needed;
    const int height = m_body->contentHeight();
    m_body->resize(std::max(needed, width()), height);
    const int total = height + (scrolls ? m_scroll->horizontalScrollBar()->sizeHint().height() : 0);
    m_scroll->setGeometry(0, 0, width(), total);
    // Setting the height can cause another resize and so another call of this method. The check
    // ends that loop once the height is right.
    if (minimumHeight() != total || maximumHeight() != total) {
        setFixedHeight(total);
        updateGeometry();
    }
}

QSize PlanPhraseTable::sizeHint() const
{
    return QSize(neededWidth(), std::max(minimumHeight(), m_body->contentHeight()));
}

QSize PlanPhraseTable::minimumSizeHint() const
{
    // A minimum width of 0 lets a layout make the table narrower than W, which is when it scrolls.
    return QSize(0, minimumHeight());
}

void PlanPhraseTable::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    fitBody();
}

} // namespace quorvel
