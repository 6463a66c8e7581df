#pragma once
// One notice on screen: a bar 520 wide (never wider than the window allows) floating at
// the bottom of the window's overlay. An error is the plain bar on the danger colour in
// either look; other notices are the plain floating bar, or a frosted card in the glass
// look. A success starts with the check icon. The text shows as typed (no markup), wraps
// inside the bar, and is cut to the window's height; stored secrets show masked.
#include "app/core/settings/notice_service.h"
#include "app/ui/core/animation.h"
#include "app/ui/core/overlay.h"

namespace quorvel {

class FrostedGlass;
class SquareIconButton;

class NoticeBar : public OverlayLayer
{
    Q_OBJECT
public:
    static constexpr int barWidth = 520;
    static constexpr int bottomGap = 24;
    // A widget with this property true (a panel at the window's right side) is kept clear:
    // the bar is centred in the room left of it.
    static constexpr const char *keepClearProperty = "quorvelKeepsNoticesClear";

    NoticeBar(QWidget *opener, const Notice &notice);

    const Notice &notice() const { return m_notice; }
    QString shownText() const { return m_text; }
    bool isGlassCard() const { return m_glass != nullptr; }
    FrostedGlass *glass() const { return m_glass; }
    SquareIconButton *closeButton() const { return m_close; }
    QColor fillColour() const;
    QColor textColour() const;
    bool showsCheckIcon() const { return m_notice.kind == NoticeKind::success; }
    // The bar's box, in the layer's coordinates.
    QRect barRect() const;
    std::chrono::milliseconds duration() const;

protected:
    void relayout() override;
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    friend class NoticeContent;
    void paintContent(QPainter &painter, const QRectF &area) const;
    QRectF textArea(const QRectF &content) const;
    int contentHeight(int width) const;
    QMargins contentInsets() const;
    void takeLook();

    Notice m_notice;
    QString m_text;
    FrostedGlass *m_glass = nullptr;
    QWidget *m_content;
    SquareIconButton *m_close;
    ClockWait m_timeout;
};

} // namespace quorvel
