/*
 * Stacks a caption over a box that holds the given value widget, and paints a rounded fill behind
 * both.
 */
#include "app/ui/keywords/stat_tile.h"

#include "app/ui/core/theme_scope.h"
#include "app/ui/keywords/line_label.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace quorvel {

StatTile::StatTile(const QString &caption, QWidget *value, QWidget *parent) : QWidget(parent), m_value(value)
{
    // The ignored width keeps a long caption or value from claiming more of the line than its
    // neighbours.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(12, 10, 10, 10);
    column->setSpacing(5);
    m_caption = new LineLabel(
        caption, 11, 400, [](const QWidget *w) { return paletteMuted(w); }, this);
    m_caption->setObjectName(QStringLiteral("caption"));
    m_caption->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    column->addWidget(m_caption);
    auto *box = new QWidget(this);
    // The fixed height keeps tiles equally tall whatever kind of value they hold.
    box->setFixedHeight(30);
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    // The box takes ownership of the value, so the widget is deleted with the tile and callers
    // must not delete it themselves.
    value->setParent(box);
    row->addWidget(value, 0, Qt::AlignLeft | Qt::AlignVCenter);
    row->addStretch(1);
    column->addWidget(box);
}

QString StatTile::caption() const
{
    return m_caption->text();
}

void StatTile::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(paletteFaintFill(this));
    painter.drawRoundedRect(QRectF(rect()), 10, 10);
}

} // namespace quorvel
