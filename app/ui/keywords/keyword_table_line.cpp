/*
 * Shows one line of the keyword table, a single row or a group, and is pointed at another entry by
 * bind() instead of being made again. bind() keeps, refills, swaps or remakes the cell widgets,
 * then updates the star, the dot and the meaning and lays the line out. Phrase, meaning and group
 * flags are painted while the other parts are child widgets, so layOut() and paintEvent() must
 * measure alike. Clicks go to the host or to the option callbacks. The line points at its row and
 * group without owning them, so they must live until the next bind() or forget().
 */
#include "app/ui/keywords/keyword_table_line.h"

#include "app/ui/keywords/keyword_marks.h"

#include "app/sources/markets/market_names.h"
#include "app/sources/markets/market_tables.h"
#include "app/texts/translation_settings.h"
#include "app/texts/translations.h"
#include "app/ui/core/app_fonts.h"
#include "app/ui/core/app_icons.h"
#include "app/ui/core/theme_scope.h"
#include "app/ui/keywords/favorite_star.h"
#include "app/ui/keywords/keyword_table_host.h"
#include "app/ui/keywords/market_label.h"
#include "app/ui/keywords/phrase_copy_button.h"
#include "app/ui/keywords/pick_box.h"
#include "app/ui/marks/hover_hint.h"
#include "app/ui/marks/placeholders.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <utility>

namespace quorvel {

namespace {
constexpr int starWidth = 26;
constexpr int dotBox = 14;
constexpr int dotGap = 8;
constexpr int copyGap = 4;
constexpr int tagGap = 6;
constexpr double phraseSize = 13;
constexpr double meaningSize = 11;

// Metrics count in the unscaled font's units, so the room is divided by the scale: a width of 100
// at scale 0.5 allows 200 units. A negative width counts as 0.
QString elided(const LogicalFont &font, const QString &text, double width, const QWidget *widget)
{
    const QFontMetricsF metrics(font.font(), widget);
    return metrics.elidedText(text, Qt::ElideRight, std::max(0.0, width) / font.scale());
}
// One row gives its flag and short market name, two rows give two flags, and five rows give two
// flags and " +3". No rows give an empty text.
template <typename Rows>
QString marketsTextOf(const Rows &rows)
{
    if (rows.size() == 1)
        return marketFlag(rows.front().keyword.marketCode) + QStringLiteral("  ") +
            marketShortText(rows.front().keyword.marketCode);
    QStringList flags;
    for (size_t i = 0; i < rows.size() && i < 2; ++i)
        flags.append(marketFlag(rows[i].keyword.marketCode));
    QString text = flags.join(' ');
    if (rows.size() > 2)
        text += QStringLiteral(" +") + QString::number(rows.size() - 2);
    return text;
}
} // namespace

QString listingSpotHint(EListingSpot spot, const QString &marketCode)
{
    return listingSpotHintOfStore(spot, storeOfMarketCode(marketCode));
}

QString groupMarketsText(const std::vector<KeywordRow> &rows)
{
    return marketsTextOf(rows);
}

QString groupMarketsText(const KeywordRowRefs &rows)
{
    return marketsTextOf(rows);
}

KeywordTableLine::KeywordTableLine(const KeywordLineContext &context, QWidget *parent)
    : QWidget(parent)
    , m_context(context)
{
    setFixedHeight(lineHeight);
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::PointingHandCursor);
    // Without a picking column there is no box, so m_pick stays null and its users test for that.
    if (m_context.options->pickingColumn)
        m_pick = new PickBox(
            false, [this] { pickBoxTapped(); }, this);
    // The callback asks rows() at the time of the click, so it acts on the entry bound by then. A
    // group's star hands over the keywords of all its rows at once.
    m_star = new FavoriteStar(
        false,
        [this] {
            std::vector<DBKeywordItem> keywords;
            for (const KeywordRow &row : rows())
                keywords.push_back(row.keyword);
            m_context.host->toggleStarred(keywords);
        },
        this);
    m_copy = new PhraseCopyButton(
        false, [this] { m_context.host->copyPhrases(rows()); }, this);
    if (!m_context.idea) {
        // Carries the dot's hint; clicks go on to the line.
        m_dot = new QWidget(this);
        m_dotHint = new HoverHint(m_dot);
    }
}

std::vector<KeywordRow> KeywordTableLine::rows() const
{
    // The row is tested first because a member line carries both its row and its group, and must
    // act for that row alone.
    if (m_entry.row)
        return {*m_entry.row};
    if (m_entry.group)
        return m_entry.group->rows.copied();
    return {};
}

QStringList KeywordTableLine::rowKeys() const
{
    if (m_entry.row)
        return {m_entry.row->keyword.uid};
    if (m_entry.group)
        return rowKeysOf(m_entry.group->rows);
    return {};
}

// Cells kept aside have no parent, so Qt does not delete them with the line as it does its
// children.
KeywordTableLine::~KeywordTableLine()
{
    qDeleteAll(m_keptRowCells);
    delete m_keptMarket;
}

// The entry must have a row or a group, and a group must have rows, since the first one is read
// below. The order of steps matters: the old entry is compared before it is replaced, and layOut()
// comes last because it needs the final cells and meaning.
void KeywordTableLine::bind(const KeywordTableEntry &entry)
{
    // The same entry means the same pointers, not equal contents, and cells present exactly when
    // the options can make them. A line that is new or forgotten has two null pointers and so
    // never counts as the same.
    const bool sameShape = (m_entry.row || m_entry.group) && m_entry.row == entry.row && m_entry.group == entry.group &&
        !m_cells.isEmpty() == bool(m_context.options->cells);
    // A row's cells cost far more to make than to refill: a row line bound to a group keeps
    // them aside, out of its children, and takes them back when it shows a row again.
    if (!sameShape && m_rowCells && entry.group && !entry.row && m_context.options->refillCells) {
        // The exchange leaves m_cells empty, so the rebuild below cannot delete the cells just put
        // aside.
        m_keptRowCells = std::exchange(m_cells, {});
        m_keptMarket = std::exchange(m_market, nullptr);
        // The market label joins the list only for the loop that hides and detaches, and leaves it
        // again afterwards: refillCells must later get the cells alone.
        if (m_keptMarket)
            m_keptRowCells.append(m_keptMarket);
        for (QWidget *cell : std::as_const(m_keptRowCells)) {
            cell->hide();
            cell->setParent(nullptr);
        }
        if (m_keptMarket)
            m_keptRowCells.removeLast();
        m_rowCells = false;
    } else if (!m_rowCells && entry.row && !m_keptRowCells.isEmpty()) {
        // The group's cells go for good and the kept ones return. They still show an earlier row
        // until the refill below, and if that fails they are remade.
        qDeleteAll(m_cells);
        delete m_markets;
        m_markets = nullptr;
        m_cells = std::exchange(m_keptRowCells, {});
        m_market = std::exchange(m_keptMarket, nullptr);
        for (QWidget *cell : std::as_const(m_cells)) {
            cell->setParent(this);
            cell->show();
        }
        if (m_market) {
            m_market->setParent(this);
            m_market->show();
        }
        m_rowCells = true;
    }
    // A row line scrolled or sorted to another row keeps its widgets and shows the new row
    // in them.
    const bool rowToRow = m_rowCells && entry.row && !m_cells.isEmpty() && m_context.options->refillCells &&
        (!m_context.marketColumn || m_market);
    m_entry = entry;
    // Refilling is tried only for a changed entry. A false result from the callback leads to the
    // full rebuild.
    const bool refilled = !sameShape && rowToRow && m_context.options->refillCells(m_cells, *m_entry.row);
    if (refilled && m_market)
        m_market->setCode(m_entry.row->keyword.marketCode);
    // A line whose options make no cells comes through here on every bind, because m_cells stays
    // empty.
    if (!refilled && (!sameShape || m_cells.isEmpty())) {
        qDeleteAll(m_cells);
        m_cells.clear();
        delete m_market;
        m_market = nullptr;
        delete m_markets;
        m_markets = nullptr;
        const bool groupLine = m_entry.group && !m_entry.row;
        if (m_context.marketColumn) {
            if (!groupLine) {
                m_market = new MarketLabel(m_entry.row->keyword.marketCode, this);
            } else {
                // The flags are painted; this box carries the hint of every market.
                m_markets = new QWidget(this);
                QStringList names;
                for (const KeywordRow &row : m_entry.group->rows)
                    names.append(countryDisplayName(row.keyword.marketCode));
                new HoverHint(m_markets, names.join('\n'));
                m_markets->setAttribute(Qt::WA_TransparentForMouseEvents, false);
            }
        }
        if (!groupLine && m_context.options->cells)
            m_cells = m_context.options->cells(*m_entry.row);
        else if (groupLine && m_context.options->groupCells)
            m_cells = m_context.options->groupCells(*m_entry.group);
        // Marks the cells as ones made for a row, which alone may be refilled or kept aside.
        m_rowCells = !groupLine && !m_cells.isEmpty();
        for (QWidget *cell : std::as_const(m_cells)) {
            cell->setParent(this);
            cell->show();
        }
        if (m_market)
            m_market->show();
        if (m_markets)
            m_markets->show();
    }
    m_meaning.reset();
    if (m_entry.row) {
        m_meaning = m_context.host->meaningToShow(*m_entry.row);
    } else if (m_entry.group) {
        // A group shows the first meaning found among its rows, in their order.
        for (const KeywordRow &row : m_entry.group->rows)
            if ((m_meaning = m_context.host->meaningToShow(row)))
                break;
    }
    m_star->setState(starState());
    m_star->setToolTip(QString());
    if (m_entry.group && !m_entry.row)
        m_star->setHintText(FavoriteStar::hintOf(starState()));
    if (m_dot) {
        // A group has one dot for several markets, so the market of its first row decides which
        // store's wording the hint uses.
        const QString market =
            m_entry.row ? m_entry.row->keyword.marketCode : m_entry.group->rows.front().keyword.marketCode;
        m_dotHint->setText(listingSpotHint(spot(), market));
    }
    refresh();
    layOut();
    update();
}

// Does the costly making of cells while the line shows a group or nothing. They wait detached, and
// the next bind() to a row takes them back and refills them, so the row given here need not be the
// one shown later. Returns false when the line already has row cells or a kept set, or when cells
// cannot be made or refilled.
bool KeywordTableLine::makeRowCellsAhead(const KeywordRow &row)
{
    if (m_rowCells || !m_keptRowCells.isEmpty() || !m_context.options->cells || !m_context.options->refillCells)
        return false;
    m_keptRowCells = m_context.options->cells(row);
    for (QWidget *cell : std::as_const(m_keptRowCells)) {
        cell->hide();
        cell->setParent(nullptr);
    }
    if (m_context.marketColumn)
        m_keptMarket = new MarketLabel(row.keyword.marketCode);
    return !m_keptRowCells.isEmpty();
}

void KeywordTableLine::forget()
{
    // Drops the pointers so that rows about to go are not read through this line.
    m_entry = {};
    m_meaning.reset();
    // Row cells stay in place for the next bind() to refill; a group's cells are not reused and
    // are deleted.
    if (m_rowCells)
        return;
    qDeleteAll(m_cells);
    m_cells.clear();
    delete m_markets;
    m_markets = nullptr;
}

void KeywordTableLine::refresh()
{
    if (m_pick)
        m_pick->setValue(pickState());
    // Asks the widget itself, since a line can come under a resting pointer without an enter event
    // having set the flag.
    setHovered(underMouse());
    update();
}

// Of three rows, none picked gives false, three give true, and one or two give nullopt, the mixed
// state. The test for zero comes first, so a line without keys is unpicked rather than fully
// picked.
std::optional<bool> KeywordTableLine::pickState() const
{
    int picked = 0;
    const QStringList keys = rowKeys();
    for (const QString &key : keys)
        picked += m_context.host->isPicked(key);
    if (picked == 0)
        return false;
    if (picked == keys.size())
        return true;
    return std::nullopt;
}

// Counts like pickState(): one star among three rows is mixed, and an empty line is not starred.
std::optional<bool> KeywordTableLine::starState() const
{
    size_t starred = 0;
    size_t all = 0;
    const auto count = [&](const KeywordRow &row) {
        starred += row.keyword.favorite;
        ++all;
    };
    if (m_entry.row)
        count(*m_entry.row);
    else if (m_entry.group)
        std::for_each(m_entry.group->rows.begin(), m_entry.group->rows.end(), count);
    if (starred == 0)
        return false;
    if (starred == all)
        return true;
    return std::nullopt;
}

bool KeywordTableLine::isFilled() const
{
    if (m_entry.row) {
        const auto selected = m_context.host->selectedRowKey();
        return (selected && *selected == m_entry.row->keyword.uid) ||
            m_context.host->isPicked(m_entry.row->keyword.uid);
    }
    // A group is filled only when all its rows are picked; selecting one of its rows does not fill
    // it.
    return pickState() == std::optional<bool>(true);
}

EListingSpot KeywordTableLine::spot() const
{
    if (m_entry.row)
        return m_entry.row->spot;
    return m_entry.group ? m_entry.group->spot : EListingSpot::none;
}

QString KeywordTableLine::phrase() const
{
    if (m_entry.row)
        return m_entry.row->keyword.phrase;
    return m_entry.group ? m_entry.group->phrase : QString();
}

QString KeywordTableLine::marketsText() const
{
    return m_entry.group && !m_entry.row ? groupMarketsText(m_entry.group->rows) : QString();
}

int KeywordTableLine::phraseLeft() const
{
    int x = (m_pick ? PickBox::side : 0) + starWidth;
    // The arrow's room is kept on every line once the table has groups, so the phrases of plain
    // rows line up with those of groups.
    if (m_context.options->groups)
        x += arrowWidth;
    if (m_entry.member)
        x += memberIndent;
    return x;
}

int KeywordTableLine::phraseRight() const
{
    // The cells begin at the width less extraWidth, so extraWidth has to cover their widths
    // together or the last ones run past the edge.
    return width() - (m_context.marketColumn ? marketWidth : 0) - m_context.options->extraWidth;
}

QRectF KeywordTableLine::dotRect() const
{
    if (m_context.idea)
        return {};
    return QRectF(phraseLeft(), (lineHeight - dotBox) / 2.0, dotBox, dotBox);
}

void KeywordTableLine::layOut()
{
    int x = 0;
    if (m_pick) {
        m_pick->move(0, (lineHeight - PickBox::side) / 2);
        x += PickBox::side;
    }
    m_star->move(x, (lineHeight - FavoriteStar::height) / 2);
    if (m_dot)
        m_dot->setGeometry(dotRect().toRect());
    int right = phraseRight();
    if (m_market)
        m_market->setGeometry(right, 0, marketWidth, lineHeight);
    if (m_markets)
        m_markets->setGeometry(right, 0, marketWidth, lineHeight);
    int cellX = right + (m_context.marketColumn ? marketWidth : 0);
    for (QWidget *cell : std::as_const(m_cells)) {
        // A minimum width set on the cell wins over its size hint. Cells stand side by side
        // without a gap.
        const int w = cell->minimumWidth() > 0 ? cell->minimumWidth() : cell->sizeHint().width();
        cell->setGeometry(cellX, 0, w, lineHeight);
        cellX += w;
    }
    // The copy button follows the phrase (and the brand tag), inside the phrase cell.
    const double textLeft = phraseLeft() + (m_context.idea ? 0 : dotBox + dotGap);
    const LogicalFont font(phraseSize, 500);
    const bool brand = m_entry.row ? m_entry.row->keyword.brand : (m_entry.group && m_entry.group->brand);
    const double tagWidth =
        brand ? tagGap + font.horizontalAdvance(texts::currentTranslations().keywords().brand(), this) : 0;
    // The same sum as in paintEvent(); change both together, or the button drifts from the text.
    // With right at 300, textLeft at 80 and no brand, 212 less the button's side is left for the
    // phrase.
    const double room = right - textLeft - copyGap - PhraseCopyButton::side - tagWidth - 4;
    const double textWidth = std::min(font.horizontalAdvance(phrase(), this), std::max(0.0, room));
    // A phrase 90 wide that starts at 80 ends at 170, which puts the button at 174. Rounding up
    // keeps it off the text's last fraction of a pixel.
    const int copyX = int(std::ceil(textLeft + textWidth + tagWidth + copyGap));
    const int phraseTop = m_meaning ? 6 : (lineHeight - 16) / 2;
    m_copy->move(copyX, phraseTop + 8 - PhraseCopyButton::side / 2);
}

void KeywordTableLine::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layOut();
}

void KeywordTableLine::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (isFilled())
        painter.fillRect(rect(), paletteSelectedFill(this));
    if (m_hovered)
        painter.fillRect(rect(), paletteHover(this));

    const bool groupLine = m_entry.group && !m_entry.row;
    if (groupLine) {
        // Centres the 16 wide icon in the room that phraseLeft() keeps for the arrow.
        const double x = (m_pick ? PickBox::side : 0) + starWidth + (arrowWidth - 16) / 2.0;
        paintIcon(painter,
                  m_context.options->openGroups.contains(m_entry.group->key) ? AppIcon::dropDown
                                                                             : AppIcon::chevronRight,
                  QRectF(x, (lineHeight - 16) / 2.0, 16, 16), paletteTextSecondary(this));
    }

    double textLeft = phraseLeft();
    if (!m_context.idea) {
        paintSpotDot(painter, dotRect().center(), spot(), this);
        textLeft += dotBox + dotGap;
    }

    const int right = phraseRight();
    const LogicalFont font(phraseSize, 500);
    const bool hidden = m_entry.row && m_entry.row->keyword.muted;
    const bool brand = m_entry.row ? m_entry.row->keyword.brand : (m_entry.group && m_entry.group->brand);
    const QString brandLabel = texts::currentTranslations().keywords().brand();
    const double tagWidth = brand ? tagGap + font.horizontalAdvance(brandLabel, this) : 0;
    const double room = right - textLeft - copyGap - PhraseCopyButton::side - tagWidth - 4;
    // Alone, the phrase is centred in the line. With a meaning it starts at 6, and the meaning
    // follows at 6 + 16.25 = 22.25.
    const double phraseTop = m_meaning ? 6 : (lineHeight - 16.25) / 2;
    painter.setPen(hidden ? paletteTextSecondary(this) : paletteText(this));
    const QString shown = elided(font, phrase(), room, this);
    // Text is placed by its baseline, hence the ascent added to the top.
    font.drawText(painter, QPointF(textLeft, phraseTop + font.ascent(this)), shown);
    if (brand) {
        const LogicalFont tagFont(11, 600);
        // Measured from the elided text, so the tag follows what is really drawn. It uses the
        // phrase font's ascent to share its baseline, though its own font is smaller.
        const double x = textLeft + font.horizontalAdvance(shown, this) + tagGap;
        painter.setPen(paletteTextSecondary(this));
        tagFont.drawText(painter, QPointF(x, phraseTop + font.ascent(this)), brandLabel);
    }
    if (m_meaning) {
        const LogicalFont small(meaningSize, 400);
        painter.setPen(paletteTextSecondary(this));
        // The copy button sits beside the phrase, so the meaning may run on almost to the right
        // edge of the cell.
        small.drawText(painter, QPointF(textLeft, phraseTop + 16.25 + small.ascent(this)),
                       elided(small, *m_meaning, right - textLeft - 4, this));
    }
    // A row line has a MarketLabel widget here instead, so only groups paint their flags.
    if (groupLine && m_context.marketColumn) {
        const LogicalFont marketsFont(12.5, 500);
        painter.setPen(paletteTextSecondary(this));
        marketsFont.drawText(painter,
                             QPointF(right, (lineHeight - marketsFont.height(this)) / 2 + marketsFont.ascent(this)),
                             elided(marketsFont, marketsText(), marketWidth, this));
    }
}

void KeywordTableLine::setHovered(bool hovered)
{
    // Returning early avoids needless repaints, as refresh() calls this whether or not anything
    // changed.
    if (m_hovered == hovered)
        return;
    m_hovered = hovered;
    m_copy->setShown(hovered);
    update();
}

void KeywordTableLine::enterEvent(QEnterEvent *event)
{
    setHovered(true);
    QWidget::enterEvent(event);
}

void KeywordTableLine::leaveEvent(QEvent *event)
{
    setHovered(false);
    QWidget::leaveEvent(event);
}

void KeywordTableLine::mouseReleaseEvent(QMouseEvent *event)
{
    // Dragging off the line before letting go cancels the click.
    if (!rect().contains(event->position().toPoint()))
        return;
    if (event->button() == Qt::RightButton) {
        m_context.host->showRowMenu(event->globalPosition().toPoint(), rows());
        return;
    }
    if (event->button() == Qt::LeftButton)
        click(event->modifiers());
}

// Shift is tested before Ctrl, so holding both picks a range. Both work on groups as well as rows,
// which is why they come before the group's own click. Without a picking column the modifiers are
// ignored and the click counts as a plain one.
void KeywordTableLine::click(Qt::KeyboardModifiers modifiers)
{
    KeywordTableHost *host = m_context.host;
    const KeywordTableOptions &options = *m_context.options;
    if (options.pickingColumn && (modifiers & Qt::ShiftModifier)) {
        host->pickRowRange(*m_context.shownKeyOrder, rowKeys());
        return;
    }
    if (options.pickingColumn && (modifiers & Qt::ControlModifier)) {
        host->togglePickedRows(rowKeys());
        return;
    }
    if (m_entry.group && !m_entry.row) {
        if (options.groupToggle)
            options.groupToggle(*m_entry.group);
        return;
    }
    // A copy, so the row stays valid even if a callback binds this line to another entry.
    const KeywordRow row = *m_entry.row;
    if (options.rowOpenAction) {
        options.rowOpenAction(row);
        return;
    }
    // A second click on the selected row clears the selection.
    const auto selected = host->selectedRowKey();
    if (selected && *selected == row.keyword.uid)
        host->selectRow(std::nullopt);
    else
        host->selectRow(row);
}

void KeywordTableLine::pickBoxTapped()
{
    // The callback carries no modifiers, so they are read from the box. A click without Shift
    // toggles, so Ctrl needs no case of its own here.
    if (m_pick->clickModifiers() & Qt::ShiftModifier)
        m_context.host->pickRowRange(*m_context.shownKeyOrder, rowKeys());
    else
        m_context.host->togglePickedRows(rowKeys());
}

} // namespace quorvel
