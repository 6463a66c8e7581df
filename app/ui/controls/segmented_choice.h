#pragma once
// A row of mutually exclusive options as pills, one of them selected. When the row lacks
// the width for every label, options show their labels as far as the room allows (all,
// only the selected one, none) and carry the label as a hover hint instead. The row keeps
// no selection of its own: the owner passes the current value again after onChanged.
#include "app/ui/controls/choice_strip.h"
#include "app/ui/controls/pressable_control.h"
#include "app/ui/core/animation.h"
#include "app/ui/core/app_icons.h"

#include <QVariant>

#include <optional>

namespace quorvel {

class HoverHint;

struct SegmentOption
{
    QVariant value;
    QString label;
    std::optional<AppIcon> icon;
};

// One option: the segment fill when selected, its outline or raised shadow, the label
// revealed from the start side as it shows.
class SegmentTab : public PressableControl
{
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds revealDuration{180};

    SegmentTab(SegmentOption option, bool compact, std::function<void()> tap, QWidget *parent = nullptr);

    const SegmentOption &option() const { return m_option; }
    bool isSelected() const { return m_selected; }
    void setSelected(bool selected, bool animate = true);
    bool isLabelShown() const { return m_labelShown; }
    void setLabelShown(bool shown, bool animate);
    // How far the label shows now, 0 to 1.
    double labelReveal() const { return m_reveal.value(); }
    HoverHint *hint() const { return m_hint; }

    QColor foreground() const;
    QRgb currentFill() const { return m_fill.current(); }
    // The outline of a selected tab on a translucent fill; nothing otherwise.
    std::optional<QRgb> outline() const;
    // A selected tab on an opaque fill is raised by a shadow instead of outlined.
    bool isRaised() const;

    // The width at the current reveal, halo margin included.
    int currentWidth() const;
    int tabHeight() const { return m_compact ? 24 : 28; }

signals:
    void widthChanged();

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void updateHint();

    SegmentOption m_option;
    bool m_compact;
    bool m_selected = false;
    bool m_labelShown = true;
    Animation m_reveal;
    AnimatedColour m_fill;
    HoverHint *m_hint;
};

class SegmentedChoice : public QWidget
{
    Q_OBJECT
public:
    SegmentedChoice(QList<SegmentOption> options, std::optional<QVariant> current,
                    std::function<void(const QVariant &)> onChanged, bool compact = false, QWidget *parent = nullptr);

    // The choice moves with an animation to the value last tapped on this strip, whenever
    // the owner passes it back; any other value (the app picking a tab once a page has
    // loaded) lands at once.
    void setCurrent(std::optional<QVariant> current);
    QList<SegmentTab *> tabs() const { return m_tabs; }
    ChoiceStripWidths widths() const { return m_widths; }
    ChoiceForm form() const { return m_form; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void applyForm(bool animate);
    void placeTabs();

    QList<SegmentTab *> m_tabs;
    std::optional<QVariant> m_current;
    bool m_withIcons = false;
    ChoiceStripWidths m_widths;
    ChoiceForm m_form = ChoiceForm::wide;
    // Form and selection changes animate only on a strip that has been seen: the sizes a
    // strip goes through while its window is laid out before its first frame land at once.
    bool m_painted = false;
    // While a form is applied the tabs change one by one: they are placed once, after all.
    bool m_formChanging = false;
    std::optional<QVariant> m_tapped;
};

} // namespace quorvel
