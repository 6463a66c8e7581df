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

namespace quorvel {

class EllipsisText;
class HoverHint;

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
    // The title block and its one-line texts; the hint shows them whole while one is cut.
    QWidget *titleBlock() const { return m_texts; }
    EllipsisText *titleLine() const { return m_title; }
    EllipsisText *subtitleLine() const { return m_subtitle; }
    HoverHint *wholeTextsHint() const { return m_hint; }
    EllipsisText *trailingText() const { return m_trailing; }
    HoverHint *trailingHint() const { return m_trailingHint; }
    bool isTitleBlockCut() const;
    // Runs the tap action as a click on the head does.
    void tap();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void offerWholeTexts();

    AiTileParts m_parts;
    QWidget *m_head;
    QWidget *m_body;
    QWidget *m_texts = nullptr;
    EllipsisText *m_title = nullptr;
    EllipsisText *m_subtitle = nullptr;
    StatusBadge *m_badge = nullptr;
    HoverHint *m_hint = nullptr;
    EllipsisText *m_trailing = nullptr;
    HoverHint *m_trailingHint = nullptr;
};

} // namespace quorvel
