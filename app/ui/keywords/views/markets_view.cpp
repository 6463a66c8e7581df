/*
 * Draws tracked phrases as a grid with a line per phrase and a column per market, or a short note
 * when there are no phrases. refresh() derives the phrases, lines, columns and shown keys from the
 * workspace, then rebuildGrid() gives the grid callbacks that build header and body widgets by
 * index. Lines point at phrases by position, and a negative position marks a section heading, so
 * these members have to be replaced together. Clicks go to the table host, which is also asked for
 * the selection and the picks. Adding a phrase to a market runs as a coroutine that reports
 * through notices.
 */
#include "app/ui/keywords/views/markets_view.h"

#include "app/core/settings/notice_service.h"
#include "app/keywords/meanings/phrase_languages.h"
#include "app/keywords/numbers/verdict_look.h"
#include "app/keywords/table/keyword_row_order.h"
#include "app/keywords/table/keyword_workspace.h"
#include "app/keywords/views/markets_layout.h"
#include "app/keywords/views/market_source_lines.h"
#include "app/sources/markets/market_names.h"
#include "app/texts/translation_settings.h"
#include "app/texts/translations.h"
#include "app/ui/controls/grid_table.h"
#include "app/ui/controls/sortable_header.h"
#include "app/ui/controls/square_icon_button.h"
#include "app/ui/core/app_fonts.h"
#include "app/ui/core/theme_scope.h"
#include "app/ui/keywords/favorite_star.h"
#include "app/ui/keywords/history_sparkline.h"
#include "app/ui/keywords/keyword_cell_texts.h"
#include "app/ui/keywords/keyword_marks.h"
#include "app/ui/keywords/keyword_row_cells.h"
#include "app/ui/keywords/keyword_table_host.h"
#include "app/ui/keywords/keyword_view_helpers.h"
#include "app/ui/keywords/line_label.h"
#include "app/ui/keywords/market_label.h"
#include "app/ui/keywords/phrase_copy_button.h"
#include "app/ui/keywords/pick_box.h"
#include "app/ui/marks/hover_hint.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QVBoxLayout>

namespace quorvel {

namespace {

// Shared by the painted cells and by the layout of the empty ones, so that both keep the same
// distance from the cell's edge.
constexpr int cellMargin = 4;
constexpr double cellRadius = 6;

// Zero is a real figure and prints as "0"; the dash stands for a missing value alone.
QString figureOrDash(std::optional<int> value)
{
    return value ? QString::number(*value) : QStringLiteral("–");
}

// Keeps two kinds of missing rank apart: a row with no day yet gives "···", while a row that has a
// day but no rank gives "–". A rank of 8 gives "#8". Ideas take their own text before either
// check.
QString rankPart(const KeywordRow &row, bool idea)
{
    if (idea)
        return rankOfTotalText(row);
    if (!row.day())
        return QStringLiteral("···");
    return row.rank() ? QStringLiteral("#%1").arg(*row.rank()) : QStringLiteral("–");
}

// The phrase's cell: clicks select (or clear) the phrase's row, pick with Shift or Control,
// and open the row menu with the secondary button.
class PhraseCell : public QWidget
{
public:
    // Both callbacks may stay empty, in which case the release does nothing. They are set after
    // construction, once the rows they act on are known.
    std::function<void(Qt::KeyboardModifiers)> onClick;
    std::function<void(QPoint)> onMenu;
    // Null until phraseCell() sets it, hence the checks on entering and leaving. The button is a
    // child of this cell, so Qt deletes it together with the cell.
    PhraseCopyButton *copy = nullptr;

protected:
    // Acts on release, so a press can still be called off by dragging out of the cell before
    // letting go.
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (!rect().contains(event->position().toPoint()))
            return;
        if (event->button() == Qt::LeftButton && onClick)
            onClick(event->modifiers());
        else if (event->button() == Qt::RightButton && onMenu)
            onMenu(event->globalPosition().toPoint());
    }
    // QWidget ignores presses by default, which would pass the press, and with it the matching
    // release, on to the parent. Accepting it here is what makes mouseReleaseEvent() arrive.
    void mousePressEvent(QMouseEvent *event) override { event->accept(); }
    // The copy button keeps its place in the line and shows, taking presses, under the pointer.
    void enterEvent(QEnterEvent *) override
    {
        if (copy)
            copy->setShown(true);
    }
    void leaveEvent(QEvent *) override
    {
        if (copy)
            copy->setShown(false);
    }
};

} // namespace

// One market's cell of a phrase the market tracks: rank and move over volume and
// difficulty in the verdict's tint, or one muted line where the filters leave the row out.
class KeywordMarketCell : public QWidget
{
public:
    KeywordMarketCell(const KeywordRow &row, bool dimmed, bool selected, bool idea, const QString &hint,
                      std::function<void()> click)
        : m_row(row)
        , m_dimmed(dimmed)
        , m_selected(selected)
        , m_idea(idea)
        , m_click(std::move(click))
    {
        // The object name tells the two looks apart from outside, for instance to a findChild()
        // search.
        setObjectName(dimmed ? QStringLiteral("dimmedMarketCell") : QStringLiteral("marketCell"));
        setCursor(Qt::PointingHandCursor);
        setProperty("hintText", hint);
        new HoverHint(this, hint);
    }
    bool isDimmed() const { return m_dimmed; }
    bool isSelected() const { return m_selected; }
    // The dimmed look paints this as its one line: rank 8, volume 45 and no difficulty read "#8 ·
    // 45 · –".
    QString lineText() const
    {
        return rankPart(m_row, m_idea) + QStringLiteral(" · ") + figureOrDash(shownVolume(m_row)) +
            QStringLiteral(" · ") + figureOrDash(shownDifficulty(m_row));
    }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_click)
            m_click();
    }
    // Accepted for the same reason as in PhraseCell: an ignored press would send the release to
    // the parent, and the click would be lost.
    void mousePressEvent(QMouseEvent *event) override { event->accept(); }
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The extra half pixel puts the one-pixel outline on pixel centres, so antialiasing does
        // not smear it over two. A cell 100 wide gets a box from 4.5 to 95.5.
        const QRectF box =
            QRectF(rect()).adjusted(cellMargin + 0.5, cellMargin + 0.5, -cellMargin - 0.5, -cellMargin - 0.5);
        const QColor verdict = verdictColour(this, m_row.verdict);
        QFont font = this->font();
        font.setFamily(tabularFontFamily);
        // The muted look is complete in itself and returns early. Selection still shows in it
        // through the border, because a row that the filters leave out can be the selected one.
        if (m_dimmed) {
            painter.setPen(QPen(m_selected ? paletteText(this) : paletteBorder(this), 1));
            painter.setBrush(Qt::NoBrush);
            painter.drawRoundedRect(box, cellRadius, cellRadius);
            font.setPixelSize(11);
            painter.setFont(font);
            painter.setPen(paletteMuted(this));
            // Elided to eight pixels less than the box, so that long text stays clear of the
            // rounded border.
            const QString text = QFontMetrics(font).elidedText(lineText(), Qt::ElideRight, int(box.width()) - 8);
            painter.drawText(box, Qt::AlignCenter, text);
            return;
        }
        QColor fill = verdict;
        fill.setAlphaF(0.08);
        QColor border = verdict;
        border.setAlphaF(0.3);
        // Selection replaces the tinted border but leaves the fill, so the verdict stays readable
        // on a selected cell.
        painter.setPen(QPen(m_selected ? paletteText(this) : border, 1));
        painter.setBrush(fill);
        painter.drawRoundedRect(box, cellRadius, cellRadius);
        const QRectF inner = box.adjusted(6, 3, -6, -3);
        const QRectF top(inner.left(), inner.top(), inner.width(), inner.height() / 2);
        const QRectF bottom(inner.left(), inner.center().y(), inner.width(), inner.height() / 2);
        font.setPixelSize(12);
        font.setWeight(QFont::DemiBold);
        painter.setFont(font);
        painter.setPen(m_row.day() ? paletteText(this) : paletteMuted(this));
        painter.drawText(top, Qt::AlignLeft | Qt::AlignVCenter, rankPart(m_row, m_idea));
        // The move needs both ranks and a difference between them; a first rank, a lost rank or an
        // unchanged one paints no arrow. Ideas have no move at all.
        if (!m_idea && m_row.rank() && m_row.rankBefore() && *m_row.rank() != *m_row.rankBefore()) {
            // A smaller rank is better, so the earlier one comes first: from 12 to 8 gives 4 and
            // "↑4", from 8 to 12 gives -4 and "↓4". The arrow carries the sign, which is why the
            // number is made absolute.
            const int change = *m_row.rankBefore() - *m_row.rank();
            painter.setPen(change > 0 ? paletteScoreHigh(this) : paletteScoreLow(this));
            painter.drawText(top, Qt::AlignRight | Qt::AlignVCenter,
                             (change > 0 ? QStringLiteral("↑") : QStringLiteral("↓")) +
                                 QString::number(std::abs(change)));
        }
        font.setPixelSize(10);
        font.setWeight(QFont::Medium);
        painter.setFont(font);
        const std::optional<int> volume = shownVolume(m_row);
        const std::optional<int> difficulty = shownDifficulty(m_row);
        painter.setPen(scoreColour(this, volume ? std::optional<double>(*volume) : std::nullopt));
        painter.drawText(bottom, Qt::AlignLeft | Qt::AlignVCenter, figureOrDash(volume));
        painter.setPen(scoreColour(this, difficulty ? std::optional<double>(*difficulty) : std::nullopt, true));
        painter.drawText(bottom, Qt::AlignRight | Qt::AlignVCenter, figureOrDash(difficulty));
    }

private:
    // A copy of the row, so painting does not depend on the view's phrases, which refresh()
    // replaces.
    KeywordRow m_row;
    bool m_dimmed;
    bool m_selected;
    bool m_idea;
    std::function<void()> m_click;
};

// Builds its contents at once, so the host and the workspace in the inputs must be set before
// construction. The layout has to exist before refresh(), because rebuildGrid() adds the grid or
// the note to it.
MarketsView::MarketsView(MarketsViewInputs inputs, QWidget *parent) : QWidget(parent), m_inputs(std::move(inputs))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    refresh();
}

bool MarketsView::isIdea() const
{
    return m_inputs.host->isIdeaOpen();
}

// Stores the code without rebuilding: clickPhrase() reads it at the moment of the click, and the
// header marks its active market from the workspace instead.
void MarketsView::setCurrentMarket(const QString &marketCode)
{
    m_inputs.currentMarket = marketCode;
}

// Has to run after changes to the workspace's rows, sort or market, since the view works on
// results derived here. The phrases come first because the lines hold positions in them, and the
// grid comes last because its callbacks read the other members.
void MarketsView::refresh()
{
    const KeywordWorkspace &workspace = *m_inputs.workspace;
    m_phrases = marketsPhrasesOf(workspace.groups());
    m_lines = marketsViewLines(m_phrases, workspace.sort().favoritesFirst, isIdea());
    m_columns = marketColumnsOf(m_inputs.appMarkets, workspace.market());
    m_shownKeys.clear();
    // Keys of the rows that pass the filters. marketCell() checks against them to decide which
    // cells to mute.
    for (const KeywordRow &row : workspace.shownRows())
        m_shownKeys.insert(row.keyword.uid);
    rebuildGrid();
}

// The order here must match headerCell() and cell(): phrase, then coverage unless ideas are open,
// then the markets. Three markets give five widths, or four for ideas, so the first market sits at
// column 2 or 1. Both methods find it by subtracting frozenCount(), which therefore has to equal
// the number of leading columns.
QList<double> MarketsView::columnWidths() const
{
    QList<double> widths{double(marketsPhraseColumnWidth(width()))};
    if (!isIdea())
        widths << MarketsColumns::coverageWidth;
    for (qsizetype i = 0; i < m_columns.size(); ++i)
        widths << MarketsColumns::marketWidth;
    return widths;
}

// Follows the lines from top to bottom and skips the section headings, so a range picked with
// Shift covers the rows as they stand on screen.
QStringList MarketsView::shownKeyOrder() const
{
    QStringList keys;
    for (const MarketsLine &line : m_lines)
        if (line.phrase >= 0)
            for (const KeywordRow &row : m_phrases[std::size_t(line.phrase)].shown)
                keys << row.keyword.uid;
    return keys;
}

// Searches the rows of all the phrase's markets rather than the shown ones, so a selected row in a
// muted cell still finds its line. Gives nothing when no row is selected or the selected one is
// not in these lines.
std::optional<int> MarketsView::lineInView() const
{
    const std::optional<QString> selected = m_inputs.host->selectedRowKey();
    if (!selected)
        return std::nullopt;
    for (int i = 0; i < int(m_lines.size()); ++i)
        if (m_lines[std::size_t(i)].phrase >= 0)
            for (const auto &[market, row] : m_phrases[std::size_t(m_lines[std::size_t(i)].phrase)].byMarket)
                if (row.keyword.uid == *selected)
                    return i;
    return std::nullopt;
}

void MarketsView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The width of the phrase column is the one thing here that depends on the view's size, so a
    // resize that leaves it unchanged skips the rebuild. Without a grid there is nothing to widen.
    if (m_grid && marketsPhraseColumnWidth(event->oldSize().width()) != marketsPhraseColumnWidth(width()))
        rebuildGrid();
}

void MarketsView::rebuildGrid()
{
    if (m_phrases.empty()) {
        if (m_grid) {
            m_grid->hide();
            m_grid->deleteLater();
        }
        if (!m_empty) {
            auto *note = new LineLabel(
                texts::currentTranslations().keywords().markets().empty(), 13, 400,
                [](const QWidget *w) { return paletteMuted(w); }, this);
            note->setObjectName(QStringLiteral("marketsEmpty"));
            m_empty = note;
            static_cast<QVBoxLayout *>(layout())->addWidget(note, 1, Qt::AlignCenter);
        }
        return;
    }
    if (m_empty) {
        m_empty->hide();
        m_empty->deleteLater();
    }
    GridTableInputs grid;
    grid.columnWidths = columnWidths();
    grid.pinnedColumnCount = frozenCount();
    grid.rowCount = int(m_lines.size());
    // The grid keeps these callbacks, so they go through a guarded pointer and give null or false
    // once the view is gone. They read the lines when called, not when set, and expect a line
    // index within m_lines.
    QPointer<MarketsView> self(this);
    grid.headerCell = [self](int column) { return self ? self->headerCell(column) : nullptr; };
    grid.cell = [self](int line, int column) { return self ? self->cell(line, column) : nullptr; };
    grid.isSectionRow = [self](int line) { return self && self->m_lines[std::size_t(line)].phrase < 0; };
    grid.selectedRow = lineInView();
    // A grid that already exists takes the new inputs in place; one is created and added to the
    // layout when there is none.
    if (m_grid) {
        m_grid->setInputs(std::move(grid));
        return;
    }
    m_grid = new GridTable(std::move(grid), this);
    m_grid->setObjectName(QStringLiteral("marketsGrid"));
    layout()->addWidget(m_grid);
}

QWidget *MarketsView::headerCell(int column) const
{
    const auto &texts = texts::currentTranslations();
    if (column == 0) {
        KeywordWorkspace *workspace = m_inputs.workspace;
        const KeywordSort &sort = workspace->sort();
        // A click changes the sort in the workspace and nothing in this view; the new order
        // appears when refresh() next runs.
        auto *header =
            new SortableHeader(texts.keywords().columns().keyword(), sort.sortKey == KeywordColumn::keyword,
                               sort.sortAscending, [workspace] { workspace->setKeywordSort(KeywordColumn::keyword); });
        header->setContentsMargins(headerInset, 0, 0, 0);
        return header;
    }
    if (column == 1 && !isIdea()) {
        // Shows no sort state and has an empty callback, so the coverage column cannot be sorted
        // by.
        auto *header = new SortableHeader(texts.keywords().markets().topTen(), false, false, {}, true);
        new HoverHint(header, texts.keywords().markets().topTenHint());
        return header;
    }
    const QString market = m_columns.value(column - frozenCount());
    // With no market set in the workspace the comparison is false for each column, so all the
    // market headings are muted.
    const bool active = m_inputs.workspace->market() == market;
    auto *label = new LineLabel(marketFlag(market) + QStringLiteral("  ") + countryDisplayName(market), 11.5, 600,
                                [active](const QWidget *w) { return active ? paletteText(w) : paletteMuted(w); });
    label->setObjectName(QStringLiteral("market/") + market);
    new HoverHint(label, countryDisplayName(market) + QStringLiteral(" · ") + marketLanguageLabel(market));
    return label;
}

QWidget *MarketsView::cell(int line, int column)
{
    const MarketsLine &entry = m_lines[std::size_t(line)];
    // A section heading puts its title and count in the first column and leaves the others without
    // a widget.
    if (entry.phrase < 0) {
        if (column != 0)
            return nullptr;
        const auto &markets = texts::currentTranslations().keywords().markets();
        const QString title = entry.section == MarketsSection::starred ? markets.starred()
            : entry.section == MarketsSection::inListing               ? markets.inListing()
                                                                       : markets.others();
        auto *box = new QWidget;
        box->setObjectName(QStringLiteral("section"));
        auto *row = new QHBoxLayout(box);
        row->setContentsMargins(headerInset, 0, 0, 0);
        row->setSpacing(12);
        row->addWidget(new LineLabel(
            title, 12, 600, [](const QWidget *w) { return paletteTextSecondary(w); }, box));
        auto *count = new LineLabel(
            QString::number(entry.count), 12, 400, [](const QWidget *w) { return paletteMuted(w); }, box);
        count->setTabular(true);
        row->addWidget(count);
        row->addStretch();
        return box;
    }
    if (column == 0)
        return phraseCell(line);
    if (column == 1 && !isIdea())
        return coverageCell(line);
    return marketCell(line, m_columns.value(column - frozenCount()));
}

// Expects a phrase line, as cell() has already dealt with the headings. Picks, stars, copying and
// the menu act on the phrase's shown rows, so rows the filters leave out are not touched.
QWidget *MarketsView::phraseCell(int line)
{
    const MarketsPhrase &phrase = m_phrases[std::size_t(m_lines[std::size_t(line)].phrase)];
    KeywordTableHost *host = m_inputs.host;
    QStringList keys;
    std::vector<DBKeywordItem> keywords;
    for (const KeywordRow &row : phrase.shown) {
        keys << row.keyword.uid;
        keywords.push_back(row.keyword);
    }
    int picked = 0;
    for (const QString &key : keys)
        picked += host->isPicked(key) ? 1 : 0;
    // Three states: none picked is false, all picked is true, and some picked is empty. With three
    // shown rows and one picked the state is empty. Zero is tested first, so a phrase without
    // shown rows counts as not picked.
    const std::optional<bool> pickState = picked == 0 ? std::optional<bool>(false)
        : picked == int(keys.size())                  ? std::optional<bool>(true)
                                                      : std::nullopt;
    const int shown = int(phrase.shown.size());
    // Without the check for shown rows, a phrase with none would have 0 starred of 0 shown and
    // come out as fully starred.
    const std::optional<bool> starState = shown > 0 && phrase.starred == shown ? std::optional<bool>(true)
        : phrase.starred == 0                                                  ? std::optional<bool>(false)
                                                                               : std::nullopt;
    auto *cell = new PhraseCell;
    cell->setObjectName(QStringLiteral("phrase"));
    auto *row = new QHBoxLayout(cell);
    row->setContentsMargins(12, 0, 8, 0);
    row->setSpacing(6);
    const QStringList order = shownKeyOrder();
    auto *pick = new PickBox(
        pickState,
        [host, keys, order] {
            // The callback receives no modifiers, so the keyboard is asked directly. The range
            // uses the row order captured when the cell was built.
            if (QGuiApplication::queryKeyboardModifiers() & Qt::ShiftModifier)
                host->pickRowRange(order, keys);
            else
                host->togglePickedRows(keys);
        },
        cell);
    row->addWidget(pick);
    row->addWidget(new FavoriteStar(
        starState, [host, keywords] { host->toggleStarred(keywords); }, cell));
    auto *texts = new QVBoxLayout;
    texts->setSpacing(0);
    auto *phraseText = new LineLabel(
        phrase.phrase, 13, 500, [](const QWidget *w) { return paletteText(w); }, cell);
    phraseText->setObjectName(QStringLiteral("phraseText"));
    texts->addWidget(phraseText);
    // One line of meaning is enough for the phrase: the first shown row that has one to show
    // supplies it, and the loop stops there.
    for (const KeywordRow &shownRow : phrase.shown)
        if (const std::optional<QString> meaning = host->meaningToShow(shownRow)) {
            texts->addWidget(new LineLabel(
                *meaning, 11, 400, [](const QWidget *w) { return paletteMuted(w); }, cell));
            break;
        }
    row->addLayout(texts, 1);
    // Copied because the copy button and the menu use the rows later, when the phrase they came
    // from may have been replaced.
    const std::vector<KeywordRow> rows = phrase.shown;
    cell->copy = new PhraseCopyButton(
        false, [host, rows] { host->copyPhrases(rows); }, cell);
    row->addWidget(cell->copy);
    QPointer<MarketsView> self(this);
    cell->onClick = [self, line](Qt::KeyboardModifiers modifiers) {
        if (self)
            self->clickPhrase(line, modifiers);
    };
    cell->onMenu = [host, rows](QPoint at) { host->showRowMenu(at, rows); };
    return cell;
}

// Shift is tested before Control, so holding both picks a range. Neither of them changes the
// selection; a plain click does.
void MarketsView::clickPhrase(int line, Qt::KeyboardModifiers modifiers)
{
    const MarketsPhrase &phrase = m_phrases[std::size_t(m_lines[std::size_t(line)].phrase)];
    QStringList keys;
    for (const KeywordRow &row : phrase.shown)
        keys << row.keyword.uid;
    KeywordTableHost *host = m_inputs.host;
    if (modifiers & Qt::ShiftModifier) {
        host->pickRowRange(shownKeyOrder(), keys);
        return;
    }
    if (modifiers & Qt::ControlModifier) {
        host->togglePickedRows(keys);
        return;
    }
    std::optional<KeywordRow> target;
    // Prefers the row of the current market even if the filters leave it out, then falls back to
    // the first shown row. If there is neither, the click does nothing.
    if (const auto found = phrase.byMarket.find(m_inputs.currentMarket); found != phrase.byMarket.end())
        target = found->second;
    else if (!phrase.shown.empty())
        target = phrase.shown.front();
    if (!target)
        return;
    // A second click on the phrase whose row is selected clears the selection.
    if (host->selectedRowKey() == target->keyword.uid)
        host->selectRow(std::nullopt);
    else
        host->selectRow(target);
}

QWidget *MarketsView::coverageCell(int line) const
{
    const MarketsPhrase &phrase = m_phrases[std::size_t(m_lines[std::size_t(line)].phrase)];
    std::map<QString, const KeywordRow *> rows;
    // Pointers to the phrase's own rows, good for the call below and not kept. Rows that the
    // filters leave out count as well, so the figures do not change with the filter.
    for (const auto &[market, row] : phrase.byMarket)
        rows.emplace(market, &row);
    const PhraseCoverage coverage = phraseCoverage(rows);
    auto *cell = new QWidget;
    cell->setObjectName(QStringLiteral("coverage"));
    auto *row = new QHBoxLayout(cell);
    row->setContentsMargins(0, 0, 10, 0);
    row->setSpacing(0);
    row->addStretch();
    const int topTen = coverage.topTen;
    auto *count = new LineLabel(QString::number(topTen), 13, 600, [topTen](const QWidget *w) {
        return topTen > 0 ? paletteScoreHigh(w) : paletteMuted(w);
    });
    count->setTabular(true);
    count->setObjectName(QStringLiteral("topTen"));
    row->addWidget(count);
    auto *total = new LineLabel(QStringLiteral("/%1").arg(coverage.markets), 13, 400,
                                [](const QWidget *w) { return paletteMuted(w); });
    total->setTabular(true);
    total->setObjectName(QStringLiteral("markets"));
    row->addWidget(total);
    return cell;
}

// Covers three cases: a tracked row, an untracked market that shares a language with a tracked
// one, and a market with no language in common.
QWidget *MarketsView::marketCell(int line, const QString &market)
{
    const MarketsPhrase &phrase = m_phrases[std::size_t(m_lines[std::size_t(line)].phrase)];
    KeywordTableHost *host = m_inputs.host;
    const auto found = phrase.byMarket.find(market);
    if (found == phrase.byMarket.end()) {
        // One tracked market with the same language is enough to offer the add button; otherwise a
        // dash stands in its place.
        bool shares = false;
        for (const auto &[other, row] : phrase.byMarket)
            shares = shares || sameLanguage(other, market);
        auto *box = new QWidget;
        box->setObjectName(QStringLiteral("missing/") + market);
        auto *row = new QHBoxLayout(box);
        row->setContentsMargins(cellMargin, cellMargin, cellMargin, cellMargin);
        if (shares) {
            QPointer<MarketsView> self(this);
            auto *add = new SquareIconButton(
                AppIcon::plus,
                texts::currentTranslations().keywords().markets().trackHere({countryDisplayName(market)}),
                [self, line, market] {
                    if (self)
                        self->addPhraseToMarket(line, market);
                },
                26, std::nullopt, box);
            add->setObjectName(QStringLiteral("addToMarket"));
            row->addWidget(add, 0, Qt::AlignCenter);
        } else {
            auto *dash = new LineLabel(
                QStringLiteral("—"), 13, 400, [](const QWidget *w) { return paletteMuted(w); }, box);
            dash->setObjectName(QStringLiteral("noLanguage"));
            row->addWidget(dash, 0, Qt::AlignCenter);
        }
        return box;
    }
    const KeywordRow &row = found->second;
    const std::optional<QString> active = m_inputs.workspace->market();
    // Being left out by the filters counts in the active market, or in all of them when none is
    // active. With market A active, a row of A missing from the shown keys is muted, while a row
    // of B missing from them keeps its full look.
    const bool dimmed = (!active || *active == market) && !m_shownKeys.contains(row.keyword.uid);
    const bool selected = host->selectedRowKey() == row.keyword.uid;
    const QString hint =
        marketCellHint(row, isIdea(), m_inputs.sources ? m_inputs.sources() : std::vector<NumberSourceChoice>());
    // Whether a click selects or clears is fixed when the cell is built, so the cell has to be
    // built again after the selection changes. The row is captured by value and does not depend on
    // the view's phrases.
    return new KeywordMarketCell(row, dimmed, selected, isIdea(), hint, [host, row, selected] {
        host->selectRow(selected ? std::nullopt : std::optional<KeywordRow>(row));
    });
}

// The first line names the market and the verdict, and each source line follows on its own. A
// source with volume 40 and no difficulty ends in ": 40 · –", followed by its day if it has one.
QString marketCellHint(const KeywordRow &row, bool idea, const std::vector<NumberSourceChoice> &sources)
{
    QStringList lines{countryDisplayName(row.keyword.marketCode) + QStringLiteral(" · ") +
                      verdictIconAndLabel(row.verdict, idea).label};
    for (const MarketSourceLine &source : marketSourceLines(row, sources)) {
        QString line = source.name + QStringLiteral(": ") + figureOrDash(source.volume) + QStringLiteral(" · ") +
            figureOrDash(source.difficulty);
        if (source.day)
            line += QStringLiteral(" · ") + dayAndMonthText(*source.day);
        lines << line;
    }
    return lines.join(QLatin1Char('\n'));
}

// The market code is taken by value because a coroutine keeps its parameters for later use, and a
// reference could dangle once the caller has returned. An invalid line, a heading or a missing
// callback ends it without a notice.
QCoro::Task<void> MarketsView::addPhraseToMarket(int line, QString marketCode)
{
    if (!m_inputs.addToMarket || line < 0 || line >= int(m_lines.size()) || m_lines[std::size_t(line)].phrase < 0)
        co_return;
    const MarketsPhrase &phrase = m_phrases[std::size_t(m_lines[std::size_t(line)].phrase)];
    // Text and brand are copied before the wait, since a refresh() during it replaces the phrases
    // and would leave the reference dangling. The notice service is read beforehand too, so that
    // no member is needed afterwards.
    const QString text = phrase.phrase;
    const bool brand = phrase.brand;
    QPointer<MarketsView> self(this);
    NoticeService *notices = m_inputs.notices;
    const auto &markets = texts::currentTranslations().keywords().markets();
    try {
        const int added = co_await m_inputs.addToMarket(text, marketCode, brand);
        // The view may have been deleted during the wait; the outcome is then dropped without a
        // notice.
        if (!self || !notices)
            co_return;
        if (added > 0)
            notices->showSuccessNotice(markets.addedHere({qint64(added), countryDisplayName(marketCode)}));
        else
            notices->showNotice(markets.nothingAdded());
    } catch (const std::exception &error) {
        // Unlike the outcome above, an error is reported even when the view is gone, which works
        // because the pointer is a local copy.
        if (notices)
            notices->showErrorNotice(QString::fromUtf8(error.what()));
    }
}

} // namespace quorvel
