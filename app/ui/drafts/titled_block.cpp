/*
 * Shows a heading with a chevron over indented content that unfolds and folds in height. A tap on
 * the heading toggles the block; setOpen records the state and sends one animation towards 1 or 0,
 * and each of its values reaches showReveal, which turns the chevron and caps the content's height
 * together. The content layout itself holds the list of pieces, so content() reads it back from
 * there. The heading keeps a resolved colour, which the block hands over again whenever its own
 * colour or the palette changes.
 */
#include "app/ui/drafts/titled_block.h"

#include "app/ui/core/animation.h"
#include "app/ui/core/app_fonts.h"
#include "app/ui/core/app_icons.h"
#include "app/ui/core/theme_scope.h"

#include <QEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace quorvel {

namespace {

const LogicalFont &headingFont()
{
    // Built at the first call and then shared, so sizeHint measures with the same font that
    // paintEvent draws.
    static const LogicalFont font(13, 600);
    return font;
}

constexpr int headingPadding = 4;
constexpr int chevronGap = 6;

} // namespace

TitledBlockHeading::TitledBlockHeading(QString title, std::function<void()> tap, QWidget *parent)
    : PressableControl(std::move(tap), parent)
    , m_title(std::move(title))
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAccessibleName(m_title);
}

void TitledBlockHeading::setTitle(const QString &title)
{
    m_title = title;
    setAccessibleName(title);
    update();
}

void TitledBlockHeading::setColour(const QColor &colour)
{
    m_colour = colour;
    update();
}

void TitledBlockHeading::setTurn(double turn)
{
    m_turn = turn;
    update();
}

QSize TitledBlockHeading::sizeHint() const
{
    const double text = headingFont().horizontalAdvance(m_title, this);
    // The 1 added before int() cuts the fraction keeps the title from losing part of a pixel: a
    // text 50.4 wide gets 51.
    return QSize(int(headingPadding * 2 + chevronSide + chevronGap + text + 1), height);
}

void TitledBlockHeading::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = boxRect();
    paintHoverLayers(painter, boxShape().path(box));

    const QPointF centre(box.left() + headingPadding + chevronSide / 2.0, box.center().y());
    painter.save();
    // With the origin at the chevron's centre it turns in place: turn 0 points right, 1 points
    // down. The restore below keeps the title unturned.
    painter.translate(centre);
    painter.rotate(90 * m_turn);
    paintIcon(painter, AppIcon::chevronRight, QRectF(-chevronSide / 2.0, -chevronSide / 2.0, chevronSide, chevronSide),
              m_colour);
    painter.restore();

    const LogicalFont &font = headingFont();
    const double left = box.left() + headingPadding + chevronSide + chevronGap;
    const double room = box.right() - headingPadding - left;
    QFontMetricsF metrics(font.font(), this);
    // The metrics are of the unscaled font, so the room is divided by the scale first: 120 of room
    // at a scale of 1.2 would elide at 100.
    const QString shown = metrics.elidedText(m_title, Qt::ElideRight, room / font.scale());
    painter.setPen(m_colour);
    // Centres the text's full height: with ascent 12 and height 16 the baseline lies (12 - 4) / 2
    // = 4 below the middle.
    const double baseline = box.center().y() + (font.ascent(this) - (font.height(this) - font.ascent(this))) / 2;
    font.drawText(painter, QPointF(left, baseline), shown);
    paintFocusHalo(painter);
}

TitledBlock::TitledBlock(const QString &title, const QList<QWidget *> &content, std::optional<QColor> colour,
                         QWidget *parent)
    : QWidget(parent)
    , m_heading(new TitledBlockHeading(
          title, [this] { toggle(); }, this))
    , m_contentArea(new QWidget(this))
    , m_contentLayout(new QVBoxLayout(m_contentArea))
    , m_reveal(new Animation(std::chrono::milliseconds(openMilliseconds), CubicCurve{0.2, 0, 0, 1}, 0, this))
    , m_colour(colour)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    column->addWidget(m_heading);
    column->addWidget(m_contentArea);
    m_contentLayout->setContentsMargins(contentIndent, 0, 0, 0);
    m_contentLayout->setSpacing(6);
    // Matches the animation's starting value of 0, as no value has been reported yet.
    m_contentArea->hide();
    m_heading->setColour(this->colour());
    connect(m_reveal, &Animation::valueChanged, this, &TitledBlock::showReveal);
    setContent(content);
}

void TitledBlock::setTitle(const QString &title)
{
    m_heading->setTitle(title);
}

void TitledBlock::setColour(std::optional<QColor> colour)
{
    m_colour = colour;
    m_heading->setColour(this->colour());
}

QColor TitledBlock::colour() const
{
    return m_colour.value_or(paletteTextSecondary(this));
}

void TitledBlock::setContent(const QList<QWidget *> &content)
{
    // content() gives a separate list, so taking pieces out of the layout does not disturb this
    // loop.
    for (QWidget *old : this->content())
        if (!content.contains(old)) {
            m_contentLayout->removeWidget(old);
            old->deleteLater();
        }
    for (int i = 0; i < content.size(); ++i) {
        QWidget *piece = content[i];
        // Taking a kept piece out before inserting it avoids a second entry and puts it in its new
        // order: A, B becomes B, A.
        m_contentLayout->removeWidget(piece);
        m_contentLayout->insertWidget(i, piece);
    }
}

QList<QWidget *> TitledBlock::content() const
{
    QList<QWidget *> pieces;
    for (int i = 0; i < m_contentLayout->count(); ++i)
        if (QWidget *piece = m_contentLayout->itemAt(i)->widget())
            pieces.append(piece);
    return pieces;
}

void TitledBlock::setOpen(bool open)
{
    if (open == m_open)
        return;
    m_open = open;
    m_reveal->animateTo(open ? 1 : 0);
    // When the animation is not running after the call, its end value is shown directly.
    if (!m_reveal->isRunning())
        showReveal(m_reveal->value());
    emit openChanged(open);
}

void TitledBlock::showReveal(double progress)
{
    m_heading->setTurn(progress);
    if (progress <= 0) {
        m_contentArea->hide();
        m_contentArea->setMaximumHeight(QWIDGETSIZE_MAX);
        return;
    }
    m_contentArea->show();
    // Part way, a hint of 200 at 0.5 caps the area at 100; fully open the cap goes, so content may
    // grow later.
    m_contentArea->setMaximumHeight(progress >= 1 ? QWIDGETSIZE_MAX
                                                  : int(m_contentArea->sizeHint().height() * progress));
}

void TitledBlock::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // A block without a colour of its own takes it from the palette, so the heading's copy must be
    // renewed.
    if (event->type() == QEvent::PaletteChange)
        m_heading->setColour(colour());
}

} // namespace quorvel
