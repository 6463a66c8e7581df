#include "app/ui/marks/empty_states.h"

#include "app/ui/core/theme_scope.h"
#include "app/ui/core/wrapped_label.h"

#include <QPainter>
#include <QPainterPath>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace quorvel {

namespace {

// A centred wrapped label in the app font and line height, its colour by role following the
// theme. It lays its own words out: shaped once, where a rich text would lay its document
// out again for each width a layout asks. The text given stays as its "plainText".
WrappedLabel *textLabel(const QString &text, double pixels, int weight, PaletteRole role, double lineHeight)
{
    auto *label = new WrappedLabel(pixels, weight, role, lineHeight);
    label->setProperty("plainText", text);
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    // A line break is kept as one: such a text goes to the rich text beneath.
    if (text.contains(QLatin1Char('\n')))
        label->setRichText(text.toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br>")));
    else
        label->setPlainText(text);
    return label;
}

QWidget *centredIn(QVBoxLayout *layout, QWidget *piece)
{
    layout->addWidget(piece, 0, Qt::AlignHCenter);
    return piece;
}

} // namespace

IconTile::IconTile(AppIcon icon, int side, std::optional<QRgb> colour, QWidget *parent)
    : QWidget(parent)
    , m_icon(icon)
    , m_colour(colour)
{
    setFixedSize(side, side);
}

QColor IconTile::colour() const
{
    return m_colour ? QColor::fromRgba(*m_colour) : paletteTextSecondary(this);
}

void IconTile::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double side = width();
    QColor fill = colour();
    fill.setAlphaF(fill.alphaF() * 0.14f);
    QPainterPath tile;
    tile.addRoundedRect(QRectF(rect()), 0.3 * side, 0.3 * side);
    painter.fillPath(tile, fill);
    const double icon = 0.5 * side;
    paintIcon(painter, m_icon, QRectF((side - icon) / 2, (side - icon) / 2, icon, icon), colour());
}

EmptyState::EmptyState(AppIcon icon, const QString &title, const QString &message, QWidget *action, QWidget *parent)
    : QWidget(parent)
    , m_column(new QWidget)
{
    m_column->setMaximumWidth(maxWidth);
    auto *column = new QVBoxLayout(m_column);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_tile = new IconTile(icon, 48);
    centredIn(column, m_tile);
    column->addSpacing(16);
    m_title = textLabel(title, 17, 600, PaletteRole::text, 1.0);
    column->addWidget(m_title);
    column->addSpacing(6);
    m_message = textLabel(message, 13, 400, PaletteRole::textSecondary, 1.5);
    column->addWidget(m_message);
    if (action) {
        column->addSpacing(18);
        centredIn(column, action);
    }
    // Centred without alignment flags, so the column's wrapped lines get the height they ask.
    m_column->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(m_column, 100);
    row->addStretch(1);
    auto *outer = new QVBoxLayout(this);
    outer->addStretch();
    outer->addLayout(row);
    outer->addStretch();
}

EmptyChartNotice::EmptyChartNotice(const QString &title, const QString &detail, QWidget *parent) : QWidget(parent)
{
    setMaximumWidth(EmptyState::maxWidth);
    auto *column = new QVBoxLayout(this);
    column->setSpacing(0);
    column->addStretch();
    m_tile = new IconTile(AppIcon::showChart, 36);
    centredIn(column, m_tile);
    column->addSpacing(10);
    m_title = textLabel(title, 14, 600, PaletteRole::text, 1.0);
    column->addWidget(m_title);
    if (!detail.isEmpty()) {
        column->addSpacing(4);
        m_detail = textLabel(detail, 12, 400, PaletteRole::textSecondary, 1.4);
        column->addWidget(m_detail);
    }
    column->addStretch();
}

} // namespace quorvel
