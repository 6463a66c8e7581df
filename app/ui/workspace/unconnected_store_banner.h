#pragma once
// The strip over an open app's page while no module reads the app's store: what the user
// misses, and the way to the data-source settings. It takes no room once the store is
// connected and comes back when its last route goes.
#include "app/core/records/domain_records.h"
#include "app/core/settings/app_settings.h"
#include "app/core/util/reactive_value.h"

#include <QWidget>

#include <functional>
#include <optional>

namespace quorvel {

class LineLabel;
class PillButton;

// The app's store when no route reads it; none for no app or a connected store.
std::optional<EStore> unconnectedStoreOf(const std::optional<TrackedApp> &app, const AppSettings &settings);

class UnconnectedStoreBanner : public QWidget
{
    Q_OBJECT
public:
    static constexpr int iconSide = 15;

    // Follows the open app and the settings; without settings it never shows.
    UnconnectedStoreBanner(const ReactiveValue<std::optional<TrackedApp>> &app,
                           const ReactiveValue<AppSettings> *settings, std::function<void()> openSources,
                           QWidget *parent = nullptr);

    // The store named while the strip shows.
    std::optional<EStore> store() const { return m_store; }
    QString text() const;
    PillButton *sourcesButton() const { return m_button; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void update();

    const ReactiveValue<std::optional<TrackedApp>> &m_app;
    const ReactiveValue<AppSettings> *m_settings;
    std::optional<EStore> m_store;
    LineLabel *m_label = nullptr;
    PillButton *m_button = nullptr;
};

} // namespace quorvel
