/*
 * Lays out a strip of tabs and moves their fill, label and width together. A tap records its value
 * and calls onChanged; the selection changes only when the owner answers with setCurrent(), which
 * marks the tabs and then applies the form that fits the width. The form decides which labels
 * show. Each tab's reveal then runs between 0 and 1 and emits widthChanged at its steps, so
 * placeTabs() keeps the row closed up while widths move.
 */
#include "app/ui/controls/segmented_choice.h"

#include "app/ui/core/theme_scope.h"
#include "app/ui/marks/hover_hint.h"
#include "app/ui/plots/glass_painters.h"

#include <QEvent>
#include <QPainter>

#include <cmath>

namespace quorvel {

namespace {
const CubicCurve easeOut{0, 0, 0.58, 1};
constexpr double iconSide = 15;
constexpr double iconLabelGap = 7;
constexpr int rowMargin = 5; // half of the measured outer margin, each side
constexpr int tabGap = 4;
} // namespace

SegmentTab::SegmentTab(SegmentOption option, bool compact, std::function<void()> tap, QWidget *parent)
    : PressableControl(std::move(tap), parent)
    , m_option(std::move(option))
    , m_compact(compact)
    , m_reveal(revealDuration, easeOut, 1, this)
    , m_fill(0, std::chrono::milliseconds(200), this)
    , m_hint(new HoverHint(this))
{
    setAccessibleName(m_option.label);
    // The width follows the reveal, so each step has to move the tabs after this one as well as
    // repaint it.
    connect(&m_reveal, &Animation::valueChanged, this, [this] {
        emit widthChanged();
        update();
    });
    connect(&m_fill, &AnimatedColour::changed, this, qOverload<>(&QWidget::update));
    updateHint();
}

void SegmentTab::setSelected(bool selected, bool animate)
{
    m_selected = selected;
    // An unselected tab has a fully transparent fill, so selection fades in from nothing and out
    // to nothing.
    const QRgb fill = selected ? paletteSegmentFill(this).rgba() : QRgb(0);
    if (animate)
        m_fill.animateTo(fill);
    else
        m_fill.jumpTo(fill);
    update();
}

void SegmentTab::setLabelShown(bool shown, bool animate)
{
    // Without an icon the label is all there is.
    if (!m_option.icon)
        shown = true;
    // This is the target state and flips at once, while labelReveal() may still be on its way. The
    // hint follows the target, not the animation.
    m_labelShown = shown;
    if (animate)
        m_reveal.animateTo(shown ? 1 : 0);
    else
        m_reveal.jumpTo(shown ? 1 : 0);
    updateHint();
    emit widthChanged();
}

void SegmentTab::updateHint()
{
    // A disabled option's own tooltip says what it is and why it is off.
    m_hint->setText(m_labelShown || !isEnabled() ? QString() : m_option.label);
}

QColor SegmentTab::foreground() const
{
    if (!isEnabled())
        return paletteMuted(this);
    return m_selected ? paletteText(this) : paletteTextSecondary(this);
}

// A selected tab gets either an outline or a shadow, never both. Without a theme look the border's
// alpha is doubled to stand out on the translucent fill, with a cap: 40 becomes 80, and 150
// becomes 255.
std::optional<QRgb> SegmentTab::outline() const
{
    if (!m_selected || isRaised())
        return std::nullopt;
    if (themeLookOf(this))
        return paletteStrongBorder(this).rgba();
    const QRgb border = paletteBorder(this).rgba();
    return qRgba(qRed(border), qGreen(border), qBlue(border), std::min(255, 2 * qAlpha(border)));
}

bool SegmentTab::isRaised() const
{
    return m_selected && qAlpha(paletteSegmentFill(this).rgba()) == 255;
}

// Blends the icon-only width at t = 0 into the full one at t = 1. With q 6, p 12 and a label of
// 40, t = 0.5 gives 18 + 15 + 23.5 = 56.5, rounded up to 57, plus 6 of halo margin: 63. A tab
// without an icon ignores t, as its label is always shown.
int SegmentTab::currentWidth() const
{
    const double t = m_reveal.value();
    const double label = std::ceil(choiceLabelStyle(m_compact).horizontalAdvance(m_option.label, this));
    double width;
    if (m_option.icon) {
        const double q = choiceIconPadding(m_compact);
        const double p = choiceLabelPadding(m_compact);
        width = 2 * (q + (p - q) * t) + iconSide + t * (iconLabelGap + label);
    } else {
        width = 2 * choiceLabelPadding(m_compact) + label;
    }
    return int(std::ceil(width)) + 2 * haloMargin;
}

// Takes the colour again as the tab appears and drops any fade under way, so it opens with its
// final fill.
void SegmentTab::showEvent(QShowEvent *event)
{
    m_fill.jumpTo(m_selected ? paletteSegmentFill(this).rgba() : QRgb(0));
    PressableControl::showEvent(event);
}

void SegmentTab::changeEvent(QEvent *event)
{
    // m_fill holds a plain colour, not a palette role, so a new palette reaches it only through
    // this jump.
    if (event->type() == QEvent::PaletteChange)
        m_fill.jumpTo(m_selected ? paletteSegmentFill(this).rgba() : QRgb(0));
    if (event->type() == QEvent::EnabledChange)
        updateHint();
    PressableControl::changeEvent(event);
}

void SegmentTab::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = boxRect();
    const QPainterPath pill = SurfaceShape::pill().path(box);
    // The shadow goes first so that the fill covers its inner part. The painter is moved to the
    // box corner because paint() is given only a size.
    if (isRaised()) {
        painter.save();
        painter.translate(box.topLeft());
        OuterShadowPainter{SurfaceShape::pill(), layoutDirection(), raisedSegmentShadows()}.paint(painter, box.size());
        painter.restore();
    }
    painter.fillPath(pill, QColor::fromRgba(m_fill.current()));
    if (const std::optional<QRgb> line = outline()) {
        painter.setPen(QPen(QColor::fromRgba(*line), 1));
        // A pen 1 wide is centred on its path; moving the path in by 0.5 keeps the whole line
        // inside the box.
        painter.drawPath(SurfaceShape::pill().path(box.adjusted(0.5, 0.5, -0.5, -0.5)));
    }
    paintHoverLayers(painter, pill);

    // The steps in x repeat the sum in currentWidth(): padding, icon, gap and label, each at the
    // same t. Change both together, or the content drifts off centre or is cut during a reveal.
    const double t = m_reveal.value();
    const LogicalFont &font = choiceLabelStyle(m_compact);
    const QColor colour = foreground();
    double x = box.left();
    if (m_option.icon) {
        const double q = choiceIconPadding(m_compact);
        x += q + (choiceLabelPadding(m_compact) - q) * t;
        paintIcon(painter, *m_option.icon, QRectF(x, box.center().y() - iconSide / 2, iconSide, iconSide), colour);
        x += iconSide + iconLabelGap * t;
    } else {
        x += choiceLabelPadding(m_compact);
    }
    if (t > 0) {
        // Revealed from the start side, fading in.
        const double label = font.horizontalAdvance(m_option.label, this);
        painter.save();
        painter.setClipRect(QRectF(x, box.top(), label * t, box.height()));
        painter.setOpacity(t);
        painter.setPen(colour);
        // drawText takes the baseline: with the centre at 17, a height of 16 and an ascent of 12,
        // the line starts at 9 and the baseline is at 21.
        font.drawText(painter, QPointF(x, box.center().y() + font.ascent() - font.height() / 2), m_option.label);
        painter.restore();
    }
    paintFocusHalo(painter);
}

SegmentedChoice::SegmentedChoice(QList<SegmentOption> options, std::optional<QVariant> current,
                                 std::function<void(const QVariant &)> onChanged, bool compact, QWidget *parent)
    : QWidget(parent)
{
    QStringList labels;
    for (SegmentOption &option : options) {
        m_withIcons = m_withIcons || option.icon.has_value();
        labels.append(option.label);
        // Label and value are copied before the option is moved into its tab; afterwards it has
        // nothing reliable left to read.
        const QVariant value = option.value;
        auto *tab = new SegmentTab(
            std::move(option), compact,
            [this, onChanged, value] {
                // Recorded before the callback, because the owner may call setCurrent() from
                // inside it and the match there must already succeed.
                m_tapped = value;
                onChanged(value);
            },
            this);
        connect(tab, &SegmentTab::widthChanged, this, &SegmentedChoice::placeTabs);
        m_tabs.append(tab);
    }
    // The widths depend on m_withIcons, known only after the loop, and setCurrent() below needs
    // them to choose a form.
    m_widths = measureChoiceStrip(this, labels, m_withIcons, compact);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setCurrent(current);
}

// A tap pays for one animated move: once matched it is forgotten, and the same value passed again
// lands at once. A different value leaves the tap waiting. With no current value no tab is
// selected. The selection is set before the form, since the middle form shows only the selected
// tab's label.
void SegmentedChoice::setCurrent(std::optional<QVariant> current)
{
    const bool animate = m_painted && current && current == m_tapped;
    if (animate)
        m_tapped.reset();
    m_current = std::move(current);
    for (SegmentTab *tab : m_tabs)
        tab->setSelected(m_current && tab->option().value == *m_current, animate);
    applyForm(animate);
}

QSize SegmentedChoice::sizeHint() const
{
    const int height = m_tabs.isEmpty() ? 0 : m_tabs.first()->tabHeight();
    return QSize(int(std::ceil(m_widths.wide)) + 2 * PressableControl::haloMargin,
                 height + 2 * PressableControl::haloMargin);
}

QSize SegmentedChoice::minimumSizeHint() const
{
    return QSize(int(std::ceil(m_widths.narrow)) + 2 * PressableControl::haloMargin, sizeHint().height());
}

void SegmentedChoice::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    applyForm(m_painted);
}

void SegmentedChoice::paintEvent(QPaintEvent *event)
{
    QWidget::paintEvent(event);
    m_painted = true;
}

// An animated call skips tabs already heading for the right state, so a resize does not start
// their reveal again. An unanimated call goes to every tab, to bring reveals still running to
// their end.
void SegmentedChoice::applyForm(bool animate)
{
    m_form = choiceFormFor(m_widths, width() - 2 * PressableControl::haloMargin, m_withIcons);
    m_formChanging = true;
    for (SegmentTab *tab : m_tabs) {
        const bool shown = m_form == ChoiceForm::wide || (m_form == ChoiceForm::middle && tab->isSelected());
        if (shown != tab->isLabelShown() || !animate)
            tab->setLabelShown(shown, animate);
    }
    m_formChanging = false;
    placeTabs();
}

void SegmentedChoice::placeTabs()
{
    if (m_formChanging)
        return;
    // Tabs overlap by their halo margins, so the gaps between boxes are the measured ones.
    int x = rowMargin;
    for (SegmentTab *tab : m_tabs) {
        const int width = tab->currentWidth();
        tab->setGeometry(x, 0, width, tab->tabHeight() + 2 * PressableControl::haloMargin);
        // A tab 63 wide at x = 5 has its box from 8 to 65; the next tab starts at 5 + 63 - 6 + 4 =
        // 66 and its box at 69, which leaves the gap of 4.
        x += width - 2 * PressableControl::haloMargin + tabGap;
    }
}

} // namespace quorvel
