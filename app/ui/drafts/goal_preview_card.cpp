/*
 * Lays out two labels and two placeholder bars, and paints the border itself. The colours reach
 * the screen by two paths: the labels are given theirs and need them again when the theme changes,
 * while the border reads the palette at each paint.
 */
#include "app/ui/drafts/goal_preview_card.h"

#include "app/ui/core/plain_text_label.h"
#include "app/ui/core/text_colour.h"
#include "app/ui/core/theme_scope.h"
#include "app/ui/marks/placeholders.h"

#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace quorvel {

GoalPreviewCard::GoalPreviewCard(const QString &title, const QString &note, QWidget *parent)
    : QWidget(parent)
    , m_title(plainTextLabel(this, title, 14, 700, paletteText, true))
    , m_note(plainTextLabel(this, note, 12, 400, paletteTextSecondary, true))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(14, 12, 14, 14);
    column->setSpacing(6);
    column->addWidget(m_title);
    column->addWidget(m_note);
    column->addSpacing(4);
    // The order matters: bars() promises the longer one first.
    for (const int width : {180, 130}) {
        auto *bar = new SkeletonBar(width, 10, this);
        bar->setFixedSize(width, 10);
        m_bars.append(bar);
        column->addWidget(bar);
    }
    column->addStretch(1);
}

void GoalPreviewCard::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // Change events of other kinds stop here, so the labels are recoloured only when there are new
    // colours to take.
    if (!takesNewColours(event))
        return;
    setTextColour(m_title, paletteText(this));
    setTextColour(m_note, paletteTextSecondary(this));
}

void GoalPreviewCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(paletteBorder(this), 1));
    painter.setBrush(Qt::NoBrush);
    // A pen of width 1 is centred on its path, so the half pixel inset keeps the stroke inside the
    // widget and on whole pixels. A card 100 wide gets its path from 0.5 to 99.5, and the stroke
    // covers 0 to 1 and 99 to 100.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
}

} // namespace quorvel
