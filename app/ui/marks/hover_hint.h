#pragma once

// Our hover hint (tooltip): after 450 ms of hovering its widget, a box with the text (and an
// optional second line in the secondary colour) shows below the widget; leaving, pressing
// or hiding the widget takes it away; while it shows it moves with the widget (the widget or
// a container of it moving or resizing). The wait runs on the app's clock.
// The box is a passive layer of the widget's own window, not a system window: it stays
// inside the window, shows in the window's screenshots, and takes no input or focus.

#include "app/ui/core/animation.h"
#include "app/ui/core/overlay.h"

#include <QPointer>
#include <QWidget>

#include <chrono>
#include <functional>

namespace quorvel {

class HintBubble;

// A hint of several parts at a fixed width, top to bottom: the title (emphasised), the
// subtitle (secondary), bullet lines (the first one emphasised when asked), the heading
// (secondary, emphasised, space above) and the bullet lines under it. Long texts wrap and
// are cut with an ellipsis after a few lines. Every text is drawn as it was typed: a name
// such as "<b>x" keeps its brackets.
struct HintContent
{
    QString title;
    QString subtitle;
    QStringList bullets;
    bool firstBulletEmphasised = false;
    QString heading;
    QStringList headingBullets;
    bool operator==(const HintContent &) const = default;
};

class HoverHint : public QObject
{
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds delay{450};

    explicit HoverHint(QWidget *target, const QString &text = QString(), const QString &detail = QString());
    // A hint of parts, worked out only when it opens.
    HoverHint(QWidget *target, std::function<HintContent()> content);
    ~HoverHint() override;

    QString text() const { return m_text; }
    QString detail() const { return m_detail; }
    void setText(const QString &text, const QString &detail = QString());
    void setContent(std::function<HintContent()> content);

    bool isShown() const;
    // The box while it is shown, else null.
    QWidget *bubble() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool hasHint() const { return !m_text.isEmpty() || bool(m_content); }
    void show();
    void hide();
    // Watches the containers between the target and its window while the box shows.
    void watchContainers(bool watch);

    QWidget *m_target;
    QString m_text;
    QString m_detail;
    std::function<HintContent()> m_content;
    ClockWait m_wait;
    QPointer<HintBubble> m_bubble;
    QList<QPointer<QWidget>> m_containers;
};

// The box of a hint: at most 340 wide, text 12 with line height 1.4, radius 10, the tooltip
// fill and border of the theme in force at the hovered widget, and the popover shadows
// around it. Clicks and the pointer go through it to what lies below.
class HintBubble : public OverlayLayer
{
    Q_OBJECT

public:
    static constexpr int gap = 6;
    // The least room kept between the box and the window's edges.
    static constexpr int edgeMargin = 4;

    // The content width of a hint of parts; its lines wrap within it.
    static constexpr int contentWidth = 320;
    // The most lines a part wraps to before it is cut with an ellipsis.
    static constexpr int mostLinesOfPart = 4;

    enum class Role { title, subtitle, bullet, emphasisedBullet, heading };
    // One line as drawn: a part's text wraps to several, the first of a bullet's has the dot.
    struct Line
    {
        QString text;
        Role role = Role::bullet;
        bool firstOfPart = true;
        double top = 0; // from the top of the content
    };

    HintBubble(const QString &text, const QString &detail, QWidget *target);
    HintBubble(HintContent content, QWidget *target);

    // The lines of a hint of parts as they are drawn; empty for a plain hint.
    const QList<Line> &lines() const { return m_lines; }
    // The lines of a plain hint as they are drawn: each of its lines wrapped to the box,
    // a long word broken over lines rather than cut.
    QStringList plainLines() const;

    // The box inside the layer, which also holds the shadows' room around it.
    QRect boxRect() const;
    QSize sizeHint() const override;

    // Puts the box centred below the target, above it when the window has no room below,
    // and moved along so that it stays inside the window.
    void place();

protected:
    void relayout() override { place(); }
    void paintEvent(QPaintEvent *event) override;

private:
    int shadowRoom() const;
    void layOutContent(const HintContent &content);
    void paintLines(QPainter &painter, const QRect &box) const;

    QString m_text;
    QString m_detail;
    QList<Line> m_lines;
    double m_contentHeight = 0;
};

} // namespace quorvel
