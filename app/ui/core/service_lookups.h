#pragma once

// What a screen looks up from where it sits: the service container the root holds, the
// settings controller in it, and whether a store is known and enabled. A widget with no
// root above it asking for the container is a programming error, said clearly.

#include "app/core/settings/app_settings.h"

#include <QObject>

#include <memory>
#include <stdexcept>

class QWidget;

namespace quorvel {

class ServiceContainer;
class SettingsController;

// The container held at a widget (the root installs it) for everything inside.
class ServiceScope : public QObject
{
    Q_OBJECT

public:
    static ServiceScope *install(QWidget *widget, std::shared_ptr<ServiceContainer> container);
    // The nearest scope at or above the widget, or null.
    static const ServiceScope *nearest(const QWidget *widget);
    const std::shared_ptr<ServiceContainer> &container() const { return m_container; }

private:
    ServiceScope(QWidget *widget, std::shared_ptr<ServiceContainer> container);
    std::shared_ptr<ServiceContainer> m_container;
};

class NoRootAbove : public std::logic_error
{
public:
    using std::logic_error::logic_error;
};

// Walks up to the root; throws NoRootAbove when there is none.
ServiceContainer &serviceContainerOf(const QWidget *widget);
// The settings controller of the root's container; throws when there is none.
SettingsController &settingsControllerOf(const QWidget *widget);

// A store code the app knows ("appStore", "googlePlay", "ruStore").
bool isKnownStore(const QString &code);
// A store is enabled when its entry of source roles exists and is not empty; a code that
// names no store is never enabled.
bool isStoreEnabled(const AppSettings &settings, const QString &code);

} // namespace quorvel
