// The list's rows: which are shown, where each stands, and the widgets made for them.
#include "app/ui/shell/sidebar_list.h"

#include "app/ui/core/animation.h"
#include "app/ui/core/app_fonts.h"
#include "app/ui/core/overlay.h"
#include "app/ui/core/text_colour.h"
#include "app/ui/core/theme_scope.h"
#include "app/ui/shell/sidebar_row_widgets.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QScrollArea>
#include <QSet>

#include <algorithm>

namespace quorvel {

namespace {

QLabel *smallLabel(const QString &text, QWidget *parent, int pixels, QFont::Weight weight, TextInk colour)
{
    auto *label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText); // names show as typed, never as markup
    label->setText(text);
    QFont font(appFontFamily);
    font.setPixelSize(pixels);
    font.setWeight(weight);
    label->setFont(font);
    followTextColour(label, std::move(colour));
    return label;
}

} // namespace

// The list starts with an empty set instead of null, since the methods below read m_set without a
// check.
SidebarList::SidebarList(ShellController *shell, QWidget *parent)
    : QWidget(parent)
    , m_shell(shell)
    , m_scrollWait(new ClockWait(this))
{
    // The wait restarts itself after each step, so scrolling goes on while the pointer rests near
    // an edge, with no further mouse events. It ends when a step moves nothing or the drag is
    // over.
    connect(m_scrollWait, &ClockWait::elapsed, this, [this] {
        if (m_dragged && scrollStepTowardsPointer())
            m_scrollWait->start(std::chrono::milliseconds(scrollStepTime));
    });
    m_set = makeSidebarRowSet({});
    // The rows stand from the top down: the list growing or shrinking (the empty groups a
    // drag shows coming and going) paints only what it uncovers, not every row in view.
    setAttribute(Qt::WA_StaticContents);
}

SidebarList::~SidebarList()
{
    // Ends the feedback of a drag still running. The pointer is null when there is none, and
    // deleting null does nothing.
    delete m_feedback.data();
}

// Needed before showRows can make widgets: without a maker pieceAt returns null for a row that has
// no kept piece. Pieces handed to setRows need no maker.
void SidebarList::setRowPieces(RowPieces pieces)
{
    m_makers = std::move(pieces);
}

void SidebarList::setBeforeRead(std::function<void()> catchUp)
{
    m_catchUp = std::move(catchUp);
}

// The callback may replace m_set through showRows, so the public readers run this before they look
// up an index. An index taken earlier could belong to the old set.
void SidebarList::catchUp() const
{
    if (m_catchUp)
        m_catchUp();
}

int SidebarList::heightOfRow(const SidebarRow &row)
{
    return std::holds_alternative<AppRow>(row) ? SidebarAppRow::rowHeight : SidebarHeadingRow::rowHeight;
}

SharedRowRun makeSidebarRowRun(std::vector<SidebarRow> rows)
{
    // The keys are taken before the rows are moved into the run, and stay parallel to them.
    QStringList keys;
    keys.reserve(qsizetype(rows.size()));
    for (const SidebarRow &row : rows)
        keys << treeNodeKey(row);
    return std::make_shared<const SidebarRowRun>(SidebarRowRun{std::move(rows), std::move(keys)});
}

std::shared_ptr<const SidebarRowSet> makeSidebarRowSet(std::vector<SidebarRow> rows)
{
    return joinSidebarRowRuns({makeSidebarRowRun(std::move(rows))});
}

// Row pointers stay valid because the set shares ownership of its runs and the runs are const. The
// runs passed in must not be null. Two rows of heights a and b give the tops 0, a and a + b.
std::shared_ptr<const SidebarRowSet> joinSidebarRowRuns(std::vector<SharedRowRun> runs)
{
    auto set = std::make_shared<SidebarRowSet>();
    size_t count = 0;
    for (const SharedRowRun &run : runs)
        count += run->rows.size();
    set->rows.reserve(count);
    set->tops.reserve(count + 1);
    set->keys.reserve(qsizetype(count));
    int top = 0;
    for (const SharedRowRun &run : runs) {
        for (const SidebarRow &row : run->rows) {
            set->rows.push_back(&row);
            set->tops.push_back(top);
            top += SidebarList::heightOfRow(row);
        }
        set->keys << run->keys;
    }
    // The closing entry gives the last row its height and the whole list its own. An empty set
    // still has the one entry 0, which fitHeight reads.
    set->tops.push_back(top);
    set->runs = std::move(runs);
    return set;
}

void SidebarList::showRows(std::vector<SidebarRow> rows, const QString &note)
{
    showRows(makeSidebarRowSet(std::move(rows)), note);
}

void SidebarList::showRows(std::shared_ptr<const SidebarRowSet> rows, const QString &note)
{
    m_set = rows ? std::move(rows) : makeSidebarRowSet({});
    if (note.isEmpty()) {
        if (m_note)
            m_note->hide();
    } else {
        if (!m_note) {
            m_note = smallLabel(note, this, 13, QFont::Normal, paletteMuted);
            m_note->setContentsMargins(8, 6, 8, 0);
            m_note->setObjectName(QStringLiteral("note"));
        }
        m_note->setText(note);
        // Placed before fitHeight runs, which counts the note's bottom edge in the list's height.
        m_note->setGeometry(sideSpace, 0, std::max(0, width() - 2 * sideSpace), m_note->sizeHint().height());
        m_note->show();
    }
    if (!fitHeight())
        placeRows(); // else the resize placed them
    // Setting even the same mark again repaints the box it was last painted in and the one its row
    // has now.
    if (m_mark)
        setMark(indexOf(m_mark->key) < 0 ? std::nullopt : m_mark); // the marked row may have moved
}

// Pieces pair with rows by position: with three rows and four pieces, the fourth is deleted. A row
// without a piece falls back on the kept widget or the maker.
void SidebarList::setRows(const std::vector<SidebarRow> &rows, const QList<QWidget *> &pieces)
{
    // Every piece given up front replaces the one kept for its key.
    for (qsizetype i = 0; i < pieces.size() && i < qsizetype(rows.size()); ++i) {
        const QString key = treeNodeKey(rows[size_t(i)]);
        // A widget handed in again for its own key must not be deleted, hence the comparison.
        if (QWidget *old = m_pieces.value(key); old && old != pieces[i]) {
            old->hide();
            old->deleteLater();
        }
        pieces[i]->setParent(this);
        pieces[i]->setObjectName(key);
        m_pieces.insert(key, pieces[i]);
    }
    for (qsizetype i = qsizetype(rows.size()); i < pieces.size(); ++i)
        pieces[i]->deleteLater(); // a note: shown by the list itself
    showRows(rows);
}

// A false result means the caller has to place the rows itself.
bool SidebarList::fitHeight()
{
    const int rowsHeight = m_set->tops.back();
    const int total =
        m_note && !m_note->isHidden() ? std::max(rowsHeight, m_note->geometry().bottom() + 1) : rowsHeight;
    setMinimumHeight(total); // the scroll area keeps the list at least this tall
    const int viewport = parentWidget() ? parentWidget()->height() : 0;
    // Filling the viewport at least lets the empty space under a short list still take the
    // pointer.
    const int wanted = std::max(total, viewport);
    if (height() == wanted)
        return false;
    resize(width(), wanted);
    return isVisible(); // a hidden widget gets its resize event only when shown
}

QRect SidebarList::boxAt(qsizetype index) const
{
    const size_t i = size_t(index);
    const std::vector<int> &tops = m_set->tops;
    // The index must be a valid row: the height is the distance to the next top, which for the
    // last row is the closing entry.
    return {sideSpace, tops[i], std::max(0, width() - 2 * sideSpace), tops[i + 1] - tops[i]};
}

int SidebarList::indexOf(const QString &key) const
{
    return int(m_set->keys.indexOf(key));
}

// Returns the row's widget, made or refreshed and put in its box, but leaves showing it to the
// caller. A new piece is hidden by the change of parent.
QWidget *SidebarList::pieceAt(qsizetype index)
{
    // These refer into m_set, so the maker and the refresher must not cause another set to be
    // shown while they run.
    const QString &key = m_set->keys[index];
    const SidebarRow &row = *m_set->rows[size_t(index)];
    QWidget *piece = m_pieces.value(key);
    if (piece) {
        if (m_makers.refresh)
            m_makers.refresh(piece, row);
    } else {
        if (!m_makers.make)
            return nullptr;
        piece = m_makers.make(row);
        if (!piece)
            return nullptr;
        piece->setParent(this);
        piece->setObjectName(key);
        m_pieces.insert(key, piece);
    }
    const QRect box = boxAt(index);
    if (piece->geometry() != box)
        piece->setGeometry(box);
    // Covers a dragged row whose widget is only made during the drag; dimDraggedRow reaches only
    // one that exists at the start. endDrag takes the effect off.
    if (m_dragged && key == draggedKey() && !piece->graphicsEffect()) {
        // The dragged row keeps its place at 40 %.
        auto *effect = new QGraphicsOpacityEffect(piece);
        effect->setOpacity(0.4);
        piece->setGraphicsEffect(effect);
    }
    return piece;
}

void SidebarList::placeRows()
{
    // The part of the list in view and two rows beyond it each way; scrolling places
    // the rows it brings in as the list moves.
    QRect seen = rect();
    // The scroll area moves the list upwards, so y() is negative: at -300 the part in view starts
    // at 300. Outside a scroll area the whole list counts as seen.
    if (QWidget *viewport = parentWidget(); viewport && scrollArea())
        seen = QRect(QPoint(0, -y()), QSize(width(), viewport->height()));
    const int reach = 2 * SidebarAppRow::rowHeight;
    const int from = seen.top() - reach;
    const int to = seen.bottom() + reach;
    const std::vector<int> &tops = m_set->tops;
    const auto rowCount = qsizetype(m_set->rows.size());
    // Finds the row that holds the upper limit. With tops 0, 40, 80 and the end 120, a limit of 50
    // finds 80 and steps back to row 1. A limit above the list gives -1, raised to 0 below.
    qsizetype first = qsizetype(std::upper_bound(tops.begin(), tops.end() - 1, from) - tops.begin()) - 1;
    first = std::max<qsizetype>(first, 0);
    QList<QPointer<QWidget>> placed;
    QSet<QWidget *> inReach;
    for (qsizetype i = first; i < rowCount && tops[size_t(i)] <= to; ++i) {
        if (QWidget *piece = pieceAt(i)) {
            placed << piece;
            inReach.insert(piece);
        }
    }
    for (const QPointer<QWidget> &piece : std::as_const(m_placed))
        if (piece && !inReach.contains(piece))
            piece->hide();
    // isHidden tells the piece's own state; isVisible would be false for every piece while the
    // list itself is hidden.
    for (const QPointer<QWidget> &piece : std::as_const(placed))
        if (piece->isHidden())
            piece->show();
    m_placed = placed;
    dropFarPieces();
}

void SidebarList::dropFarPieces()
{
    // Rows that went away stay hidden for when they come back (a search erased); a long
    // session with many gone keeps only so many.
    constexpr qsizetype keptHidden = 400;
    // With 450 pieces and 40 placed, 410 are over the limit and the sweep runs. It drops every
    // hidden piece whose key has left the set, but keeps hidden ones of current rows, so more than
    // 400 may remain.
    if (m_pieces.size() - m_placed.size() <= keptHidden)
        return;
    const QSet<QString> shown(m_set->keys.begin(), m_set->keys.end());
    for (auto it = m_pieces.begin(); it != m_pieces.end();) {
        QWidget *piece = it.value();
        if (!piece || (piece->isHidden() && !shown.contains(it.key()))) {
            if (piece)
                piece->deleteLater();
            it = m_pieces.erase(it);
        } else {
            ++it;
        }
    }
}

QWidget *SidebarList::rowWidget(const QString &key) const
{
    catchUp();
    const int index = indexOf(key);
    if (index < 0)
        return nullptr;
    // A row far from view has no widget until asked for; asked, it gets one at its place.
    auto *self = const_cast<SidebarList *>(this);
    QWidget *piece = self->pieceAt(index);
    if (piece && piece->isHidden()) {
        piece->show();
        // Recorded as placed so that the next placeRows hides it again if it is out of reach.
        self->m_placed << piece;
    }
    return piece;
}

std::optional<SidebarRow> SidebarList::rowOf(const QString &key) const
{
    catchUp();
    const int index = indexOf(key);
    if (index < 0)
        return std::nullopt;
    // A copy, so the caller can keep it after the set is replaced; endDrag relies on this for its
    // target.
    return *m_set->rows[size_t(index)];
}

QRect SidebarList::rowBox(const QString &key) const
{
    catchUp();
    const int index = indexOf(key);
    return index < 0 ? QRect() : boxAt(index);
}

QString SidebarList::noteText() const
{
    catchUp();
    return m_note && !m_note->isHidden() ? m_note->text() : QString();
}

QString SidebarList::keyAt(const QPoint &point) const
{
    catchUp();
    const std::vector<int> &tops = m_set->tops;
    if (m_set->rows.empty() || point.x() < sideSpace || point.x() >= width() - sideSpace || point.y() < 0)
        return {};
    // A point on a border belongs to the lower row: with tops 0, 40 and 80, y = 40 gives row 1. At
    // y = 80 the index equals the row count, and the check below returns no key.
    const auto next = std::upper_bound(tops.begin(), tops.end(), point.y());
    const qsizetype index = qsizetype(next - tops.begin()) - 1;
    if (index < 0 || index >= qsizetype(m_set->rows.size()))
        return {};
    return m_set->keys[index];
}

void SidebarList::moveEvent(QMoveEvent *event)
{
    QWidget::moveEvent(event);
    placeRows(); // scrolled
}

void SidebarList::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (m_note)
        m_note->resize(std::max(0, width() - 2 * sideSpace), m_note->height());
    placeRows();
}

void SidebarList::showEvent(QShowEvent *event)
{
    // The filter follows the list to a new parent, and is taken off the old one so that its
    // resizes no longer place rows here.
    QWidget::showEvent(event);
    // The viewport growing shows more rows without the list changing size.
    if (QWidget *viewport = parentWidget(); viewport && viewport != m_watchedViewport) {
        if (m_watchedViewport)
            m_watchedViewport->removeEventFilter(this);
        viewport->installEventFilter(this);
        m_watchedViewport = viewport;
    }
    fitHeight();
    placeRows();
}

bool SidebarList::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_watchedViewport && event->type() == QEvent::Resize)
        placeRows();
    // The resize is only observed; the viewport still handles it.
    return QWidget::eventFilter(watched, event);
}

// Climbs through all parents, as the list's direct parent is the area's viewport. Null outside a
// scroll area, where a drag does not scroll.
QScrollArea *SidebarList::scrollArea() const
{
    for (QWidget *at = parentWidget(); at; at = at->parentWidget())
        if (auto *area = qobject_cast<QScrollArea *>(at))
            return area;
    return nullptr;
}

} // namespace quorvel
