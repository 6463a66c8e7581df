#include "app/ui/settings_page/rows_panel.h"

#include "app/ui/core/surface_shape.h"
#include "app/ui/core/theme_scope.h"

#include <QPainter>
#include <QVBoxLayout>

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
    painter.fillPath(SurfaceShape::rounded(cornerRadius).path(QRectF(rect())), paletteFaintFill(this));
}

} // namespace quorvel
