#include "app/ui/settings_page/rows_panel.h"

#include "app/ui/core/paint_basics.h"
#include "app/ui/core/theme_scope.h"

#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>

namespace quorvel {

RowsPanel::RowsPanel(const QList<QWidget *> &rows, QWidget *parent) : QWidget(parent), m_rows(rows)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    for (QWidget *row : rows)
        column->addWidget(row);
}

void RowsPanel::paintEvent(QPaintEvent *)
{
    if (rect().isEmpty())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(paletteFaintFill(this));
    // A tall panel's ground filled at once would be shared out among the engine's threads.
    const QRectF ground(rect());
    const double radius = std::min(cornerRadius, std::min(ground.width(), ground.height()) / 2);
    drawRoundedRectOnPaintingThread(painter, ground, radius);
}

} // namespace quorvel
