/*
 * Opens a box of text after the pointer has rested on a widget, and lays out, places and paints
 * that box. HoverHint listens to its target's events, runs the wait and builds a new HintBubble
 * for each showing, so a box never changes its content. A hint of parts is broken into placed
 * lines once, in the constructor; a plain hint is wrapped again whenever its size or its painting
 * needs it. Size and painting repeat the same fonts, line heights and paddings and must be changed
 * together.
 */
#include "app/ui/marks/hover_hint.h"

#include "app/ui/core/app_fonts.h"
#include "app/ui/core/theme_scope.h"
#include "app/ui/plots/glass_painters.h"

#include <QEvent>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace quorvel {

namespace {
constexpr double maxWidth = 340;
constexpr double padding = 10;
constexpr double textPixels = 12;
constexpr double detailPixels = 11;

// Empty lines are kept, so a blank line in a hint still takes up a row.
QStringList textLines(const QString &text)
{
    return text.split(QLatin1Char('\n'));
}

// A hint of parts: the room above and below its lines, the bullet's indent, the space
// before the heading and after the subtitle.
constexpr double contentPadding = 8;
constexpr double bulletIndent = 12;
constexpr double headingSpace = 8;
constexpr double subtitleSpace = 4;

// Measuring and painting both take the font from here, so a line is drawn with the font it was
// wrapped for.
LogicalFont fontOf(HintBubble::Role role)
{
    switch (role) {
    case HintBubble::Role::title:
        return LogicalFont(12.5, 600);
    case HintBubble::Role::subtitle:
        return LogicalFont(11.5, 400);
    case HintBubble::Role::bullet:
        return LogicalFont(textPixels, 400);
    case HintBubble::Role::emphasisedBullet:
        return LogicalFont(textPixels, 600);
    case HintBubble::Role::heading:
        return LogicalFont(11.5, 600);
    }
    return LogicalFont(textPixels, 400);
}

double lineHeightOf(HintBubble::Role role)
{
    // A title line takes 12.5 * 1.4 = 17.5.
    return fontOf(role).pixelSize() * 1.4;
}

bool isBullet(HintBubble::Role role)
{
    return role == HintBubble::Role::bullet || role == HintBubble::Role::emphasisedBullet;
}

// The text broken into lines of the width; past `most` lines the rest is cut to one line
// with an ellipsis. Line breaks in the text count as blanks.
QStringList wrappedLines(const QString &text, const LogicalFont &font, double width, int most)
{
    QString flat = text;
    flat.replace(QLatin1Char('\n'), QLatin1Char(' '));
    // The layout works in the units of the font itself, before scaling, so the width is converted
    // once here.
    const double fontWidth = width / font.scale();
    QTextLayout layout(flat, font.font());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QStringList lines;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // The width must be set before the line's length is read, since setting it is what decides
        // where the line ends.
        line.setLineWidth(fontWidth);
        // The last line allowed takes everything that is left, not just what fits. With a most of
        // 4, three lines are broken normally and the fourth is cut from the whole remaining text,
        // so the ellipsis shows that something is missing.
        if (lines.size() == most - 1) {
            const QString rest = flat.mid(line.textStart()).trimmed();
            lines << QFontMetricsF(font.font()).elidedText(rest, Qt::ElideRight, fontWidth);
            break;
        }
        lines << flat.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    return lines;
}
} // namespace

// The hint is a child of its target, so it needs no other owner and m_target stays valid for as
// long as the hint is in use.
HoverHint::HoverHint(QWidget *target, const QString &text, const QString &detail)
    : QObject(target)
    , m_target(target)
    , m_text(text)
    , m_detail(detail)
{
    // Makes Qt send HoverEnter and HoverLeave as well, which the filter handles like Enter and
    // Leave.
    target->setAttribute(Qt::WA_Hover);
    target->installEventFilter(this);
    connect(&m_wait, &ClockWait::elapsed, this, &HoverHint::show);
}

HoverHint::HoverHint(QWidget *target, std::function<HintContent()> content) : HoverHint(target)
{
    m_content = std::move(content);
}

HoverHint::~HoverHint()
{
    hide();
}

void HoverHint::setText(const QString &text, const QString &detail)
{
    // This has no effect on what is drawn while m_content is set, since show() prefers the content
    // function.
    m_text = text;
    m_detail = detail;
    // An open box cannot take new text, so it is replaced without a new wait. If the hint has
    // become empty, show() returns early and the box stays closed.
    if (isShown()) {
        hide();
        show();
    }
}

void HoverHint::setContent(std::function<HintContent()> content)
{
    m_content = std::move(content);
    if (isShown()) {
        hide();
        show();
    }
}

bool HoverHint::isShown() const
{
    // The pointer clears itself when the box is destroyed elsewhere, and the hint then counts as
    // not shown.
    return m_bubble && m_bubble->isVisible();
}

QWidget *HoverHint::bubble() const
{
    return isShown() ? m_bubble.data() : nullptr;
}

bool HoverHint::eventFilter(QObject *watched, QEvent *event)
{
    // The filter sits on the target and, while the box shows, on its containers. A move of either
    // shifts the target within the window, so the box is placed again.
    const bool moves = event->type() == QEvent::Move || event->type() == QEvent::Resize;
    if (moves && isShown())
        m_bubble->place();
    // Hiding a container hides the target with it.
    if (watched != m_target && event->type() == QEvent::Hide)
        hide();
    if (watched == m_target) {
        switch (event->type()) {
        case QEvent::Enter:
        case QEvent::HoverEnter:
            // Enter and HoverEnter can both arrive for one entry; checking the running wait keeps
            // the second from starting it over.
            if (hasHint() && !isShown() && !m_wait.isActive())
                m_wait.start(delay);
            break;
        case QEvent::Leave:
        case QEvent::HoverLeave:
        case QEvent::MouseButtonPress:
        case QEvent::Hide:
            // Without this, a pointer that left after 300 ms would still get the box at 450 ms.
            m_wait.stop();
            hide();
            break;
        default:
            break;
        }
    }
    return QObject::eventFilter(watched, event);
}

void HoverHint::show()
{
    // Things may have changed during the wait: the text may have been emptied or the target
    // hidden.
    if (!hasHint() || !m_target->isVisible())
        return;
    m_bubble = m_content ? new HintBubble(m_content(), m_target) : new HintBubble(m_text, m_detail, m_target);
    // Resizing comes before placing because place() reads the box from the widget's current size.
    m_bubble->resize(m_bubble->sizeHint());
    m_bubble->place();
    m_bubble->show();
    watchContainers(true);
}

void HoverHint::watchContainers(bool watch)
{
    // Old filters go first, so a target that has moved to other parents leaves none behind.
    // Containers destroyed in the meantime have become null and are passed over.
    for (const QPointer<QWidget> &container : std::as_const(m_containers))
        if (container)
            container->removeEventFilter(this);
    m_containers.clear();
    if (!watch)
        return;
    // The window's own changes reach the box through its overlay.
    for (QWidget *container = m_target->parentWidget(); container && !container->isWindow();
         container = container->parentWidget()) {
        container->installEventFilter(this);
        m_containers.append(container);
    }
}

void HoverHint::hide()
{
    // With no box open this merely drops the filters, so callers need not check first.
    watchContainers(false);
    if (m_bubble) {
        m_bubble->close();
        m_bubble = nullptr;
    }
}

HintBubble::HintBubble(const QString &text, const QString &detail, QWidget *target)
    : OverlayLayer(target, Kind::passive)
    , m_text(text)
    , m_detail(detail)
{
    // The pointer keeps hovering the target through the box, and a click lands below it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
}

// The plain text stays empty here; lines in m_lines are what make sizeHint() and paintEvent()
// treat the box as a hint of parts.
HintBubble::HintBubble(HintContent content, QWidget *target) : HintBubble(QString(), QString(), target)
{
    layOutContent(content);
}

void HintBubble::layOutContent(const HintContent &content)
{
    // 320 - 20 leaves 300 for the text, and 288 for bullets after their indent.
    const double textWidth = contentWidth - 2 * padding;
    double top = 0;
    auto addPart = [&](const QString &text, Role role) {
        // An empty part adds neither a line nor height.
        if (text.isEmpty())
            return;
        const LogicalFont font = fontOf(role);
        const double width = isBullet(role) ? textWidth - bulletIndent : textWidth;
        const int most = role == Role::title ? 2 : mostLinesOfPart;
        bool first = true;
        for (const QString &line : wrappedLines(text, font, width, most)) {
            // Each line stores its distance from the content's top. After a one-line title (17.5)
            // and a one-line subtitle (16.1), the first bullet starts at 33.6 + 4 = 37.6.
            m_lines.append({line, role, first, top});
            top += lineHeightOf(role);
            first = false;
        }
    };
    addPart(content.title, Role::title);
    addPart(content.subtitle, Role::subtitle);
    // The space separates the title or subtitle from bullets, so it is left out when either side
    // is missing.
    if (!m_lines.isEmpty() && !(content.bullets.isEmpty() && content.headingBullets.isEmpty()))
        top += subtitleSpace;
    for (qsizetype i = 0; i < content.bullets.size(); ++i)
        addPart(content.bullets[i], i == 0 && content.firstBulletEmphasised ? Role::emphasisedBullet : Role::bullet);
    if (!content.heading.isEmpty()) {
        // A heading that comes first needs no space above it.
        if (!m_lines.isEmpty())
            top += headingSpace;
        addPart(content.heading, Role::heading);
    }
    for (const QString &bullet : content.headingBullets)
        addPart(bullet, Role::bullet);
    // The padding is not included; sizeHint() adds it.
    m_contentHeight = top;
}

void HintBubble::place()
{
    const QWidget *target = opener();
    if (!target || !overlay())
        return;
    const QRect area = overlay()->area().marginsRemoved(QMargins(edgeMargin, edgeMargin, edgeMargin, edgeMargin));
    // The target's place is taken in the coordinates of the box's parent, because move() works in
    // those. The parent must be an ancestor of the target for mapTo().
    const QRect anchor(target->mapTo(parentWidget(), QPoint(0, 0)), target->size());
    const QSize box = boxRect().size();
    int x = anchor.center().x() - box.width() / 2;
    // QRect's bottom() is the last row inside, hence the + 1: a target at 100 with height 20 has
    // bottom 119, and the box starts at 126.
    int y = anchor.bottom() + 1 + gap;
    // The box goes above only if it lacks room below and fits above. In a window 400 high, a
    // target at 350 with height 24 and a box of 60 give 380 + 60 = 440, past 396, so y becomes 350
    // - 6 - 60 = 284. If neither side fits, the limits below pull it inside.
    if (y + box.height() > area.bottom() + 1 && anchor.top() - gap - box.height() >= area.top())
        y = anchor.top() - gap - box.height();
    // A box wider or taller than the window keeps its start edge in view.
    x = std::max(std::min(x, area.right() + 1 - box.width()), area.left());
    y = std::max(std::min(y, area.bottom() + 1 - box.height()), area.top());
    // The position found is the box's, while the widget's corner lies further out by the shadow
    // room.
    move(QPoint(x, y) - boxRect().topLeft());
}

int HintBubble::shadowRoom() const
{
    // The radius and shadows must match those in paintEvent(), or the shadows would not fit the
    // room kept for them.
    return int(std::ceil(
        OuterShadowPainter{SurfaceShape::rounded(10), layoutDirection(), popoverShadows(themeOf(this).dark)}.reach()));
}

namespace {

// The width of a plain hint's box: its widest line and its detail, at most the widest box.
double plainBoxWidth(const QString &text, const QString &detail)
{
    const LogicalFont font(textPixels, 400);
    double width = 0;
    for (const QString &line : textLines(text))
        width = std::max(width, font.horizontalAdvance(line));
    if (!detail.isEmpty())
        width = std::max(width, LogicalFont(detailPixels, 400).horizontalAdvance(detail));
    return std::min(width + 2 * padding, maxWidth);
}

} // namespace

QStringList HintBubble::plainLines() const
{
    // Enough lines for any hint a control gives; a text past them is cut at the last.
    constexpr int mostPlainLines = 40;
    const LogicalFont font(textPixels, 400);
    const double textWidth = plainBoxWidth(m_text, m_detail) - 2 * padding;
    QStringList lines;
    for (const QString &line : textLines(m_text)) {
        // A blank line is added directly, keeping its row in both the height and the painting.
        if (line.isEmpty())
            lines << QString();
        else
            lines << wrappedLines(line, font, textWidth, mostPlainLines);
    }
    return lines;
}

QSize HintBubble::sizeHint() const
{
    if (!m_lines.isEmpty()) {
        const int room = shadowRoom();
        return QSize(contentWidth + 2 * room, int(std::ceil(m_contentHeight + 2 * contentPadding)) + 2 * room);
    }
    const double width = plainBoxWidth(m_text, m_detail);
    // One line with a detail takes 16.8 + 15.4 = 32.2, and with 6 above and below the box is 45
    // high after rounding up.
    double height = plainLines().size() * textPixels * 1.4;
    if (!m_detail.isEmpty())
        height += detailPixels * 1.4;
    const int room = shadowRoom();
    return QSize(int(std::ceil(width)) + 2 * room, int(std::ceil(height + 2 * 6)) + 2 * room);
}

QRect HintBubble::boxRect() const
{
    const int room = shadowRoom();
    return rect().adjusted(room, room, -room, -room);
}

void HintBubble::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRect box = boxRect();
    const SurfaceShape shape = SurfaceShape::rounded(10);
    painter.save();
    painter.translate(box.topLeft());
    OuterShadowPainter{shape, layoutDirection(), popoverShadows(themeOf(this).dark)}.paint(painter, box.size());
    painter.restore();

    const GlassLook *look = themeLookOf(this);
    const QPainterPath path = shape.path(QRectF(box));
    if (look) {
        painter.fillPath(path, QColor::fromRgba(look->tooltipFill));
    } else {
        // Without a glass look the fill takes two layers, the background first and the popover
        // surface over it.
        painter.fillPath(path, paletteBackground(this));
        painter.fillPath(path, palettePopoverSurface(this));
    }
    const QColor border = look ? QColor::fromRgba(look->glassBorder) : paletteBorder(this);
    painter.strokePath(shape.path(QRectF(box), -0.5), QPen(border, 1));

    if (!m_lines.isEmpty()) {
        paintLines(painter, box);
        return;
    }
    const LogicalFont font(textPixels, 400);
    const double lineHeight = textPixels * 1.4;
    // This 6 is the upper half of the 2 * 6 in sizeHint().
    double top = box.top() + 6;
    const double textWidth = box.width() - 2 * padding;
    painter.setPen(paletteText(this));
    for (const QString &line : plainLines()) {
        const QString shown = QFontMetricsF(font.font()).elidedText(line, Qt::ElideRight, textWidth / font.scale());
        // The baseline is set from the line height and the ascent: with an ascent of 11 it lies
        // (16.8 + 11) / 2 - 2 = 11.9 below the line's top.
        font.drawText(painter, QPointF(box.left() + padding, top + (lineHeight + font.ascent()) / 2 - 2), shown);
        top += lineHeight;
    }
    if (!m_detail.isEmpty()) {
        const LogicalFont small(detailPixels, 400);
        painter.setPen(paletteTextSecondary(this));
        small.drawText(painter, QPointF(box.left() + padding, top + (detailPixels * 1.4 + small.ascent()) / 2 - 2),
                       m_detail);
    }
}

void HintBubble::paintLines(QPainter &painter, const QRect &box) const
{
    const double left = box.left() + padding;
    for (const Line &line : m_lines) {
        const LogicalFont font = fontOf(line.role);
        const double lineHeight = lineHeightOf(line.role);
        const double top = box.top() + contentPadding + line.top;
        const bool secondary = line.role == Role::subtitle || line.role == Role::heading;
        double x = left;
        if (isBullet(line.role)) {
            // Further lines of a wrapped bullet get no dot but keep the indent, so they align
            // under the first. The dot covers 1 to 5 of the 12.
            if (line.firstOfPart) {
                painter.setPen(Qt::NoPen);
                painter.setBrush(paletteMuted(this));
                painter.drawEllipse(QPointF(left + 3, top + lineHeight / 2), 2, 2);
                // The brush is cleared so that the dot's fill does not carry over to later
                // drawing.
                painter.setBrush(Qt::NoBrush);
            }
            x += bulletIndent;
        }
        painter.setPen(secondary ? paletteTextSecondary(this) : paletteText(this));
        font.drawText(painter, QPointF(x, top + (lineHeight + font.ascent()) / 2 - 2), line.text);
    }
}

} // namespace quorvel
