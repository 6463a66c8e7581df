#include "app/ui/rivals/rival_rank_table.h"

#include "app/keywords/workspace/workspace_controller.h"
#include "app/texts/translation_settings.h"
#include "app/texts/translations.h"
#include "app/ui/core/theme_scope.h"
#include "app/ui/keywords/keyword_view_helpers.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace quorvel {

namespace {

QFont sizedFont(const QWidget *widget, double pixels, int weight)
{
    QFont font = widget->font();
    font.setPixelSize(qRound(pixels));
    font.setWeight(QFont::Weight(weight));
    return font;
}

QColor withAlpha(QColor colour, double alpha)
{
    colour.setAlphaF(alpha);
    return colour;
}

} // namespace

std::optional<int> rivalRankOf(const KeywordRow &row, const QString &storeId)
{
    const auto at = row.ranking.indexOf(storeId);
    return at < 0 ? std::nullopt : std::optional<int>(int(at) + 1);
}

QString rivalCellText(const KeywordRow &row, const QString &storeId)
{
    if (!row.day)
        return QStringLiteral("···");
    const auto rank = rivalRankOf(row, storeId);
    return rank ? QStringLiteral("#%1").arg(*rank) : QStringLiteral("–");
}

bool rivalOutranks(const KeywordRow &row, const QString &storeId)
{
    const auto rank = rivalRankOf(row, storeId);
    return row.day && rank && (!row.rank || *row.rank > *rank);
}

RivalRankTable::RivalRankTable(WorkspaceController &workspace, int labelWidth, QWidget *parent)
    : QWidget(parent)
    , m_workspace(workspace)
    , m_labelWidth(labelWidth)
{
    setObjectName(QStringLiteral("rivalRankTable"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(&workspace.rivalColumnOffset, &SharedValueBase::changed, this, [this] { update(); });
}

void RivalRankTable::setRows(std::vector<KeywordRow> rows)
{
    m_rows = std::move(rows);
    refit();
}

void RivalRankTable::setRivals(std::vector<KeywordStanding> rivals)
{
    m_rivals = std::move(rivals);
    refit();
}

void RivalRankTable::refit()
{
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
    update();
}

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

QRect RivalRankTable::backRect() const
{
    const RivalColumnWindow w = window();
    const int left = columnsLeft() + (w.shown + 1) * rivalColumnWidth;
    return QRect(left + 24, (headerHeight - 24) / 2, 19, 24);
}

QRect RivalRankTable::nextRect() const
{
    return backRect().translated(21, 0);
}

void RivalRankTable::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const auto &translations = texts::currentTranslations();
    const RivalColumnWindow w = window();
    const auto &app = m_workspace.openApp.value();

    // Headers: the app's (outlined in the high-score colour), then the rivals shown.
    painter.setFont(sizedFont(this, 11.5, 600));
    painter.setPen(paletteMuted(this));
    painter.drawText(QRect(sidePadding, 0, labelCellWidth(), headerHeight), Qt::AlignVCenter | Qt::AlignLeft,
                     translations.keywords().columns().keyword());
    const auto headerName = [&](const QString &name, int column, const QColor &colour) {
        const QRect box(columnsLeft() + column * rivalColumnWidth + 3, 6, rivalColumnWidth - 6, headerHeight - 12);
        QPainterPath path;
        path.addRoundedRect(QRectF(box), 7.84, 7.84);
        painter.setPen(QPen(colour, column == 0 ? 2 : 1));
        painter.drawPath(path);
        painter.setPen(paletteText(this));
        painter.drawText(box.adjusted(4, 0, -4, 0), Qt::AlignCenter,
                         QFontMetrics(painter.font()).elidedText(name, Qt::ElideRight, box.width() - 8));
    };
    headerName(app ? app->name : QString(), 0, paletteScoreHigh(this));
    for (int i = 0; i < w.shown; ++i)
        headerName(m_rivals[size_t(w.first + i)].rival.name, i + 1, paletteBorder(this));
    if (w.paged) {
        const int hidden = int(m_rivals.size()) - w.shown;
        const int pagerLeft = columnsLeft() + (w.shown + 1) * rivalColumnWidth;
        painter.setPen(paletteMuted(this));
        painter.setFont(sizedFont(this, 11, 600));
        painter.drawText(QRect(pagerLeft, 0, 24, headerHeight), Qt::AlignCenter, QStringLiteral("+%1").arg(hidden));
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
        painter.drawText(QRect(sidePadding, top, labelCellWidth() - 8, rowHeight), Qt::AlignVCenter | Qt::AlignLeft,
                         QFontMetrics(nameFont).elidedText(row.keyword.phrase, Qt::ElideRight, labelCellWidth() - 8));
        // The app's own place, bold in the main text colour.
        painter.setFont(sizedFont(this, 13.5, 700));
        painter.setPen(row.day ? (row.rank ? rankColour(this, row.rank) : paletteMuted(this)) : paletteMuted(this));
        painter.drawText(cellRect(r, 0), Qt::AlignCenter,
                         !row.day       ? QStringLiteral("···")
                             : row.rank ? QStringLiteral("#%1").arg(*row.rank)
                                        : QStringLiteral("–"));
        for (int i = 0; i < w.shown; ++i) {
            const QString &id = m_rivals[size_t(w.first + i)].rival.appId;
            const QRect cell = cellRect(r, i + 1);
            const bool ahead = rivalOutranks(row, id);
            if (ahead) {
                QPainterPath path;
                path.addRoundedRect(QRectF(cell.adjusted(6, 5, -6, -5)), 7, 7);
                painter.fillPath(path, withAlpha(paletteScoreMid(this), 0.12));
            }
            painter.setFont(sizedFont(this, 12.5, ahead ? 600 : 500));
            painter.setPen(ahead                      ? paletteScoreMid(this)
                               : rivalRankOf(row, id) ? paletteTextSecondary(this)
                                                      : paletteMuted(this));
            painter.drawText(cell, Qt::AlignCenter, rivalCellText(row, id));
        }
    }
}

void RivalRankTable::mousePressEvent(QMouseEvent *event)
{
    const QPoint point = event->position().toPoint();
    const RivalColumnWindow w = window();
    if (w.paged && backRect().contains(point) && w.first > 0) {
        m_workspace.setFirstRivalColumn(w.first - w.shown);
        return;
    }
    if (w.paged && nextRect().contains(point) && w.first + w.shown < int(m_rivals.size())) {
        m_workspace.setFirstRivalColumn(w.first + w.shown);
        return;
    }
    const int r = (point.y() - headerHeight) / rowHeight;
    if (point.y() >= headerHeight && r < int(m_rows.size()) && point.x() < columnsLeft() && m_rowAction)
        m_rowAction(m_rows[size_t(r)]);
}

} // namespace quorvel
