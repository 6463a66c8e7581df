#pragma once
// The one keyword table the keyword views share: a header with the pick-all box and the
// keyword and market headers, a divider, then one 42 px line per row or group. The
// scrolling body holds lines for the visible range only and rebinds them as it scrolls.
// Narrower than the columns need, the table keeps its least width in a sideways scroll.
#include "app/ui/keywords/column_scroll_area.h"
#include "app/ui/keywords/keyword_table_line.h"

#include <QAbstractScrollArea>
#include <QWidget>

class QLabel;
class QScrollArea;

namespace quorvel {

class KeywordTableHost;

// The lines of the scrolling layout: as many as fit plus one, rebound on scrolling.
class KeywordTableBody : public QAbstractScrollArea
{
    Q_OBJECT
public:
    KeywordTableBody(const KeywordLineContext &context, const KeywordTableEntries *entries, QWidget *parent = nullptr);

    QList<KeywordTableLine *> lines() const { return m_lines; }
    // The line showing the entry, or null when it is not in view.
    KeywordTableLine *lineOf(int entryIndex) const;
    void refreshLines();
    void rebuild();
    // The entries were built again: every line lets go of its old entry and binds anew,
    // a row line keeping its cells for the row it shows next.
    void rebindAll();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void placeLines();
    // Grouped, a line may show groups only until a sort brings rows: each line is given a
    // row's cells ahead, one line per turn of the event loop once the lines are made.
    void makeRowCellsAhead();

    KeywordLineContext m_context;
    const KeywordTableEntries *m_entries;
    QList<KeywordTableLine *> m_lines;
    std::vector<int> m_bound; // entry index per line, -1 for none
};

class KeywordTableView : public QWidget
{
    Q_OBJECT
public:
    static constexpr int phraseLeastWidth = 210;

    // With groups in the options the lines show the groups' rows: `rows` may then be empty.
    KeywordTableView(KeywordTableHost *host, std::vector<KeywordRow> rows, KeywordTableOptions options,
                     QWidget *parent = nullptr);

    // Shows other rows and groups in the same header and lines, the scroll place kept as far
    // as the new rows reach. False, changing nothing, where they need another build: no rows
    // (the empty text), grouping on or off, another market column or kind of app, or the
    // fixed layout; the caller then builds a new table.
    bool showRows(std::vector<KeywordRow> rows, std::optional<std::vector<KeywordTableGroup>> groups);

    // W: the least width the columns need.
    int leastWidth() const;
    bool showsMarketColumn() const { return m_context.marketColumn; }
    const KeywordTableEntries &entries() const { return m_entries; }
    PickBox *pickAllBox() const { return m_pickAll; }
    ColumnScrollArea *sidewaysArea() const { return m_sideways; }
    KeywordTableBody *body() const { return m_body; }
    // Every line widget of the table (the body's, or all of them in the fixed layout).
    QList<KeywordTableLine *> lines() const;
    QString emptyText() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void refresh();
    std::optional<bool> pickAllState() const;

    KeywordTableHost *m_host;
    std::vector<KeywordRow> m_rows;
    KeywordTableOptions m_options;
    KeywordTableEntries m_entries;
    KeywordLineContext m_context;
    ColumnScrollArea *m_sideways = nullptr;
    PickBox *m_pickAll = nullptr;
    KeywordTableBody *m_body = nullptr;
    QList<KeywordTableLine *> m_fixedLines;
    QLabel *m_empty = nullptr;
    // At the header's end, as wide as the body's scroll bar, so the headers stay over their cells.
    QWidget *m_headerGutter = nullptr;
};

} // namespace quorvel
