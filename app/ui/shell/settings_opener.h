#pragma once
// The settings page over everything the window shows, open dialogs included: the page is a
// layer of its own that fills the window, so closing it (its close button or Escape) shows
// what lay beneath as it was, and a dialog that sent the user there is still open with what
// was typed in it. Each opening has its own page controller from the services, disposed
// when the page closes; the sections come from the settings section registry.
#include "app/core/settings/settings_sections.h"
#include "app/ui/core/overlay.h"

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace quorvel {

class SettingsFrame;
class SettingsPageController;
class SettingsSectionRegistry;

class SettingsPageLayer : public OverlayLayer
{
    Q_OBJECT
public:
    // The services are the opener's; the registry the process's unless one is given.
    SettingsPageLayer(QWidget *opener, std::optional<ESettingsSection> section,
                      const SettingsSectionRegistry *registry = nullptr);
    ~SettingsPageLayer() override;

    std::optional<ESettingsSection> section() const { return m_section; }
    SettingsFrame *frame() const { return m_frame; }
    SettingsPageController &controller() const { return *m_controller; }
    // Closes the page once every piece holding it back lets it (they may ask first).
    QCoro::Task<void> requestClose();

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    std::optional<ESettingsSection> m_section;
    std::shared_ptr<SettingsPageController> m_controller;
    SettingsFrame *m_frame = nullptr;
    bool m_askingToClose = false;
};

// Opens the page over the context's window at the section (none: the one shown last) and
// shows it; null without a context or without services above it.
SettingsPageLayer *openSettingsAt(QWidget *context, std::optional<ESettingsSection> section = std::nullopt,
                                  const SettingsSectionRegistry *registry = nullptr);

} // namespace quorvel
