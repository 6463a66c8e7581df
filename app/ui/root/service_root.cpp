#include "app/ui/root/service_root.h"

#include "app/core/services/service_container.h"
#include "app/ui/core/animation.h"
#include "app/ui/core/overlay.h"
#include "app/ui/root/root_view.h"
#include "app/ui/root/services_loading_screen.h"

namespace quorvel {

ServiceRoot::ServiceRoot(MakeRootView makeRootView, QWidget *parent)
    : QWidget(parent)
    , m_makeRootView(std::move(makeRootView))
{
    setObjectName(QStringLiteral("serviceRoot"));
    watchSharedValue(currentServices(), this,
                     [this](const std::shared_ptr<ServiceContainer> &services) { follow(services); });
    follow(currentServices().value());
}

ServiceRoot::~ServiceRoot()
{
    // The root view goes before the loading screen; the layers over the window go with
    // the window, whose services are still published.
    delete m_rootView;
}

void ServiceRoot::setDesktopPrefersDark(bool dark)
{
    m_desktopDark = dark;
    if (m_rootView)
        m_rootView->setDesktopPrefersDark(dark);
    if (m_loading)
        m_loading->setDesktopPrefersDark(dark);
}

void ServiceRoot::setDesktopReducedMotion(bool reduced)
{
    setReducedMotion(reduced);
}

void ServiceRoot::follow(const std::shared_ptr<ServiceContainer> &services)
{
    if (services && m_rootView && m_shown.lock() == services)
        return;
    dropRootView();
    if (!services) {
        if (!m_loading)
            place(m_loading = new ServicesLoadingScreen(m_desktopDark, this));
        emit contentChanged();
        return;
    }
    delete m_loading;
    m_shown = services;
    RootView *root = m_makeRootView(services);
    root->setParent(this);
    root->setDesktopPrefersDark(m_desktopDark);
    m_rootView = root;
    ++m_made;
    place(root);
    emit contentChanged();
}

void ServiceRoot::dropRootView()
{
    // Nothing of the old root outlives its services: it is deleted here, not later, and
    // so are the layers its screens opened over the window (the settings page among
    // them). The rebuild withdraws the services on a turn of its own, so no handler of
    // these screens runs now.
    if (m_rootView) {
        if (AppOverlay *overlay = AppOverlay::of(this)) {
            for (OverlayLayer *layer : overlay->layers())
                delete layer;
        }
    }
    delete m_rootView;
    m_shown.reset();
}

void ServiceRoot::place(QWidget *content)
{
    content->setGeometry(rect());
    content->show();
}

void ServiceRoot::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (m_rootView)
        m_rootView->setGeometry(rect());
    if (m_loading)
        m_loading->setGeometry(rect());
}

} // namespace quorvel
