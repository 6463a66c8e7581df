#pragma once
// A clickable area that opens a popup menu right over itself: the entries are built at the
// click, and the chosen value goes to the owner only when the button is still shown.
#include "app/ui/controls/app_menu.h"

#include <QFont>

#include <optional>

namespace quorvel {

class HoverHint;

class MenuButton : public PressableControl
{
    Q_OBJECT
public:
    using EntryBuilder = std::function<QList<MenuEntry>()>;
    using ChoiceHandler = std::function<void(const QVariant &)>;

    MenuButton(QWidget *child, EntryBuilder entries, ChoiceHandler onChosen, MenuOptions options = {},
               const QString &hint = QString(), QWidget *parent = nullptr);

    QWidget *child() const { return m_child; }
    // A short plain text (such as "⋯") the button draws in place of a child widget, as a
    // label in its box would: left, centred down, in the text colour of its palette. The
    // button is named by it for accessibility unless it has a name of its own.
    void setMark(const QString &mark);
    QString mark() const { return m_mark; }
    HoverHint *hint() const { return m_hint; }
    void setMenuOptions(const MenuOptions &options) { m_options = options; }
    // The button's box as distances from the edges of its window's overlay; nothing when
    // either is not laid out.
    std::optional<MenuAnchor> menuAnchor() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    SurfaceShape boxShape() const override { return SurfaceShape::rounded(8); }
    void paintEvent(QPaintEvent *event) override;

private:
    QCoro::Task<void> openMenu();

    QWidget *m_child;
    EntryBuilder m_entries;
    ChoiceHandler m_onChosen;
    MenuOptions m_options;
    HoverHint *m_hint = nullptr;
    QString m_mark;
    // The mark's size as a label of it asks, for the font it was measured in: a layout asks
    // for the hint many times over.
    mutable std::optional<QSize> m_markHint;
    mutable QFont m_markFont;
};

} // namespace quorvel
