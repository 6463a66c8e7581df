#pragma once
// The settings page over everything the window shows, open dialogs included: the page is a
// layer of its own that fills the window, so closing it (its close button or Escape) shows
// what lay beneath as it was, and a dialog that sent the user there is still open with what
// was typed in it. The page's content comes from the settings screens; until they provide
// it, a page that names itself and the section stands in.
#include "app/ai/settings/settings_records.h"
#include "app/ui/core/overlay.h"

#include <functional>
#include <optional>

namespace quorvel {

// Makes the page's content at a section (none: the page's first section) under the parent.
using SettingsPageMaker = std::function<QWidget *(std::optional<ESettingsSection> section, QWidget *parent)>;
// The process's maker; empty until the settings screens set it.
SettingsPageMaker &settingsPageMaker();

class SettingsPageLayer : public OverlayLayer
{
    Q_OBJECT
public:
    SettingsPageLayer(QWidget *opener, std::optional<ESettingsSection> section);

    std::optional<ESettingsSection> section() const { return m_section; }
    QWidget *page() const { return m_page; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    std::optional<ESettingsSection> m_section;
    QWidget *m_page;
};

// The stand-in content: the page's title, the section's name and a close button.
QWidget *makeSettingsPagePlaceholder(std::optional<ESettingsSection> section, SettingsPageLayer *layer);
// The section's name as the settings list shows it.
QString settingsSectionTitle(ESettingsSection section);

// Opens the page over the context's window at the section and shows it; null without a
// context.
SettingsPageLayer *openSettingsAt(QWidget *context, std::optional<ESettingsSection> section = std::nullopt);

} // namespace quorvel
