#pragma once

// A tile of the AI section: an icon, the title with its tag, the subtitle and a status
// badge, an optional line at the right, a chevron; unfolded, its body under a divider.
// A click on the head runs the tap action; the caller rebuilds it folded or unfolded.

#include "app/ai/settings/ai_settings_state.h"
#include "app/ui/core/app_icons.h"
#include "app/ui/core/palette.h"

#include <QWidget>

#include <functional>
#include <optional>

class QLabel;

namespace quorvel {

// A dot and a label in the colour of the status; "none" draws the dot as a ring.
class StatusBadge : public QWidget
{
    Q_OBJECT

public:
    explicit StatusBadge(ConnectionStatus status, QWidget *parent = nullptr);
    const ConnectionStatus &status() const { return m_status; }
    QColor colour() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    ConnectionStatus m_status;
};

struct AiTileParts
{
    AppIcon icon = AppIcon::sparkle;
    QString title;
    QString subtitle;
    QString tag; // "new"
    std::optional<ConnectionStatus> badge;
    QString trailing;
    bool unfolded = false;
    std::function<void()> onTap;
};

class AiTile : public QWidget
{
    Q_OBJECT

public:
    AiTile(AiTileParts parts, QWidget *body = nullptr, QWidget *parent = nullptr);

    const AiTileParts &parts() const { return m_parts; }
    QWidget *head() const { return m_head; }
    QWidget *body() const { return m_body; }
    StatusBadge *badge() const { return m_badge; }
    // Runs the tap action as a click on the head does.
    void tap();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    AiTileParts m_parts;
    QWidget *m_head;
    QWidget *m_body;
    StatusBadge *m_badge = nullptr;
};

} // namespace quorvel
