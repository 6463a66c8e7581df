/*
 * Builds a tile from the parts handed over and paints its small pieces by hand in palette colours.
 * The constructor lays out the head, and the body below it when unfolded; folding is fixed for the
 * life of the tile. Mouse events of the head come in through an event filter, which runs the tap
 * action and paints the hover. The text lines report when they are cut, and offerWholeTexts then
 * fills or empties the hints.
 */
#include "app/ui/settings/ai/ai_tile.h"

#include "app/ui/core/theme_scope.h"
#include "app/ui/marks/hover_hint.h"
#include "app/ui/settings_page/ellipsis_text.h"
#include "app/ui/core/wrapped_label.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace quorvel {

namespace {

constexpr int iconSize = 30;
constexpr int dotSize = 7;

// The switch has no default, so a compiler can warn when a new kind is added; until it gets a case
// it falls through to the muted colour, as "none" does.
PaletteRole roleOf(ConnectionStatusKind kind)
{
    switch (kind) {
    case ConnectionStatusKind::good:
        return PaletteRole::scoreHigh;
    case ConnectionStatusKind::warn:
        return PaletteRole::scoreMid;
    case ConnectionStatusKind::bad:
        return PaletteRole::scoreLow;
    case ConnectionStatusKind::none:
        break;
    }
    return PaletteRole::muted;
}

// The rounded square tinted with the icon's colour.
class IconTile : public QWidget
{
public:
    IconTile(AppIcon icon, QWidget *parent) : QWidget(parent), m_icon(icon) { setFixedSize(iconSize, iconSize); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor tint = paletteOf(this).colour(PaletteRole::textSecondary);
        // The full colour is copied before the alpha drops to 0.14, so the icon stays opaque on
        // its pale square.
        const QColor iconColour = tint;
        tint.setAlphaF(0.14);
        painter.setPen(Qt::NoPen);
        painter.setBrush(tint);
        painter.drawRoundedRect(rect(), iconSize * 0.3, iconSize * 0.3);
        // The icon takes half the side and sits in the middle: for 30 it is 15 wide and starts at
        // 7.5.
        const double half = iconSize / 2.0;
        paintIcon(painter, m_icon, QRectF(half / 2, half / 2, half, half), iconColour);
    }

private:
    AppIcon m_icon;
};

// The chevron, down when folded, up when unfolded.
class Chevron : public QWidget
{
public:
    Chevron(bool up, QWidget *parent) : QWidget(parent), m_up(up) { setFixedSize(18, 18); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        paintIcon(painter, m_up ? AppIcon::chevronUp : AppIcon::dropDown, QRectF(rect()),
                  paletteOf(this).colour(PaletteRole::textSecondary));
    }

private:
    bool m_up;
};

// The line under the head of an unfolded tile.
class BodyDivider : public QWidget
{
public:
    explicit BodyDivider(QWidget *parent) : QWidget(parent) { setFixedHeight(1); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        // 62 is the head's left margin 18, the icon's 30 and the gap of 14, so the line starts
        // under the title; 18 is the right margin. In a tile 400 wide it runs from 62 to 382.
        painter.fillRect(QRect(62, 0, width() - 62 - 18, 1), paletteOf(this).colour(PaletteRole::border));
    }
};

} // namespace

StatusBadge::StatusBadge(ConnectionStatus status, QWidget *parent) : QWidget(parent), m_status(std::move(status))
{
    setObjectName(QStringLiteral("statusBadge"));
    // The font is set on the widget itself, so that sizeHint and paintEvent measure the label with
    // the same metrics.
    QFont small = font();
    small.setPixelSize(12);
    small.setWeight(QFont::Medium);
    setFont(small);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

QColor StatusBadge::colour() const
{
    // Looked up at each call and not stored, so a repaint after a change of theme takes the new
    // colour.
    return paletteOf(this).colour(roleOf(m_status.kind));
}

QSize StatusBadge::sizeHint() const
{
    // The dot, a gap of 6 and the label: a label 50 wide asks for 63. paintEvent uses the same
    // offsets, so change both together.
    return {dotSize + 6 + fontMetrics().horizontalAdvance(m_status.label), fontMetrics().height()};
}

void StatusBadge::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor colour = this->colour();
    // Half of the ring's 1.5 pen falls outside the ellipse, so the ellipse starts 0.75 in and is
    // 5.5 wide; the ring then spans 0 to 7 across. The filled dot has no pen and stays 5.5 wide.
    const QRectF dot(0.75, (height() - dotSize) / 2.0, dotSize - 1.5, dotSize - 1.5);
    if (m_status.kind == ConnectionStatusKind::none) {
        painter.setPen(QPen(colour, 1.5));
        painter.setBrush(Qt::NoBrush);
    } else {
        painter.setPen(Qt::NoPen);
        painter.setBrush(colour);
    }
    painter.drawEllipse(dot);
    painter.setPen(colour);
    // The widget may be given less than its sizeHint; the label is then cut to what is left after
    // the dot.
    const QRect text(dotSize + 6, 0, width() - dotSize - 6, height());
    painter.drawText(text, Qt::AlignVCenter | Qt::AlignLeft,
                     fontMetrics().elidedText(m_status.label, Qt::ElideRight, text.width()));
}

AiTile::AiTile(AiTileParts parts, QWidget *body, QWidget *parent)
    : QWidget(parent)
    , m_parts(std::move(parts))
    , m_head(new QWidget(this))
    , m_body(body)
{
    // The parts have been moved into m_parts, so everything from here on reads the member and not
    // the argument.
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_head->setObjectName(QStringLiteral("aiTileHead"));
    m_head->setCursor(Qt::PointingHandCursor);
    m_head->setMinimumHeight(30);
    // The head is a plain QWidget, so its clicks and hovers are caught here. Mouse events its
    // children ignore are passed up to it by Qt and count as clicks on the head too.
    m_head->installEventFilter(this);
    auto *row = new QHBoxLayout(m_head);
    row->setContentsMargins(18, 11, 18, 11);
    row->setSpacing(0);
    row->addWidget(new IconTile(m_parts.icon, m_head), 0, Qt::AlignTop);
    row->addSpacing(14);

    // The title block: the title with its tag, the subtitle, the badge. Beside a line at
    // the right it keeps three fifths of the free width and the line the other two; its
    // texts stay on one line each, cut with an ellipsis, and a hover over the block shows
    // them whole while either is cut.
    m_texts = new QWidget(m_head);
    m_texts->setObjectName(QStringLiteral("aiTileTexts"));
    // Ignored keeps a long title from widening the tile: the block's width comes from its stretch
    // in the row alone.
    m_texts->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    auto *texts = new QVBoxLayout(m_texts);
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(2);
    auto *titleLine = new QHBoxLayout;
    titleLine->setSpacing(8);
    m_title = new EllipsisText(13, 500, PaletteRole::text, 1.3, 1, m_texts);
    m_title->setObjectName(QStringLiteral("aiTileTitle"));
    m_title->setText(m_parts.title);
    titleLine->addWidget(m_title, 0);
    if (!m_parts.tag.isEmpty()) {
        // The tag stands right beside the title.
        auto *tag = new WrappedLabel(11, 600, PaletteRole::scoreHigh, 1, m_texts);
        tag->setObjectName(QStringLiteral("aiTileTag"));
        // The label reads rich text, so the tag is escaped to show characters such as < and & as
        // they are.
        tag->setRichText(m_parts.tag.toHtmlEscaped());
        tag->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
        titleLine->addWidget(tag, 0);
    }
    // The stretch takes the width the title leaves free, which keeps the tag next to the title and
    // not at the far end.
    titleLine->addStretch(1);
    texts->addLayout(titleLine);
    if (!m_parts.subtitle.isEmpty()) {
        m_subtitle = new EllipsisText(12, 400, PaletteRole::textSecondary, 1.35, 1, m_texts);
        m_subtitle->setObjectName(QStringLiteral("aiTileSubtitle"));
        m_subtitle->setText(m_parts.subtitle);
        texts->addWidget(m_subtitle);
    }
    if (m_parts.badge) {
        m_badge = new StatusBadge(*m_parts.badge, m_texts);
        texts->addWidget(m_badge);
    }
    // The hint has to exist before offerWholeTexts can run, so it is made ahead of the
    // connections.
    m_hint = new HoverHint(m_texts);
    connect(m_title, &EllipsisText::cutChanged, this, &AiTile::offerWholeTexts);
    if (m_subtitle)
        connect(m_subtitle, &EllipsisText::cutChanged, this, &AiTile::offerWholeTexts);
    const bool hasTrailing = !m_parts.trailing.isEmpty();
    // Margins, icon, gaps and chevron take 106, so a tile 606 wide shares out 500: 300 for this
    // block and 200 for the line at the right. Without that line the block gets it all.
    row->addWidget(m_texts, hasTrailing ? 3 : 1);
    if (hasTrailing) {
        // At most two lines at the end of the row, whole in its own hint when cut.
        m_trailing = new EllipsisText(12, 400, PaletteRole::textSecondary, 1.35, 2, m_head);
        m_trailing->setObjectName(QStringLiteral("aiTileTrailing"));
        m_trailing->setText(m_parts.trailing);
        m_trailing->setAlignment(Qt::AlignRight);
        // The policy is copied and changed in its horizontal part alone, so the label keeps its
        // own vertical behaviour.
        QSizePolicy share = m_trailing->sizePolicy();
        share.setHorizontalPolicy(QSizePolicy::Ignored);
        m_trailing->setSizePolicy(share);
        m_trailingHint = new HoverHint(m_trailing);
        connect(m_trailing, &EllipsisText::cutChanged, this, &AiTile::offerWholeTexts);
        row->addWidget(m_trailing, 2);
    }
    // Until the row is laid out the texts' widths mean nothing; from then on each change of
    // their cut is told.
    offerWholeTexts();
    row->addSpacing(8);
    row->addWidget(new Chevron(m_parts.unfolded, m_head), 0, Qt::AlignVCenter);
    column->addWidget(m_head);

    // An unfolded tile takes the body over: the holder becomes its parent and deletes it with the
    // tile. The left inset of 62 lines it up with the title.
    if (m_body && m_parts.unfolded) {
        column->addWidget(new BodyDivider(this));
        auto *holder = new QWidget(this);
        auto *inset = new QVBoxLayout(holder);
        inset->setContentsMargins(62, 12, 18, 16);
        m_body->setParent(holder);
        inset->addWidget(m_body);
        column->addWidget(holder);
    } else if (m_body) {
        // A folded tile hides the body but neither lays it out nor changes its parent.
        m_body->hide();
    }
}

bool AiTile::isTitleBlockCut() const
{
    // m_subtitle is null when the parts have no subtitle.
    return m_title->isCut() || (m_subtitle && m_subtitle->isCut());
}

void AiTile::offerWholeTexts()
{
    // The title and, under it, the subtitle, both whole.
    QStringList whole{m_parts.title};
    if (!m_parts.subtitle.isEmpty())
        whole << m_parts.subtitle;
    // One cut line is enough to offer both: with the title whole and the subtitle cut, the hint
    // still shows the two. An empty text takes the hint back once they fit again.
    m_hint->setText(isTitleBlockCut() ? whole.join(QLatin1Char('\n')) : QString());
    if (m_trailing)
        m_trailingHint->setText(m_trailing->isCut() ? m_parts.trailing : QString());
}

void AiTile::tap()
{
    // A tile without an action is allowed; calling an empty std::function would throw.
    if (m_parts.onTap)
        m_parts.onTap();
}

bool AiTile::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_head) {
        // The release counts, not the press, and it must fall inside the head, so dragging off the
        // head before letting go cancels the click. Nothing of the tile is touched after tap(),
        // because the action may lead the caller to replace it.
        if (event->type() == QEvent::MouseButtonRelease &&
            static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton &&
            m_head->rect().contains(static_cast<QMouseEvent *>(event)->position().toPoint())) {
            tap();
            return true;
        }
        if (event->type() == QEvent::Enter || event->type() == QEvent::Leave) {
            // The colour shows only while the background is filled, so leaving switches the fill
            // off. The event is not consumed and still reaches the head.
            m_head->setAutoFillBackground(event->type() == QEvent::Enter);
            QPalette palette = m_head->palette();
            palette.setColor(QPalette::Window, paletteOf(this).colour(PaletteRole::hover));
            m_head->setPalette(palette);
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace quorvel
