/*
 * Draws a sliding switch and reports its value to assistive tools. An activation only calls
 * onChanged with the opposite value; the switch moves when the caller answers with setValue(),
 * which starts the thumb's slide and the track's fade and announces the change. Hovering fades the
 * outline separately. Painting reads the animations' current values, and the thumb's shadows come
 * from a per-thread cache of pictures.
 */
#include "app/ui/controls/toggle_switch.h"

#include "app/ui/core/glass_look.h"
#include "app/ui/core/theme_scope.h"
#include "app/ui/plots/glass_painters.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QEvent>
#include <QHash>
#include <QPainter>

#include <cmath>

namespace quorvel {

namespace {

// Announced as a check box: a checkable control whose state is the switch's value.
class ToggleSwitchAccessible : public QAccessibleWidget
{
public:
    explicit ToggleSwitchAccessible(ToggleSwitch *toggle) : QAccessibleWidget(toggle, QAccessible::CheckBox) {}

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.checkable = true;
        // The cast relies on the factory below, which makes this interface only for objects
        // matched as a ToggleSwitch.
        state.checked = static_cast<const ToggleSwitch *>(widget())->value();
        return state;
    }
};

// Qt offers objects of many classes here; null leaves the others to the remaining factories.
QAccessibleInterface *accessibleToggle(const QString &className, QObject *object)
{
    if (className == QLatin1String("quorvel::ToggleSwitch") && object && object->isWidgetType())
        return new ToggleSwitchAccessible(static_cast<ToggleSwitch *>(object));
    return nullptr;
}

void installAccessibleFactory()
{
    // A local static runs its initialiser once, so the factory is installed with the first switch
    // and later ones skip it.
    static const bool installed = [] {
        QAccessible::installFactory(accessibleToggle);
        return true;
    }();
    Q_UNUSED(installed);
}

// Two soft shadows under the thumb lift it off the track.
const ShadowList &thumbShadows()
{
    static const ShadowList shadows = {
        BoxShadow{qRgba(0, 0, 0, 26), QPointF(0, 1), 3, 0},
        BoxShadow{qRgba(0, 0, 0, 26), QPointF(0, 1), 2, -1},
    };
    return shadows;
}

// Where within a device pixel the thumb's shadows start, in 64ths, at a pixel ratio.
struct ShadowPlace
{
    double ratio = 1;
    int phaseX = 0;
    int phaseY = 0;
    bool operator==(const ShadowPlace &other) const = default;
};

// Hashes the same three fields that operator== compares; a field added to the key belongs in both.
size_t qHash(const ShadowPlace &place, size_t seed = 0)
{
    return qHashMulti(seed, place.ratio, place.phaseX, place.phaseY);
}

// Draws the thumb's shadows from a picture kept for their place within a pixel: every
// switch casts the same ones, and blurring them anew for each is most of its drawing.
// False where the painter turns or skews (the caller then draws them itself).
bool drawKeptThumbShadows(QPainter &painter, const QRectF &thumb)
{
    const QTransform device = painter.deviceTransform();
    // A kept picture fits only one uniform, positive scale. Moving is fine, but uneven scaling,
    // mirroring or rotation goes back to the caller.
    if (device.type() > QTransform::TxScale || device.m11() != device.m22() || device.m11() <= 0)
        return false;
    const double ratio = device.m11();
    const OuterShadowPainter shadows{SurfaceShape::pill(), Qt::LeftToRight, thumbShadows()};
    const double reach = shadows.reach();
    const QPointF corner = device.map(thumb.topLeft() - QPointF(reach, reach));
    const QPointF whole(std::floor(corner.x()), std::floor(corner.y()));
    // The picture is reused by the corner's fraction of a pixel: a corner at 10.25 gives a whole
    // part of 10 and a phase of 16. The key holds neither thumb size nor shadows, so both must be
    // the same for all switches.
    const ShadowPlace place{ratio, int(std::lround((corner.x() - whole.x()) * 64)),
                            int(std::lround((corner.y() - whole.y()) * 64))};
    thread_local QHash<ShadowPlace, QImage> kept;
    auto found = kept.constFind(place);
    if (found == kept.cend()) {
        if (kept.size() >= 64) // a sliding thumb passes many places: a bound, not a working set
            kept.clear();
        const QSizeF area = (thumb.size() + QSizeF(2 * reach, 2 * reach)) * ratio;
        // The 2 spare pixels take up the shift within a pixel, which can round up to a full 64/64,
        // and the soft edge it causes.
        QImage picture(int(std::ceil(area.width())) + 2, int(std::ceil(area.height())) + 2,
                       QImage::Format_ARGB32_Premultiplied);
        picture.fill(Qt::transparent);
        // Set before the painter opens, so that the drawing below uses logical units like the
        // widget's own.
        picture.setDevicePixelRatio(ratio);
        QPainter drawing(&picture);
        // Turns the phase back into logical units: 16 at a ratio of 2 is 16 / 128 = 0.125, a
        // quarter of a device pixel. The reach then makes room for the blur left of and above the
        // thumb.
        drawing.translate(QPointF(place.phaseX, place.phaseY) / (64 * ratio) + QPointF(reach, reach));
        shadows.paint(drawing, thumb.size());
        drawing.end();
        found = kept.insert(place, picture);
    }
    // The whole-pixel corner is mapped back to logical coordinates, so the picture lands on the
    // device's pixel grid and is not smoothed a second time.
    painter.drawImage(device.inverted().map(whole), *found);
    return true;
}

} // namespace

ToggleSwitch::ToggleSwitch(bool value, std::function<void(bool)> onChanged, QWidget *parent)
    : PressableControl({}, parent)
    , m_value(value)
    , m_onChanged(std::move(onChanged))
    , m_slide(duration, slideCurve(), value ? 1 : 0)
    , m_track(0, duration)
    , m_outline(0, duration)
{
    installAccessibleFactory();
    // Every activation asks for the flip; the caller decides whether it happens.
    setAction([this] {
        if (m_onChanged)
            m_onChanged(!m_value);
    });
    setFixedSize(sizeHint());
    // The colours start at their targets, as the slide does at 0 or 1, so a new switch shows its
    // value without an animation.
    m_track.jumpTo(targetTrack());
    m_outline.jumpTo(targetOutline());
    connect(&m_slide, &Animation::valueChanged, this, qOverload<>(&QWidget::update));
    connect(&m_track, &AnimatedColour::changed, this, qOverload<>(&QWidget::update));
    connect(&m_outline, &AnimatedColour::changed, this, qOverload<>(&QWidget::update));
}

// Does not call onChanged, so a caller may set the value from inside that callback without a loop.
// An equal value starts and announces nothing.
void ToggleSwitch::setValue(bool value)
{
    if (value == m_value)
        return;
    m_value = value;
    m_slide.animateTo(value ? 1 : 0);
    m_track.animateTo(targetTrack());
    QAccessible::State changed;
    // In this event a set flag means that the state changed, not that it is now on, so it is true
    // for switching off too. Listeners read the new value through state(), which is why m_value is
    // set first.
    changed.checked = true;
    QAccessibleStateChangeEvent event(this, changed);
    QAccessible::updateAccessibility(&event);
    update();
}

QRgb ToggleSwitch::targetTrack() const
{
    return (m_value ? paletteInvertedFill(this) : paletteBorder(this)).rgba();
}

QRgb ToggleSwitch::targetOutline() const
{
    const QColor strong = paletteStrongBorder(this);
    // The hidden outline keeps the strong colour at alpha 0, so both ends of the fade have the
    // same hue.
    QColor none = strong;
    none.setAlpha(0);
    return (isHovered() ? strong : none).rgba();
}

// In a dark theme the thumb must stand out from a track that changes with the value, so its colour
// changes too; otherwise it is the background colour in both states.
QRgb ToggleSwitch::thumbColour() const
{
    if (!themeOf(this).dark)
        return paletteBackground(this).rgba();
    return (m_value ? paletteOnInvertedFill(this) : paletteText(this)).rgba();
}

QRectF ToggleSwitch::thumbRect() const
{
    const QRectF track = trackRect();
    // The distance between the two rest positions. For example, a track of 40, an inset of 2 and a
    // thumb of 16 leave 20, so a slide of 0.5 puts the thumb 12 from the track's left edge.
    const double travel = trackSize.width() - 2 * trackInset - thumbSize.width();
    return QRectF(track.left() + trackInset + travel * m_slide.value(), track.top() + trackInset, thumbSize.width(),
                  thumbSize.height());
}

QSize ToggleSwitch::sizeHint() const
{
    return QSize(int(trackSize.width()) + 2 * haloMargin, int(trackSize.height()) + 2 * haloMargin);
}

void ToggleSwitch::enterEvent(QEnterEvent *event)
{
    // The base handler goes first, because targetOutline() reads the hover state right after it.
    PressableControl::enterEvent(event);
    m_outline.animateTo(targetOutline());
}

void ToggleSwitch::leaveEvent(QEvent *event)
{
    PressableControl::leaveEvent(event);
    m_outline.animateTo(targetOutline());
}

void ToggleSwitch::changeEvent(QEvent *event)
{
    // A new theme shows at once; only the caller's value animates.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ParentChange) {
        // The colours are looked up through this widget, so a new parent can change them just as a
        // new palette can. The slide is left alone and may still be moving.
        m_track.jumpTo(targetTrack());
        m_outline.jumpTo(targetOutline());
        update();
    }
    PressableControl::changeEvent(event);
}

void ToggleSwitch::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF track = trackRect();
    painter.fillPath(SurfaceShape::pill().path(track), QColor::fromRgba(m_track.current()));
    if (qAlpha(m_outline.current()) > 0)
        painter.strokePath(SurfaceShape::pill().path(track, -0.5), QPen(QColor::fromRgba(m_outline.current()), 1));

    const QRectF thumb = thumbRect();
    // The fallback blurs the shadows afresh under the painter's own transform. Either way they are
    // drawn before the thumb, whose fill then covers their middle.
    if (!drawKeptThumbShadows(painter, thumb)) {
        OuterShadowPainter shadows{SurfaceShape::pill(), layoutDirection(), thumbShadows()};
        painter.save();
        painter.translate(thumb.topLeft());
        shadows.paint(painter, thumb.size());
        painter.restore();
    }
    painter.fillPath(SurfaceShape::pill().path(thumb), QColor::fromRgba(thumbColour()));
    paintFocusHalo(painter);
}

} // namespace quorvel
