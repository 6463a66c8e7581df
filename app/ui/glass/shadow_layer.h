#pragma once

// The shadows a surface casts around itself. A widget paints only inside its own
// rectangle, and keeping room for the shadows there would shrink what the surface holds,
// so the shadows are a layer of their own: a widget laid in an ancestor of the surface
// (the host), stacked just under the branch that holds the surface, so the shadows fall on
// what lies beside the surface and under it, never on the surface. The layer follows the
// surface's place, size and visibility, and goes with the surface.

#include "app/ui/plots/glass_painters.h"

#include <QList>
#include <QPointer>
#include <QWidget>

namespace quorvel {

class ShadowLayer : public QWidget
{
    Q_OBJECT

public:
    // Casts nothing until given shadows.
    explicit ShadowLayer(QWidget *caster);

    QWidget *caster() const { return m_caster; }
    const OuterShadowPainter &shadows() const { return m_shadows; }
    // The shape and shadows, cast around the caster's whole rectangle. When they take the
    // layer to another host or place among the host's children, it moves there on the next
    // turn of the event loop.
    void setShadows(const OuterShadowPainter &shadows);
    // How far past the caster the shadows reach, in whole pixels.
    int reach() const { return m_reach; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    // Where the layer belongs: its host (null for none) and the widgets from the caster up
    // to the host.
    struct Place
    {
        QWidget *host = nullptr;
        QList<QWidget *> path;
    };
    Place placeNow() const;
    // Whether the layer already lies in the place's host, just under the caster's branch.
    bool liesIn(const Place &place) const;
    void follow();
    // Lays the layer around the caster, in the host it already lies in.
    void fitAround(QWidget *host);
    void watch(const QList<QWidget *> &widgets);

    QPointer<QWidget> m_caster;
    OuterShadowPainter m_shadows;
    int m_reach = 0;
    bool m_following = false;
    bool m_movePending = false;
    // The caster, the ancestors between it and the host, and the host: a move, a resize or
    // a new parent of any of them moves the shadows or finds them another host.
    QList<QPointer<QWidget>> m_watched;
};

// Where the shadows of `caster` reaching `reach` pixels are laid: the nearest ancestor that
// is more than a wrapper around the caster and either has room for the shadows or draws
// something of its own they must lie on (a plain container with no room passes them on
// up); a window or a scroll area's viewport at the latest. Null without a parent.
QWidget *shadowHostOf(const QWidget *caster, int reach);

} // namespace quorvel
