/*
 * Lays out the keyword table and shows a long one through a small pool of line widgets. The view
 * turns its rows and groups into entries that point into its own vectors, and the body reads that
 * list through a pointer. From the scroll value the body works out which entries are in view and
 * binds free lines to them. The host's change signal makes lines reread their picks, while new
 * data comes in through showRows, which swaps it and has the lines bound afresh.
 */
#include "app/ui/keywords/keyword_table_view.h"

#include "app/texts/translation_settings.h"
#include "app/texts/translations.h"
#include "app/ui/core/text_colour.h"
#include "app/ui/core/theme_scope.h"
#include "app/ui/glass/surface_panel.h"
#include "app/ui/keywords/keyword_table_host.h"
#include "app/ui/keywords/keyword_view_helpers.h"
#include "app/ui/keywords/pick_box.h"
#include "app/ui/marks/hover_hint.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace quorvel {

namespace {
constexpr int headerHeight = 36;

// The one-pixel line in the border colour between the header and the lines.
class HeaderRule : public QWidget
{
public:
    explicit HeaderRule(QWidget *parent) : QWidget(parent) { setFixedHeight(1); }

protected:
    void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(rect(), paletteBorder(this)); }
};
} // namespace

KeywordTableBody::KeywordTableBody(const KeywordLineContext &context, const KeywordTableEntries *entries,
                                   QWidget *parent)
    : QAbstractScrollArea(parent)
    , m_context(context)
    , m_entries(entries)
{
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    verticalScrollBar()->setSingleStep(KeywordTableLine::lineHeight);
}

// Frees every line, fits the scroll range and places the lines again. With 20 entries, no footer
// inset and a viewport 400 px high, the content is 840 px and the scroll value runs from 0 to 440.
void KeywordTableBody::rebuild()
{
    // Comes before setRange: a shorter range can clamp the scroll value, which enters placeLines
    // at once, and an old index would leave a line on its old entry.
    m_bound.assign(m_lines.size(), -1);
    const int content = int(m_entries->entries.size()) * KeywordTableLine::lineHeight + int(footerBarInset(this));
    verticalScrollBar()->setRange(0, std::max(0, content - viewport()->height()));
    verticalScrollBar()->setPageStep(viewport()->height());
    placeLines();
}

void KeywordTableBody::rebindAll()
{
    for (KeywordTableLine *line : std::as_const(m_lines))
        line->forget();
    rebuild();
}

KeywordTableLine *KeywordTableBody::lineOf(int entryIndex) const
{
    // Indexes start at 0, as -1 marks a line without an entry.
    for (int i = 0; i < m_lines.size(); ++i)
        if (m_bound[i] == entryIndex)
            return m_lines[i];
    return nullptr;
}

void KeywordTableBody::refreshLines()
{
    // Hidden lines can wait: placeLines refreshes a line when it shows it.
    for (KeywordTableLine *line : std::as_const(m_lines))
        if (line->isVisible())
            line->refresh();
}

// Qt calls this for the viewport's size, so also when the scroll bar appears and narrows it. The
// pool grows with the height and never shrinks. A height of 400 needs 400 / 42 + 2 = 11 lines:
// scrolled by 41 px, entries 0 to 10 all show a part.
void KeywordTableBody::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    // The pool: as many lines as can show at once, one more for a line cut at each end.
    const int needed = viewport()->height() / KeywordTableLine::lineHeight + 2;
    while (m_lines.size() < needed) {
        auto *line = new KeywordTableLine(m_context, viewport());
        line->hide();
        m_lines.append(line);
        m_bound.push_back(-1);
    }
    rebuild();
    // Cells made ahead are of use only if refillCells can turn them to another row. The zero timer
    // lets the resize finish first.
    if (m_context.options->groups && m_context.options->cells && m_context.options->refillCells)
        QTimer::singleShot(0, this, &KeywordTableBody::makeRowCellsAhead);
}

void KeywordTableBody::makeRowCellsAhead()
{
    // A table let go of stands hidden until it is deleted, its rows perhaps gone already.
    if (!isVisible())
        return;
    // The cells are refilled later, so the first row found will do; a group without rows is passed
    // over.
    const KeywordRow *row = nullptr;
    for (const KeywordTableEntry &entry : m_entries->entries) {
        row =
            entry.row ? entry.row : (entry.group && !entry.group->rows.empty() ? &entry.group->rows.front() : nullptr);
        if (row)
            break;
    }
    if (!row)
        return;
    // A line with nothing to make returns false and is passed over, so the chain of timers ends
    // once no line needs cells.
    for (KeywordTableLine *line : std::as_const(m_lines))
        if (line->makeRowCellsAhead(*row)) {
            QTimer::singleShot(0, this, &KeywordTableBody::makeRowCellsAhead);
            return;
        }
}

void KeywordTableBody::scrollContentsBy(int, int)
{
    placeLines();
}

// Shows the entries that cross the viewport. With top 100 and a height of 84, first is 2 and
// entries 2, 3 and 4 are wanted, entry 2 standing at y = 84 - 100 = -16.
void KeywordTableBody::placeLines()
{
    const int top = verticalScrollBar()->value();
    const int first = top / KeywordTableLine::lineHeight;
    const int count = int(m_entries->entries.size());
    const int width = viewport()->width();
    // Lines keep their entry while it stays in view, so a hovered line keeps its state.
    std::vector<bool> taken(m_lines.size(), false);
    std::vector<int> wanted;
    // The pool size bounds the range too, so each wanted entry finds a line and lineFor keeps no
    // -1.
    for (int index = first; index < count && (index - first) < m_lines.size() &&
         index * KeywordTableLine::lineHeight < top + viewport()->height();
         ++index)
        wanted.push_back(index);
    std::vector<int> lineFor(wanted.size(), -1);
    // Lines to keep are claimed before free ones are handed out; in a single pass a new entry
    // could take the line a later entry still shows. With lines bound to 2, 3, 4 and none, wanting
    // 3, 4 and 5 keeps the middle two and gives 5 the line that showed 2.
    for (size_t w = 0; w < wanted.size(); ++w)
        for (int i = 0; i < m_lines.size(); ++i)
            if (!taken[i] && m_bound[i] == wanted[w]) {
                taken[i] = true;
                lineFor[w] = i;
                break;
            }
    for (size_t w = 0; w < wanted.size(); ++w) {
        if (lineFor[w] >= 0)
            continue;
        for (int i = 0; i < m_lines.size(); ++i)
            if (!taken[i]) {
                taken[i] = true;
                lineFor[w] = i;
                m_bound[i] = wanted[w];
                m_lines[i]->bind(m_entries->entries[wanted[w]]);
                break;
            }
    }
    for (int i = 0; i < m_lines.size(); ++i)
        if (!taken[i]) {
            m_bound[i] = -1;
            m_lines[i]->hide();
        }
    for (size_t w = 0; w < wanted.size(); ++w) {
        KeywordTableLine *line = m_lines[lineFor[w]];
        line->setGeometry(0, wanted[w] * KeywordTableLine::lineHeight - top, width, KeywordTableLine::lineHeight);
        line->show();
        line->refresh();
    }
}

KeywordTableView::KeywordTableView(KeywordTableHost *host, std::vector<KeywordRow> rows, KeywordTableOptions options,
                                   QWidget *parent)
    : QWidget(parent)
    , m_host(host)
    , m_rows(std::move(rows))
    , m_options(std::move(options))
{
    // The entries point into m_rows and m_options.groups, so they are built from the members after
    // the moves, not from the arguments.
    m_entries = buildKeywordTableEntries(m_rows, m_options.groups ? &*m_options.groups : nullptr, m_options.openGroups);
    m_context.host = m_host;
    // The lines read the options and the key order through these addresses, so new data has to be
    // assigned to the same members, as showRows does.
    m_context.options = &m_options;
    m_context.shownKeyOrder = &m_entries.shownKeyOrder;
    m_context.marketColumn = m_options.marketColumn.value_or(m_host->isAllMarketsView());
    m_context.idea = m_host->isIdeaOpen();
    const auto &texts = texts::currentTranslations();

    auto *table = new QWidget;
    // This minimum makes a narrow table scroll sideways instead of squeezing its columns.
    // leastWidth reads the market column from m_context, which must be filled by now.
    table->setMinimumWidth(leastWidth());
    auto *column = new QVBoxLayout(table);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *header = new QWidget(table);
    header->setFixedHeight(headerHeight);
    auto *headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(0, 0, 0, 0);
    headerRow->setSpacing(0);
    if (m_options.pickingColumn) {
        m_pickAll = new PickBox(
            pickAllState(), [this] { m_host->togglePickAll(); }, header);
        m_pickAll->setHintText(texts.keywords().pickAll());
        headerRow->addWidget(m_pickAll);
    }
    headerRow->addSpacing(26);
    headerRow->addSpacing(m_options.groups ? 40 : 22);
    QWidget *keywordHeader = m_host->headerCell(KeywordHeaderColumn::keyword, texts.keywords().columns().keyword());
    headerRow->addWidget(keywordHeader, 1);
    QList<QPointer<QWidget>> columnHeaders; // each column after the keyword block
    if (m_context.marketColumn) {
        QWidget *marketHeader = m_host->headerCell(KeywordHeaderColumn::market, texts.keywords().columns().country());
        marketHeader->setFixedWidth(KeywordTableLine::marketWidth);
        headerRow->addWidget(marketHeader);
        columnHeaders << marketHeader;
    }
    if (m_options.extraHeaders)
        for (QWidget *cell : m_options.extraHeaders()) {
            headerRow->addWidget(cell);
            columnHeaders << cell;
        }
    m_headerGutter = new QWidget(header);
    m_headerGutter->setFixedWidth(0);
    headerRow->addWidget(m_headerGutter);
    column->addWidget(header);
    column->addWidget(new HeaderRule(table));

    // One of three layouts is built. m_body stays null for the empty text and the fixed layout,
    // and the other methods test for that.
    if (m_entries.entries.empty()) {
        m_empty = new QLabel(texts.keywords().tableEmpty(), table);
        m_empty->setAlignment(Qt::AlignCenter);
        followTextColour(m_empty, paletteTextSecondary);
        column->addWidget(m_empty, 1);
    } else if (m_options.fixedHeight) {
        for (const KeywordTableEntry &entry : m_entries.entries) {
            auto *line = new KeywordTableLine(m_context, table);
            line->bind(entry);
            column->addWidget(line);
            m_fixedLines.append(line);
        }
    } else {
        m_body = new KeywordTableBody(m_context, &m_entries, table);
        column->addWidget(m_body, 1);
        // The lines are as wide as the viewport: the scroll bar takes the rest.
        m_body->viewport()->installEventFilter(this);
    }

    m_sideways = new ColumnScrollArea(this);
    m_sideways->setFrameShape(QFrame::NoFrame);
    m_sideways->setWidgetResizable(true);
    m_sideways->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_sideways->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_sideways->viewport()->setAutoFillBackground(false);
    m_sideways->setWidget(table);
    table->setAutoFillBackground(false);
    // The headers stand over their cells: their starts are the columns'.
    m_sideways->setColumnEdges([columnHeaders] {
        QList<int> edges;
        for (const QPointer<QWidget> &header : columnHeaders)
            if (header)
                edges << header->x();
        return edges;
    });

    SurfacePanel::Options panel;
    panel.padding = QMargins(0, 0, 0, 0);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(new SurfacePanel(m_sideways, panel));
    if (m_options.fixedHeight)
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);

    connect(m_host, &KeywordTableHost::changed, this, &KeywordTableView::refresh);
}

bool KeywordTableView::showRows(std::vector<KeywordRow> rows, std::optional<std::vector<KeywordTableGroup>> groups)
{
    if (!m_body || groups.has_value() != m_options.groups.has_value() ||
        m_options.marketColumn.value_or(m_host->isAllMarketsView()) != m_context.marketColumn ||
        m_host->isIdeaOpen() != m_context.idea)
        return false;
    // Built in a local first, so a refusal below leaves the table as it was. The open groups stay
    // those given at construction.
    KeywordTableEntries entries = buildKeywordTableEntries(rows, groups ? &*groups : nullptr, m_options.openGroups);
    if (entries.entries.empty())
        return false;
    // A vector's move keeps its elements where they are, so the entries still point at them.
    m_rows = std::move(rows);
    m_options.groups = std::move(groups);
    m_entries = std::move(entries);
    // Until this call the lines still hold pointers into the old rows, so nothing that reads a
    // line's entry may come before it. A scroll value beyond the new range is clamped.
    m_body->rebindAll();
    if (m_pickAll)
        m_pickAll->setValue(pickAllState());
    return true;
}

// Watches the viewport, not the body, as the scroll bar can come or go without the body's own size
// changing. A body 600 px wide with a viewport of 586 gives a gutter of 14.
bool KeywordTableView::eventFilter(QObject *watched, QEvent *event)
{
    if (m_body && watched == m_body->viewport() && event->type() == QEvent::Resize)
        m_headerGutter->setFixedWidth(std::max(0, m_body->width() - m_body->viewport()->width()));
    return QWidget::eventFilter(watched, event);
}

// With the picking and market columns and no extra width this is 54 + 18 + 210 + 74 + 18 = 374;
// with neither, 26 + 18 + 210 + 18 = 272.
int KeywordTableView::leastWidth() const
{
    return (m_options.pickingColumn ? 54 : 26) + 18 + phraseLeastWidth + (m_context.marketColumn ? 74 : 0) + 18 +
        m_options.extraWidth;
}

QList<KeywordTableLine *> KeywordTableView::lines() const
{
    return m_body ? m_body->lines() : m_fixedLines;
}

QString KeywordTableView::emptyText() const
{
    return m_empty ? m_empty->text() : QString();
}

// No value stands for a mix, such as 1 key picked of 3. Zero is tested first, so a table without
// keys counts as not picked rather than fully picked.
std::optional<bool> KeywordTableView::pickAllState() const
{
    // Every row the table stands for, in its groups too.
    int picked = 0;
    for (const QString &key : m_entries.shownKeyOrder)
        picked += m_host->isPicked(key);
    if (picked == 0)
        return false;
    if (picked == int(m_entries.shownKeyOrder.size()))
        return true;
    return std::nullopt;
}

void KeywordTableView::refresh()
{
    if (m_pickAll)
        m_pickAll->setValue(pickAllState());
    if (m_body)
        m_body->refreshLines();
    for (KeywordTableLine *line : std::as_const(m_fixedLines))
        line->refresh();
}

} // namespace quorvel
