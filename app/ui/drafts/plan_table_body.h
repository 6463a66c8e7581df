#pragma once
// The phrase plan table drawn by one widget, however many phrases it shows: the header
// row (its sortable headers are the only child widgets besides the hidden stamps that
// draw the gauges and rank badges), the phrase rows every 42 px with the hover fill under
// the pointer, the dividers and the legend. Each piece has its tooltip where it stands;
// the rows are read by a screen reader as the accessible description, one line a row.
#include "app/ui/drafts/plan_rows.h"

#include <QAccessible>
#include <QWidget>

#include <array>
#include <functional>
#include <optional>

namespace quorvel {

class RankBadge;
class ScoreGauge;
class SortableHeader;

// A tooltip and the area it belongs to.
struct PlanTip
{
    QString text;
    QRect area;
    bool operator==(const PlanTip &) const = default;
};

class PlanTableBody : public QWidget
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
    static constexpr int nowWidth = planNowWidth;
    static constexpr int variantWidth = planVariantWidth;

    PlanTableBody(std::function<void(PlanSortColumn)> headerTapped, QWidget *parent = nullptr);
    ~PlanTableBody() override;

    // What to show: the rows in order, the variant columns, whether the now column is left
    // out, and the sort the headers show.
    void setContent(std::vector<PlanRowLook> rows, std::vector<VariantColumn> columns, bool isIdea, PlanSort sort);

    const std::vector<PlanRowLook> &rows() const { return m_rows; }
    int rowCount() const { return int(m_rows.size()); }
    QRect rowRect(int row) const;
    std::optional<int> rowAt(QPoint point) const;
    std::optional<int> hoveredRow() const { return m_hovered; }

    // The pieces of a row where they are drawn.
    QRect starRect(int row) const;
    QRect phraseRect(int row) const;
    QRect chanceRect(int row) const;
    QRect volumeRect(int row) const;
    QRect difficultyRect(int row) const;
    QRect rankRect(int row) const;
    // Mark index of a row, the listing now's first.
    QRect markRect(int row, int index) const;
    std::vector<PlanMark> shownMarks(int row) const;
    QColor colourOf(const PlanMark &mark) const;
    QString chanceText(int row) const;
    QColor chanceColour(int row) const;
    QColor starColour() const;
    // The plain headers over the mark columns, the listing now's first, and where they stand.
    QStringList markHeaders() const;
    QRect markHeaderRect(int index) const;
    SortableHeader *header(PlanSortColumn column) const { return m_headers[size_t(column)]; }
    QString legendText() const;
    QRect legendRect() const;
    // What a screen reader says for the row, and the row as it reads it (made when first
    // asked for, kept while the row is shown).
    QString rowDescription(int row) const;
    QAccessibleInterface *rowReader(int row);

    // The tooltip of the piece under the point, none where there is none.
    std::optional<PlanTip> tipAt(QPoint point) const;

    int contentHeight() const;
    int neededWidth() const { return planTableWidth(m_isIdea, int(m_columns.size())); }
    QSize sizeHint() const override;

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    // Left edges of the columns at the present width.
    struct Edges
    {
        int phrase = 0;
        int volume = 0;
        int difficulty = 0;
        int chance = 0;
        int rank = 0;
        int strip = 0;
    };
    Edges edges() const;
    int marksWidth() const;
    void placeHeaders();
    void setHovered(std::optional<int> row);
    void paintRow(QPainter &painter, int row);
    // Where a stamp of that size hint stands: at the end of its cell, centred down the row.
    QRect stampRect(QSize hint, int row, int cellLeft, int cellWidth) const;
    // The stamps are drawing tools, not what the table shows: setting one changes nothing.
    void setVolumeStamp(int row) const;
    void setDifficultyStamp(int row) const;
    void setRankStamp(int row) const;
    QFont fontOf(int pixels, int weight) const;

    std::vector<PlanRowLook> m_rows;
    std::vector<VariantColumn> m_columns;
    bool m_isIdea = false;
    std::optional<int> m_hovered;
    std::vector<QAccessible::Id> m_rowReaders;
    std::array<SortableHeader *, 5> m_headers{};
    // Hidden: they draw every row's gauges and rank badge, in this widget's theme.
    ScoreGauge *m_volumeStamp;
    ScoreGauge *m_difficultyStamp;
    RankBadge *m_rankStamp;
};

} // namespace quorvel
