#pragma once

// The body of "Add a connection": the providers grouped by kind, two tiles a row, with
// "connected" for a provider a saved connection uses, else "installed" or "running"
// for an agent or a local server found on this computer. A pick starts a new connection.

#include "app/ai/settings/ai_settings_state.h"

#include <QWidget>

namespace quorvel {

class EllipsisText;
class HoverHint;

// The badge a provider's tile shows, or none; highlighted for what was found here.
struct ProviderBadge
{
    QString text;
    bool highlighted = false;
    bool operator==(const ProviderBadge &) const = default;
};
std::optional<ProviderBadge> providerBadge(const AppSettings &settings, const std::set<EAiService> &found,
                                           EAiService service);

class AiProviderTile : public QWidget
{
    Q_OBJECT

public:
    AiProviderTile(EAiService service, std::optional<ProviderBadge> badge, std::function<void()> onPick,
                   QWidget *parent = nullptr);
    EAiService service() const { return m_service; }
    const std::optional<ProviderBadge> &badge() const { return m_badge; }
    // The label, on at most two lines; cut, it shows whole in the tile's hint.
    EllipsisText *label() const { return m_label; }
    HoverHint *wholeLabelHint() const { return m_hint; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    QRect labelArea() const;
    int badgeWidth() const;

    EAiService m_service;
    EllipsisText *m_label;
    HoverHint *m_hint;
    std::optional<ProviderBadge> m_badge;
    std::function<void()> m_onPick;
    bool m_hovered = false;
};

class AiProviderPicker : public QWidget
{
    Q_OBJECT

public:
    AiProviderPicker(AiSettingsState &state, const AppSettings &settings, QWidget *parent = nullptr);
    QList<AiProviderTile *> tiles() const { return m_tiles; }

private:
    QList<AiProviderTile *> m_tiles;
};

} // namespace quorvel
