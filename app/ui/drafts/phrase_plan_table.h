#pragma once
// The draft's measured phrases as one table: volume, difficulty, chance and the app's
// place, then a mark per listing (the listing now, each variant shown) of where it holds
// the phrase; a star on the strongest phrases no variant holds. A header click sorts.
// Below its width W the table is laid out W wide and scrolls sideways.
#include "app/keywords/drafts/draft_evaluation.h"
#include "app/keywords/drafts/draft_records.h"
#include "app/ui/core/palette.h"

#include <QPointer>
#include <QWidget>

#include <optional>
#include <vector>

class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace quorvel {

class SortableHeader;

// A variant that gets a mark column; ordinal counts from 1 in the draft's variant list.
struct VariantColumn
{
    EDraftGoal goal = EDraftGoal::reach;
    QString id;
    int ordinal = 1;
    bool operator==(const VariantColumn &) const = default;
};

enum class PlanSortColumn { phrase, volume, difficulty, chance, rank };

struct PlanSort
{
    PlanSortColumn column = PlanSortColumn::volume;
    bool ascending = false;
    bool operator==(const PlanSort &) const = default;
};

// The rows in the sort's order: a phrase without a value for the column comes last in
// either direction; ties go to the larger volume.
std::vector<PhrasePlanRow> sortedPlanRows(const std::vector<PhrasePlanRow> &rows,
                                          const std::optional<DraftEvaluation> &evaluation, PlanSort sort);
// The sort after a tap on a column's header: the same column flips; another starts
// ascending for phrase and rank, descending for the numbers.
PlanSort sortAfterTap(PlanSort sort, PlanSortColumn tapped);
// The width the table needs: 538, 60 for the listing now, 36 per variant, 18.
int planTableWidth(bool isIdea, int variantColumns);
// The chance as a whole percentage, rounded half away from zero.
int chancePercent(double chance);

// How a place shows in a mark column.
struct PlanMark
{
    QString glyph;
    PaletteRole colour = PaletteRole::muted;
    QString tooltip;
    bool operator==(const PlanMark &) const = default;
};
PlanMark planMarkOf(std::optional<PhrasePlace> place);

// What one phrase row shows; a row is made anew only when this changes.
struct PlanRowLook
{
    PhrasePlanRow phrase;
    bool starred = false;
    std::optional<int> chance; // whole percent
    std::optional<PlanMark> now; // none for an idea
    std::vector<PlanMark> marks; // one per variant column
    bool operator==(const PlanRowLook &) const = default;
};

// The marks of one phrase row painted side by side, one widget for the row: the listing
// now's first (nowWidth wide) when there is one, then one per variant column
// (variantWidth each); each mark's tooltip where it stands.
class PlanMarkStrip : public QWidget
{
    Q_OBJECT
public:
    PlanMarkStrip(std::optional<PlanMark> now, std::vector<PlanMark> marks, QWidget *parent = nullptr);
    void setMarks(std::optional<PlanMark> now, std::vector<PlanMark> marks);
    // The marks left to right, the listing now's first.
    std::vector<PlanMark> shownMarks() const;
    // The colour a mark is painted in.
    QColor colourOf(const PlanMark &mark) const;
    // The mark under the point, or -1.
    int markAt(QPoint point) const;
    QRect markRect(int index) const;

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    std::optional<PlanMark> m_now;
    std::vector<PlanMark> m_marks;
};

// A row that fills the hover colour behind its child while the pointer is over it.
class HoverRow : public QWidget
{
    Q_OBJECT
public:
    HoverRow(QWidget *child, int height, QWidget *parent = nullptr);
    bool isHovered() const { return m_hovered; }
    QWidget *child() const { return m_child; }
    // Puts the child in place of the one before, which is deleted.
    void setChild(QWidget *child);

protected:
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QWidget *m_child;
    bool m_hovered = false;
};

class PlanPhraseTable : public QWidget
{
    Q_OBJECT
public:
    static constexpr int rowHeight = 42;
    static constexpr int headerHeight = 32;
    static constexpr int sideInset = 9;
    static constexpr int starWidth = 22;
    static constexpr int volumeWidth = 86;
    static constexpr int difficultyWidth = 86;
    static constexpr int chanceWidth = 70;
    static constexpr int rankWidth = 64;
    static constexpr int gapWidth = 12;
    static constexpr int nowWidth = 60;
    static constexpr int variantWidth = 36;

    PlanPhraseTable(const ListingDraft &draft, const std::optional<DraftEvaluation> &evaluation,
                    const std::vector<VariantColumn> &columns, bool isIdea, QWidget *parent = nullptr);

    // New values from the page; the sort stays.
    void setValues(const ListingDraft &draft, const std::optional<DraftEvaluation> &evaluation,
                   const std::vector<VariantColumn> &columns, bool isIdea);

    PlanSort sort() const { return m_sort; }
    // What a header tap does.
    void tapHeader(PlanSortColumn column);
    int neededWidth() const { return planTableWidth(m_isIdea, int(m_columns.size())); }
    // Whether the table is laid out wider than it is shown, and scrolls.
    bool scrollsSideways() const;

    // The phrases in the order shown.
    QStringList shownPhrases() const;
    QList<HoverRow *> rows() const { return m_rows; }
    SortableHeader *header(PlanSortColumn column) const;
    QScrollArea *scrollArea() const { return m_scroll; }
    QWidget *body() const { return m_body; }
    QLabel *legend() const { return m_legend; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void rebuild();
    // Brings the rows shown up to date in place; false when other phrases or another
    // order are to show.
    bool updateRows();
    std::vector<PlanRowLook> rowLooks() const;
    // Shows a row's new marks and chance in its pieces; false when it is to be made anew.
    bool updatePieces(QWidget *row, const PlanRowLook &before, const PlanRowLook &after);
    QWidget *headerRow();
    QWidget *phraseRow(const PlanRowLook &look);
    void fitBody();
    int bodyHeight() const;

    ListingDraft m_draft;
    std::optional<DraftEvaluation> m_evaluation;
    std::vector<VariantColumn> m_columns;
    bool m_isIdea = false;
    PlanSort m_sort;

    QScrollArea *m_scroll;
    QWidget *m_body;
    QVBoxLayout *m_bodyLayout;
    QWidget *m_headerRow = nullptr;
    QList<HoverRow *> m_rows;
    std::vector<PlanRowLook> m_rowLooks;
    // The header and columns the rows were made for.
    std::vector<VariantColumn> m_builtColumns;
    bool m_builtIsIdea = false;
    QList<QPointer<SortableHeader>> m_headers;
    QLabel *m_legend = nullptr;
};

} // namespace quorvel
