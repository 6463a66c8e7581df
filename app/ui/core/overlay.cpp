#include "app/ui/core/overlay.h"

#include "app/ui/core/theme_scope.h"

#include <QChildEvent>
#include <QApplication>
#include <QEvent>

namespace quorvel {

AppOverlay *AppOverlay::of(QWidget *widget)
{
    if (!widget)
        return nullptr;
    QWidget *window = widget->window();
    if (auto *existing = window->findChild<AppOverlay *>(QString(), Qt::FindDirectChildrenOnly))
        return existing;
    return new AppOverlay(window);
}

AppOverlay::AppOverlay(QWidget *window) : QObject(window), m_window(window)
{
    window->installEventFilter(this);
}

QRect AppOverlay::area() const
{
    return m_window->rect();
}

void AppOverlay::setInsets(const QMargins &insets)
{
    if (insets == m_insets)
        return;
    m_insets = insets;
    for (OverlayLayer *layer : layers())
        layer->relayout();
    emit insetsChanged();
}

QList<OverlayLayer *> AppOverlay::layers() const
{
    QList<OverlayLayer *> layers;
    for (const QPointer<OverlayLayer> &layer : m_layers) {
        if (layer)
            layers.append(layer.data());
    }
    return layers;
}

OverlayLayer *AppOverlay::topModalLayer() const
{
    const QList<OverlayLayer *> all = layers();
    for (auto it = all.rbegin(); it != all.rend(); ++it) {
        if ((*it)->kind() == OverlayLayer::Kind::modal && !(*it)->m_closing)
            return *it;
    }
    return nullptr;
}

bool AppOverlay::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window) {
        if (event->type() == QEvent::Resize) {
            for (OverlayLayer *layer : layers()) {
                layer->fitToArea();
                layer->relayout();
            }
            emit areaChanged();
        } else if (event->type() == QEvent::ChildAdded) {
            // A page added later would stack above the layers.
            auto *child = static_cast<QChildEvent *>(event)->child();
            if (!qobject_cast<OverlayLayer *>(child) && child->isWidgetType())
                restack();
        }
    }
    return QObject::eventFilter(watched, event);
}

void AppOverlay::addLayer(OverlayLayer *layer)
{
    m_layers.append(layer);
    restack();
    emit layersChanged();
}

void AppOverlay::removeLayer(OverlayLayer *layer)
{
    m_layers.removeIf([layer](const QPointer<OverlayLayer> &kept) { return !kept || kept.data() == layer; });
    emit layersChanged();
}

void AppOverlay::restack()
{
    for (OverlayLayer *layer : layers())
        layer->raise();
}

OverlayLayer::OverlayLayer(QWidget *opener, Kind kind)
    : QWidget(opener->window())
    , m_overlay(AppOverlay::of(opener))
    , m_opener(opener)
    , m_kind(kind)
{
    // The theme of the place it was opened, following it while the opener's scope changes.
    ThemeScope::install(this, themeOf(opener));
    if (const ThemeScope *scope = ThemeScope::nearest(opener)) {
        connect(scope, &ThemeScope::themeChanged, this, [this, scope] { ThemeScope::install(this, scope->theme()); });
    }
    if (kind == Kind::modal) {
        // Takes the keyboard when it opens, but a click on it leaves the focus where it is.
        setFocusPolicy(Qt::NoFocus);
        fitToArea();
    }
    m_overlay->addLayer(this);
    // The layer stands beside the window's content, outside its language provider: the
    // provider above the opener serves the texts of everything shown on the layer.
    for (QWidget *at = opener; at; at = at->parentWidget()) {
        if (at->inherits("quorvel::texts::TranslationProvider")) {
            setProperty(textsProviderProperty, QVariant::fromValue<QObject *>(at));
            connect(at, &QObject::destroyed, this, [this] { setProperty(textsProviderProperty, QVariant()); });
            break;
        }
    }
}

OverlayLayer::~OverlayLayer()
{
    // The window may have deleted its overlay first.
    if (m_overlay)
        m_overlay->removeLayer(this);
}

void OverlayLayer::close()
{
    if (m_closing)
        return;
    m_closing = true;
    emit closing();
    // Focus goes back to the page: to the opener when it is still there.
    const bool hadFocus = isAncestorOf(QApplication::focusWidget()) || hasFocus();
    hide();
    if (hadFocus) {
        if (OverlayLayer *below = m_overlay ? m_overlay->topModalLayer() : nullptr)
            below->setFocus(Qt::OtherFocusReason);
        else if (m_opener && m_opener->isVisible())
            m_opener->setFocus(Qt::OtherFocusReason);
    }
    deleteLater();
}

void OverlayLayer::fitToArea()
{
    if (m_kind == Kind::modal && m_overlay)
        setGeometry(m_overlay->area());
}

void OverlayLayer::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    raise();
    if (m_kind == Kind::modal && !isAncestorOf(QApplication::focusWidget()))
        setFocus(Qt::OtherFocusReason);
}

bool OverlayLayer::focusNextPrevChild(bool next)
{
    if (m_kind != Kind::modal)
        return QWidget::focusNextPrevChild(next);
    // Tab stays inside a modal layer.
    QList<QWidget *> chain;
    for (QWidget *child : findChildren<QWidget *>()) {
        if ((child->focusPolicy() & Qt::TabFocus) && child->isVisibleTo(this) && child->isEnabled())
            chain.append(child);
    }
    if (chain.isEmpty())
        return true;
    // findChildren lists depth first in creation order: the reading order of our layouts.
    const qsizetype at = chain.indexOf(QApplication::focusWidget());
    const qsizetype count = chain.size();
    const qsizetype to = at < 0 ? (next ? 0 : count - 1) : (at + (next ? 1 : count - 1)) % count;
    chain[to]->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

} // namespace quorvel
