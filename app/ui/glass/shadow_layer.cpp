#include "app/ui/glass/shadow_layer.h"

#include "app/ui/core/queued_once.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QPainter>
#include <QScopedValueRollback>

#include <cmath>

namespace quorvel {

namespace {

// A wrapper adds at most this much around what it holds (a control's focus halo).
constexpr int wrapperSlack = 4;

bool isViewport(const QWidget *widget)
{
    const auto *area = qobject_cast<const QAbstractScrollArea *>(widget->parentWidget());
    return area && area->viewport() == widget;
}

// A bare QWidget draws nothing of its own: shadows laid under it still show.
bool isPlainContainer(const QWidget *widget)
{
    return widget->metaObject() == &QWidget::staticMetaObject && !widget->autoFillBackground() &&
        !widget->testAttribute(Qt::WA_StyledBackground);
}

// Whether `layer` lies directly under `branch` among their parent's widgets.
bool liesJustUnder(const QWidget *layer, const QWidget *branch)
{
    const QObjectList &children = branch->parentWidget()->children();
    const qsizetype at = children.indexOf(const_cast<QWidget *>(branch));
    for (qsizetype i = at - 1; i >= 0; --i) {
        if (children.at(i)->isWidgetType())
            return children.at(i) == layer;
    }
    return false;
}

} // namespace

QWidget *shadowHostOf(const QWidget *caster, int reach)
{
    if (caster->isWindow())
        return nullptr;
    const QMargins slack(wrapperSlack, wrapperSlack, wrapperSlack, wrapperSlack);
    const QMargins shadows(reach, reach, reach, reach);
    QRect box = caster->geometry(); // in the coordinates of the ancestor looked at
    for (QWidget *ancestor = caster->parentWidget(); ancestor; ancestor = ancestor->parentWidget()) {
        if (ancestor->isWindow() || isViewport(ancestor))
            return ancestor;
        const bool wrapper = box.marginsAdded(slack).contains(ancestor->rect());
        if (!wrapper && (ancestor->rect().contains(box.marginsAdded(shadows)) || !isPlainContainer(ancestor)))
            return ancestor;
        box.translate(ancestor->pos());
    }
    return nullptr;
}

ShadowLayer::ShadowLayer(QWidget *caster) : QWidget(caster), m_caster(caster)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    hide();
    // Normally the caster's owner deletes the layer first; this covers a caster deleted alone.
    connect(caster, &QObject::destroyed, this, [this] { delete this; });
}

void ShadowLayer::setShadows(const OuterShadowPainter &shadows)
{
    if (shadows == m_shadows)
        return;
    m_shadows = shadows;
    m_reach = int(std::ceil(m_shadows.reach()));
    // New shadows come with a new palette, while Qt is still handing it down the tree: it
    // walks each widget's children by their index, so a layer that left its host or moved
    // among the host's children now would make the walk pass over the host's next child,
    // which would keep the old palette with all it holds. The layer moves on the next turn;
    // until then it only takes its new size, or hides when it must go elsewhere.
    const Place place = placeNow();
    if (liesIn(place) || (!place.host && parentWidget() == m_caster.data())) {
        follow();
    } else {
        if (place.host && parentWidget() == place.host)
            fitAround(place.host);
        else
            hide();
        runOnceQueued(this, m_movePending, [this] { follow(); });
    }
    update();
}

void ShadowLayer::watch(const QList<QWidget *> &widgets)
{
    for (const QPointer<QWidget> &widget : std::as_const(m_watched)) {
        if (widget && !widgets.contains(widget.data()))
            widget->removeEventFilter(this);
    }
    m_watched.clear();
    for (QWidget *widget : widgets) {
        widget->installEventFilter(this);
        m_watched.append(widget);
    }
}

ShadowLayer::Place ShadowLayer::placeNow() const
{
    Place place;
    QWidget *caster = m_caster;
    if (!caster)
        return place;
    place.host = m_reach > 0 ? shadowHostOf(caster, m_reach) : nullptr;
    for (QWidget *widget = caster; widget && widget != place.host; widget = widget->parentWidget())
        place.path.append(widget);
    if (place.host)
        place.path.append(place.host);
    return place;
}

bool ShadowLayer::liesIn(const Place &place) const
{
    // The path's next to last widget is the host's child that holds the caster.
    return place.host && parentWidget() == place.host && liesJustUnder(this, place.path.at(place.path.size() - 2));
}

void ShadowLayer::follow()
{
    // Moving the layer itself raises no event on the widgets it watches; this only guards
    // against a watched widget changing again while the layer is being placed.
    if (m_following)
        return;
    const QScopedValueRollback guard(m_following, true);
    QWidget *caster = m_caster;
    if (!caster)
        return;
    const Place place = placeNow();
    QWidget *host = place.host;
    watch(place.path);
    if (!host) {
        hide();
        if (parentWidget() != caster)
            setParent(caster);
        return;
    }
    if (parentWidget() != host)
        setParent(host);
    QWidget *branch = place.path.at(place.path.size() - 2);
    if (!liesJustUnder(this, branch))
        stackUnder(branch);
    fitAround(host);
}

void ShadowLayer::fitAround(QWidget *host)
{
    const QRect inHost(m_caster->mapTo(host, QPoint(0, 0)), m_caster->size());
    setGeometry(inHost.marginsAdded(QMargins(m_reach, m_reach, m_reach, m_reach)));
    setVisible(m_caster->isVisibleTo(host) && !m_caster->size().isEmpty());
}

bool ShadowLayer::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::ParentChange:
    case QEvent::ZOrderChange:
        follow();
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void ShadowLayer::paintEvent(QPaintEvent *)
{
    if (!m_caster)
        return;
    QPainter painter(this);
    painter.translate(m_reach, m_reach);
    m_shadows.paint(painter, m_caster->size());
}

} // namespace quorvel
