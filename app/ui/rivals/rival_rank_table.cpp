/*
 * Paints a table of keyword places for the open app and its followed rivals, and answers what a
 * keyword row says about one rival. Rows and rivals are set from outside; window() derives from
 * the width and the workspace's shared column offset which rivals are in sight, and the geometry
 * methods, painting and mouse handling all build on it. The rivals' heads are child widgets, so
 * anything that moves the columns must call placeHeads() as well as update(). Paging writes the
 * offset through the workspace, and the table redraws when that value reports a change.
 */
#include "app/ui/rivals/rival_rank_table.h"

#include "app/keywords/workspace/workspace_controller.h"
#include "app/texts/translation_settings.h"
#include "app/texts/translations.h"
#include "app/ui/core/paint_basics.h"
#include "app/ui/core/theme_scope.h"
#include "app/ui/keywords/keyword_view_helpers.h"
#include "app/ui/tasks/drawn_label.h"
#include "app/ui/rivals/rival_head.h"
#include "app/ui/rivals/rival_head_placement.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QToolTip>
#include <QPainter>
#include <QPainterPath>

namespace quorvel {

namespace {} // namespace

// Fields that are not copied here, such as stars, keep the defaults of AppCard.
AppCard rivalCardOf(const DBRivalItem &record)
{
    AppCard card;
    card.id = record.appId;
    card.name = record.name;
    card.subtitle = record.subtitle;
    card.developer = record.developer;
    card.iconUrl = record.iconUrl;
    card.ratings = record.ratings;
    card.installs = record.installs;
    card.installsBelow = record.installsBelow;
    return card;
}

// The ranking is a list of store ids in order of place: index 0 is place 1, and indexOf gives -1
// for an absent id, which becomes nullopt.
std::optional<int> rivalRankOf(const KeywordRow &row, const QString &storeId)
{
    const auto at = row.ranking().indexOf(storeId);
    return at < 0 ? std::nullopt : std::optional<int>(int(at) + 1);
}

// The day is tested first, because a row without one has no results and would otherwise read as if
// the rival were absent.
QString rivalCellText(const KeywordRow &row, const QString &storeId)
{
    if (!row.day())
        return QStringLiteral("···");
    const auto rank = rivalRankOf(row, storeId);
    return rank ? QStringLiteral("#%1").arg(*rank) : QStringLiteral("–");
}

// A smaller number is a better place: a rival at 3 outranks an app at 5 and also an app with no
// place. An equal place does not count, nor does any place in a row without a day.
bool rivalOutranks(const KeywordRow &row, const QString &storeId)
{
    const auto rank = rivalRankOf(row, storeId);
    return row.day() && rank && (!row.rank() || *row.rank() > *rank);
}

RivalRankTable::RivalRankTable(WorkspaceController &workspace, int labelWidth, QWidget *parent)
    : QWidget(parent)
    , m_workspace(workspace)
    , m_labelWidth(labelWidth)
{
    setObjectName(QStringLiteral("rivalRankTable"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Both calls are needed: placeHeads() moves the head widgets, and update() repaints the cells
    // under them.
    connect(&workspace.rivalColumnOffset, &SharedValueBase::changed, this, [this] {
        placeHeads();
        update();
    });
}

// A menu takes its callbacks and services when it is made, so existing heads must be built again
// to get the new ones.
void RivalRankTable::setFollowing(std::function<void(const AppCard &)> follow,
                                  std::function<void(const AppCard &)> unfollow, AppCardMenuServices services)
{
    m_follow = std::move(follow);
    m_unfollow = std::move(unfollow);
    m_services = std::move(services);
    rebuildHeads();
}

void RivalRankTable::rebuildHeads()
{
    // Deletion is deferred because a head may still be handling an event when the rebuild comes.
    // Hiding it first keeps the old head from showing over the new one until then.
    for (AppCardMenu *head : std::as_const(m_heads)) {
        head->hide();
        head->deleteLater();
    }
    m_heads.clear();
    const auto &translations = texts::currentTranslations();
    // One head per rival, in the order of m_rivals, off-page ones included. placeRivalHeads relies
    // on the index in m_heads being the index of the column.
    for (const KeywordStanding &standing : m_rivals) {
        const AppCard card = rivalCardOf(standing.rival);
        AppCardMenuInputs menu;
        menu.card = card;
        menu.marketCode = m_workspace.marketCode.value();
        menu.isRival = true;
        menu.setFollowing(m_follow, m_unfollow);
        menu.showName = true;
        menu.tooltip = translations.keywords().rivals().columnHint({card.name, standing.above, standing.ranked});
        auto *head = new AppCardMenu(std::move(menu), m_services, new RivalHead(card, false), this);
        head->setObjectName(QStringLiteral("rivalRankHead"));
        m_heads.append(head);
    }
    placeHeads();
}

void RivalRankTable::placeHeads()
{
    placeRivalHeads(m_heads, window(), [this](int shown) {
        // The window counts rivals from 0, but the table's column 0 is the open app's, so rival 0
        // stands in column 1. The inset leaves some air in the cell: a header of 40 gives a head
        // 32 high.
        const QRect cell(columnsLeft() + (shown + 1) * rivalColumnWidth, 0, rivalColumnWidth, headerHeight);
        return cell.adjusted(3, 4, -3, -4);
    });
}

void RivalRankTable::setRows(std::vector<KeywordRow> rows)
{
    m_rows = std::move(rows);
    refit();
}

// A new number of rivals can change the window and with it the column positions, so the heads are
// made and placed anew. New rows change just the height, which is why setRows leaves the heads
// alone.
void RivalRankTable::setRivals(std::vector<KeywordStanding> rivals)
{
    m_rivals = std::move(rivals);
    rebuildHeads();
    refit();
}

void RivalRankTable::refit()
{
    // The table does not scroll by itself, so its height follows the rows: 10 rows give 40 + 10 *
    // 36 = 400.
    setFixedHeight(headerHeight + rowHeight * int(m_rows.size()));
    updateGeometry();
    update();
}

QSize RivalRankTable::sizeHint() const
{
    return QSize(m_labelWidth + 2 * sidePadding + rivalColumnWidth * 3, headerHeight + rowHeight * int(m_rows.size()));
}

void RivalRankTable::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeHeads();
    update();
}

// Width that the cells do not use goes to the keyword cell, which pushes the columns to the right
// edge. At a width of 800, 764 lies between the paddings: cells of 400 leave 364 for the keyword,
// while cells of 600 would leave 164, so a label width of 236 wins.
int RivalRankTable::labelCellWidth() const
{
    const RivalColumnWindow w = window();
    const int cells = (w.shown + 1) * rivalColumnWidth + (w.paged ? rivalPagerWidth : 0);
    return std::max(m_labelWidth, width() - 2 * sidePadding - cells);
}

int RivalRankTable::columnsLeft() const
{
    return sidePadding + labelCellWidth();
}

// The room for rivals is what is left beside the minimum label width and the open app's column. It
// must start from m_labelWidth and not from labelCellWidth(), which itself calls window() and
// would recurse without end.
RivalColumnWindow RivalRankTable::window() const
{
    const double room = width() - 2 * sidePadding - m_labelWidth - rivalColumnWidth;
    return rivalColumnWindow(m_workspace.rivalColumnOffset.value(), int(m_rivals.size()), room);
}

QRect RivalRankTable::cellRect(int row, int shownColumn) const
{
    // Column 0 is the open app's.
    return QRect(columnsLeft() + shownColumn * rivalColumnWidth, headerHeight + row * rowHeight, rivalColumnWidth,
                 rowHeight);
}

// The first 24 pixels of the pager cell hold the count of hidden rivals, and the arrow follows,
// centred in height at (40 - 24) / 2 = 8. Painting and presses share this rectangle, but it has a
// meaning just while the window is paged.
QRect RivalRankTable::backRect() const
{
    const RivalColumnWindow w = window();
    const int left = columnsLeft() + (w.shown + 1) * rivalColumnWidth;
    return QRect(left + 24, (headerHeight - 24) / 2, 19, 24);
}

QRect RivalRankTable::nextRect() const
{
    // The step of 21 is the arrow's width of 19 and a gap of 2.
    return backRect().translated(21, 0);
}

void RivalRankTable::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The labels describe one paint, so without this clearing they would pile up with every
    // repaint.
    m_drawn.clear();
    const auto &translations = texts::currentTranslations();
    const RivalColumnWindow w = window();
    const auto &app = m_workspace.openApp.value();

    // Headers: the app's (outlined in the high-score colour), then the rivals shown.
    painter.setFont(sizedFont(this, 11.5, 600));
    painter.setPen(paletteMuted(this));
    m_drawn.push_back(paintLabelLines(painter, QRect(sidePadding, 0, labelCellWidth() - 8, headerHeight),
                                      Qt::AlignVCenter | Qt::AlignLeft, translations.keywords().columns().keyword(),
                                      2));
    // The open app's head, ringed; the competitors' are their menus' faces.
    if (app) {
        AppCard own;
        own.id = app->storeId.value_or(QString());
        own.name = app->name;
        own.iconUrl = app->iconUrl;
        paintRivalHead(painter, QRect(columnsLeft(), 0, rivalColumnWidth, headerHeight), own, true, std::nullopt, this);
    }
    // The count covers the rivals out of sight on both sides, not just those still to come: 8
    // rivals with 3 shown give "+5".
    if (w.paged) {
        const int hidden = int(m_rivals.size()) - w.shown;
        const int pagerLeft = columnsLeft() + (w.shown + 1) * rivalColumnWidth;
        painter.setPen(paletteMuted(this));
        painter.setFont(sizedFont(this, 11, 600));
        painter.drawText(QRect(pagerLeft, 0, 24, headerHeight), Qt::AlignCenter, QStringLiteral("+%1").arg(hidden));
        // These two conditions are the ones mousePressEvent tests, and must stay the same there,
        // so that an arrow drawn as enabled also reacts.
        const bool canBack = w.first > 0;
        const bool canNext = w.first + w.shown < int(m_rivals.size());
        for (const auto &[rect, enabled, glyph] : {std::tuple{backRect(), canBack, QStringLiteral("‹")},
                                                   std::tuple{nextRect(), canNext, QStringLiteral("›")}}) {
            if (enabled) {
                QPainterPath path;
                path.addRoundedRect(QRectF(rect), 6, 6);
                painter.fillPath(path, paletteFill(this));
            }
            painter.setPen(enabled ? paletteText(this) : paletteMuted(this));
            painter.setFont(sizedFont(this, 16, 600));
            painter.drawText(rect, Qt::AlignCenter, glyph);
        }
    }

    const QFont nameFont = sizedFont(this, 13, 500);
    for (int r = 0; r < int(m_rows.size()); ++r) {
        const KeywordRow &row = m_rows[size_t(r)];
        const int top = headerHeight + r * rowHeight;
        painter.setPen(QPen(paletteBorder(this), 1));
        painter.drawLine(sidePadding, top, width() - sidePadding, top);
        painter.setFont(nameFont);
        painter.setPen(paletteText(this));
        // A phrase cut short reads whole in its hint.
        m_drawn.push_back(paintLabelLines(painter, QRect(sidePadding, top, labelCellWidth() - 8, rowHeight),
                                          Qt::AlignVCenter | Qt::AlignLeft, row.keyword.phrase, 1, row.keyword.phrase));
        // The app's own place, bold in the main text colour.
        painter.setFont(sizedFont(this, 13.5, 700));
        // A row never searched and a row where the app has no place share the muted colour; the
        // text below tells them apart.
        painter.setPen(row.day() ? (row.rank() ? rankColour(this, row.rank()) : paletteMuted(this))
                                 : paletteMuted(this));
        painter.drawText(cellRect(r, 0), Qt::AlignCenter,
                         !row.day()       ? QStringLiteral("···")
                             : row.rank() ? QStringLiteral("#%1").arg(*row.rank())
                                          : QStringLiteral("–"));
        for (int i = 0; i < w.shown; ++i) {
            // i counts the rivals in sight, w.first + i finds the rival itself, and i + 1 is its
            // painted column. With first 3, i = 0 reads rival 3 and paints column 1.
            const QString &id = m_rivals[size_t(w.first + i)].rival.appId;
            const QRect cell = cellRect(r, i + 1);
            const bool ahead = rivalOutranks(row, id);
            if (ahead) {
                QPainterPath path;
                path.addRoundedRect(QRectF(cell.adjusted(6, 5, -6, -5)), 7, 7);
                painter.fillPath(path, withAlpha(paletteScoreMid(this), 0.12));
            }
            painter.setFont(sizedFont(this, 12.5, ahead ? 600 : 500));
            // Three steps of emphasis: ahead of the app, placed but not ahead, and neither. The
            // order matters, as a rival that is ahead also has a place.
            painter.setPen(ahead                      ? paletteScoreMid(this)
                               : rivalRankOf(row, id) ? paletteTextSecondary(this)
                                                      : paletteMuted(this));
            painter.drawText(cell, Qt::AlignCenter, rivalCellText(row, id));
        }
    }
}

bool RivalRankTable::event(QEvent *event)
{
    if (event->type() != QEvent::ToolTip)
        return QWidget::event(event);
    auto *help = static_cast<QHelpEvent *>(event);
    // Integer division rounds towards zero, so a point in the header, at y 30, also gives row 0.
    // The separate test against headerHeight is what keeps the header from answering for the first
    // row; y 100 gives 60 / 36 = row 1.
    const int r = (help->pos().y() - headerHeight) / rowHeight;
    if (help->pos().y() >= headerHeight && r < int(m_rows.size()) && help->pos().x() < columnsLeft())
        QToolTip::showText(help->globalPos(), m_rows[size_t(r)].keyword.phrase, this);
    else
        QToolTip::hideText();
    // The tooltip event ends here in both cases, so QWidget's own tooltip handling does not run
    // for this table.
    return true;
}

void RivalRankTable::mousePressEvent(QMouseEvent *event)
{
    const QPoint point = event->position().toPoint();
    const RivalColumnWindow w = window();
    if (w.paged && backRect().contains(point) && w.first > 0) {
        // Moves by a whole page: from first 3 with 3 shown, back asks for column 0 and next for
        // column 6. Nothing is redrawn here, since the constructor's connection to
        // rivalColumnOffset does that.
        m_workspace.setFirstRivalColumn(w.first - w.shown);
        return;
    }
    if (w.paged && nextRect().contains(point) && w.first + w.shown < int(m_rivals.size())) {
        m_workspace.setFirstRivalColumn(w.first + w.shown);
        return;
    }
    const int r = (point.y() - headerHeight) / rowHeight;
    // The action receives a reference into m_rows, which setRows() replaces, so an action that
    // leads to new rows must not use it afterwards.
    if (point.y() >= headerHeight && r < int(m_rows.size()) && point.x() < columnsLeft() && m_rowAction)
        m_rowAction(m_rows[size_t(r)]);
}

} // namespace quorvel
