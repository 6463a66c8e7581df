#include "app/ui/marks/empty_states.h"

#include "app/ui/core/app_fonts.h"
#include "app/ui/core/theme_scope.h"

#include <QEvent>
#include <QHash>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace quorvel {

namespace {

// A rich-text label that measures each width once. Every new width asked lays the whole
// document out again and repaints the label, and a layout asks the same few widths over
// and over (its own pass, the page's, each sibling's change): a repaint of unchanged
// pixels each time. The heights stay until the text or the font changes.
class MeasuredLabel : public QLabel
{
public:
    int heightForWidth(int width) const override
    {
        if (const auto kept = m_heights.constFind(width); kept != m_heights.cend())
            return *kept;
        const int height = QLabel::heightForWidth(width);
        m_heights.insert(width, height);
        return height;
    }

    void setMeasuredText(const QString &text)
    {
        if (text == this->text())
            return;
        m_heights.clear();
        setText(text);
    }

protected:
    void changeEvent(QEvent *event) override
    {
        if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
            m_heights.clear();
        QLabel::changeEvent(event);
    }

private:
    mutable QHash<int, int> m_heights;
};

// A centred label in the app font; the line height comes from the document's line-height.
// Its text and colour are set by colourLabel, again whenever the theme at the label changes.
QLabel *textLabel(const QString &text, double pixels, int weight, PaletteRole role, double lineHeight)
{
    auto *label = new MeasuredLabel;
    label->setTextFormat(Qt::RichText);
    label->setProperty("plainText", text);
    label->setProperty("paletteRole", int(role));
    label->setProperty("lineHeight", lineHeight);
    label->setFont(LogicalFont(pixels, weight).font());
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    label->setWordWrap(true);
    return label;
}

void colourLabel(QLabel *label)
{
    if (!label)
        return;
    const QColor colour = paletteOf(label).colour(PaletteRole(label->property("paletteRole").toInt()));
    const QString text =
        label->property("plainText").toString().toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br>"));
    static_cast<MeasuredLabel *>(label)->setMeasuredText(
        QStringLiteral("<div style=\"line-height:%1%; color:%2\">%3</div>")
            .arg(int(label->property("lineHeight").toDouble() * 100))
            .arg(colour.name(QColor::HexArgb), text));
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
    refreshColours();
}

void EmptyState::refreshColours()
{
    colourLabel(m_title);
    colourLabel(m_message);
}

void EmptyState::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ParentChange)
        refreshColours();
    QWidget::changeEvent(event);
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
    refreshColours();
}

void EmptyChartNotice::refreshColours()
{
    colourLabel(m_title);
    colourLabel(m_detail);
}

void EmptyChartNotice::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ParentChange)
        refreshColours();
    QWidget::changeEvent(event);
}

} // namespace quorvel
