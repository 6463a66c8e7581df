#pragma once
// The window's content over the published services: the app's root view while a
// container is published, the loading screen while there is none (the services are being
// built anew). Each new container gets a root view of its own; the old one, and every
// screen inside it with its pointers to the old services, is deleted the moment its
// container is withdrawn, before that container is disposed.
#include "app/ui/root/root_view.h"
#include "app/ui/root/services_loading_screen.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

namespace quorvel {

class ServiceContainer;

class ServiceRoot : public QWidget
{
    Q_OBJECT
public:
    using MakeRootView = std::function<RootView *(std::shared_ptr<ServiceContainer> services)>;

    explicit ServiceRoot(MakeRootView makeRootView, QWidget *parent = nullptr);
    ~ServiceRoot() override;

    // The desktop's look, handed to the root view and the loading screen of the moment and
    // to every later one.
    void setDesktopPrefersDark(bool dark);
    void setDesktopReducedMotion(bool reduced);

    // What is shown now: one of the two, the other null.
    RootView *rootView() const { return m_rootView; }
    ServicesLoadingScreen *loadingScreen() const { return m_loading; }
    // How many root views were made in this one's life.
    int rootViewsMade() const { return m_made; }

signals:
    // The content changed: a root view over new services, or the loading screen.
    void contentChanged();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void follow(const std::shared_ptr<ServiceContainer> &services);
    void dropRootView();
    void place(QWidget *content);

    MakeRootView m_makeRootView;
    QPointer<RootView> m_rootView;
    QPointer<ServicesLoadingScreen> m_loading;
    std::weak_ptr<ServiceContainer> m_shown;
    bool m_desktopDark = false;
    int m_made = 0;
};

} // namespace quorvel
