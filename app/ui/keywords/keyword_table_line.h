#pragma once
// One 42 px line of the keyword table: a keyword row or a group of one phrase's rows. The
// scrolling body keeps a few of these and binds each to the entry it shows now.
#include "app/ui/keywords/keyword_table_entries.h"

#include <QWidget>

#include <functional>

namespace quorvel {

class FavoriteStar;
class HoverHint;
class KeywordTableHost;
class MarketLabel;
class PhraseCopyButton;
class PickBox;

struct KeywordTableOptions
{
    using CellsBuilder = std::function<QList<QWidget *>(const KeywordRow &row)>;
    using GroupCellsBuilder = std::function<QList<QWidget *>(const KeywordTableGroup &group)>;

    std::function<QList<QWidget *>()> extraHeaders;
    CellsBuilder cells;
    // Shows another row in a line's cells made by `cells`; false when they cannot show it.
    std::function<bool(const QList<QWidget *> &cells, const KeywordRow &row)> refillCells;
    int extraWidth = 0;
    std::optional<std::vector<KeywordTableGroup>> groups;
    QSet<QString> openGroups;
    GroupCellsBuilder groupCells;
    std::function<void(const KeywordTableGroup &group)> groupToggle;
    // None: shown exactly in the all-markets view.
    std::optional<bool> marketColumn;
    bool pickingColumn = true;
    std::function<void(const KeywordRow &row)> rowOpenAction;
    // Every line at once, the table only as high as they are; else a scrolling list.
    bool fixedHeight = false;
};

// What a line needs beside its entry, shared by every line of one build.
struct KeywordLineContext
{
    KeywordTableHost *host = nullptr;
    const KeywordTableOptions *options = nullptr;
    const QStringList *shownKeyOrder = nullptr;
    bool marketColumn = false;
    bool idea = false;
};

class KeywordTableLine : public QWidget
{
    Q_OBJECT
public:
    static constexpr int lineHeight = 42;
    static constexpr int marketWidth = 74;
    static constexpr int arrowWidth = 18;
    static constexpr int memberIndent = 12;

    explicit KeywordTableLine(const KeywordLineContext &context, QWidget *parent = nullptr);
    ~KeywordTableLine() override;

    // Shows the entry; the widgets of the previous one are reused or let go.
    void bind(const KeywordTableEntry &entry);
    // Lets go of the entry, as the rows it pointed into are about to go: a new row at the
    // old one's address must not pass for the same row. A row's cells stay, to show the
    // row the line binds next.
    void forget();
    // Makes a row's cells ahead and keeps them aside, for a line that has none: the first
    // row it shows after groups then only refills them. False when there was nothing to make.
    bool makeRowCellsAhead(const KeywordRow &row);
    const KeywordTableEntry &entry() const { return m_entry; }
    // The rows the line stands for: its row, or all its group's rows.
    std::vector<KeywordRow> rows() const;
    QStringList rowKeys() const;
    bool isFilled() const;
    bool isHovered() const { return m_hovered; }
    // Rereads the selection and the picks.
    void refresh();

    // The cells after the phrase; showsRowCells: made for a row, not a group.
    const QList<QWidget *> &cells() const { return m_cells; }
    bool showsRowCells() const { return m_rowCells; }
    PickBox *pickBox() const { return m_pick; }
    FavoriteStar *star() const { return m_star; }
    PhraseCopyButton *copyButton() const { return m_copy; }
    QRectF dotRect() const;
    QString phrase() const;
    QString marketsText() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void layOut();
    void click(Qt::KeyboardModifiers modifiers);
    void pickBoxTapped();
    void setHovered(bool hovered);
    std::optional<bool> pickState() const;
    std::optional<bool> starState() const;
    EListingSpot spot() const;
    int phraseLeft() const;
    int phraseRight() const;

    KeywordLineContext m_context;
    KeywordTableEntry m_entry;
    PickBox *m_pick = nullptr;
    FavoriteStar *m_star = nullptr;
    PhraseCopyButton *m_copy = nullptr;
    MarketLabel *m_market = nullptr;
    QWidget *m_markets = nullptr; // hint holder over a group's flags
    QWidget *m_dot = nullptr;
    HoverHint *m_dotHint = nullptr;
    QList<QWidget *> m_cells;
    bool m_rowCells = false; // m_cells were made for a row, not a group
    // A row's cells, kept without a parent while the line shows a group.
    QList<QWidget *> m_keptRowCells;
    MarketLabel *m_keptMarket = nullptr;
    std::optional<QString> m_meaning;
    bool m_hovered = false;
};

// The hint of a coverage dot, worded for the store of the market.
QString listingSpotHint(EListingSpot spot, const QString &marketCode);
// Over a group's markets: the flags of the first two, then " +" and the count of the rest.
QString groupMarketsText(const std::vector<KeywordRow> &rows);
QString groupMarketsText(const KeywordRowRefs &rows);

} // namespace quorvel
