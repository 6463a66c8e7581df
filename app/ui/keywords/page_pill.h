#pragma once
// The pills of the keyword page's toolbar and filter strip: an optional leading icon, a
// label cut with an ellipsis at its greatest width and an optional expand mark, on the
// plain fill (filled) or the selected fill (selected). With entries it opens its menu
// under itself; with a tap action it runs that instead.
#include "app/ui/controls/menu_button.h"

#include <optional>

namespace quorvel {

struct PagePillLook
{
    std::optional<AppIcon> icon;
    std::optional<QColor> iconColour; // none: the label's colour
    double iconSide = 15;
    double greatestLabelWidth = 220;
    bool expandMark = true;
    bool filled = true;
    bool selected = false;
    // Only the text (a text button): no fill or border until hovered.
    bool bare = false;
    QString hint;
};

class PagePill : public MenuButton
{
    Q_OBJECT
public:
    // A pill that opens a menu of the entries built at the click.
    PagePill(QString label, PagePillLook look, EntryBuilder entries, ChoiceHandler onChosen, MenuOptions options = {},
             QWidget *parent = nullptr);
    // A pill that runs the action on a tap.
    PagePill(QString label, PagePillLook look, std::function<void()> tap, QWidget *parent = nullptr);

    QString label() const { return m_label; }
    QString shownLabel() const;
    // A new label and look in place, so that a menu open over the pill keeps its owner.
    void setLabelAndLook(const QString &label, const PagePillLook &look);
    bool isSelected() const { return m_look.selected; }
    const PagePillLook &look() const { return m_look; }
    QRgb fillColour() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_label;
    PagePillLook m_look;
};

// A pill-shaped chip in the plain fill: an optional icon, the label (12 px, weight 600, at
// most 260 wide) and a small cross; a tap anywhere on it removes what it stands for.
class RemovableFilterChip : public PressableControl
{
    Q_OBJECT
public:
    RemovableFilterChip(QString label, std::function<void()> onRemove, std::optional<AppIcon> icon = std::nullopt,
                        QString hint = QString(), QWidget *parent = nullptr);

    QString label() const { return m_label; }
    QString shownLabel() const;
    HoverHint *hint() const { return m_hint; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_label;
    std::optional<AppIcon> m_icon;
    HoverHint *m_hint = nullptr;
};

} // namespace quorvel
