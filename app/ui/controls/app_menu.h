#pragma once
// The app's popup menus. `showMenuAt` opens a menu of entries next to an anchor, as a layer
// of the window's overlay, and gives the picked entry's value, or nothing when the menu is
// dismissed (Escape, a click outside). It returns at once; the answer comes as a task.
#include "app/ui/controls/menu_placement.h"
#include "app/ui/core/app_icons.h"
#include "app/ui/controls/pressable_control.h"
#include "app/ui/core/overlay.h"
#include "app/ui/core/pending_result.h"

#include <qcoro/qcorotask.h>

#include <QVariant>

#include <optional>

class QScrollArea;

namespace quorvel {

class HoverHint;
class MenuSurface;

struct MenuEntry
{
    QString text;
    QVariant value;
    bool enabled = true;
    // Shown on hover, on a disabled entry too (saying why it is off).
    QString hint;
    // A line above the entry sets it apart from the ones before.
    bool dividerBefore = false;
    // Drawn before the text, in the text's colour (the secondary one with `secondaryIcon`).
    std::optional<AppIcon> icon;
    // A heading over the entries (an app's name): 12.5 px, weight 600, in the text colour,
    // cut with an ellipsis; it cannot be picked.
    bool header = false;
    // A 16 px leading slot that holds a tick while true, for menus where several lines may
    // be ticked at once (a sort column and a switch, several verdicts).
    std::optional<bool> tick;
    // A line that explains (a caption, wrapped at 230) or heads (a section title) the
    // entries after it: 11 px in the secondary colour; it cannot be picked.
    enum class Note { none, caption, sectionTitle };
    Note note = Note::none;
    // Last, so that entries listed in field order keep their meaning.
    bool secondaryIcon = false;
};

struct MenuOptions
{
    // The current value: its entry is marked and scrolled into the middle on opening.
    std::optional<QVariant> current;
    // Size limits of the menu; without them 112 to 280 wide, any height.
    std::optional<QSize> maxSize;
};

// One row of a menu: its text, the selected fill when it stands for the current value,
// the menu's hover colour (the selected fill) under the pointer; a click picks it.
class MenuEntryRow : public PressableControl
{
    Q_OBJECT
public:
    MenuEntryRow(const MenuEntry &entry, bool current, std::function<void()> pick, QWidget *parent = nullptr);

    const MenuEntry &entry() const { return m_entry; }
    bool isCurrent() const { return m_current; }
    HoverHint *hint() const { return m_hint; }
    QSize sizeHint() const override;

protected:
    SurfaceShape boxShape() const override { return SurfaceShape::rounded(6); }
    void paintEvent(QPaintEvent *event) override;

private:
    MenuEntry m_entry;
    bool m_current;
    HoverHint *m_hint = nullptr;
};

// The line that sets a group of entries apart.
class MenuDivider : public QWidget
{
    Q_OBJECT
public:
    explicit MenuDivider(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

// The menu's content: the rows in a scrolling column inside the app's menu panel.
class AppMenuBody : public QWidget
{
    Q_OBJECT
public:
    AppMenuBody(const QList<MenuEntry> &entries, const MenuOptions &options, std::function<void(QVariant)> pick,
                QWidget *parent = nullptr);

    QList<MenuEntryRow *> rows() const { return m_rows; }
    // The lines between groups of entries, top to bottom.
    QList<QWidget *> dividers() const { return m_dividers; }
    MenuEntryRow *currentRow() const { return m_currentRow; }
    MenuSurface *surface() const { return m_surface; }
    QScrollArea *scrollArea() const { return m_scroll; }
    // Room for the panel's shadows around the menu's visible box.
    QMargins shadowMargins() const;
    // The size of the visible box the menu asks for, within the limit.
    QSize wantedBoxSize(QSize limit) const;

signals:
    // The shadows' room changed (a theme with other shadows): the box must be placed again.
    void shadowMarginsChanged();

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void scrollCurrentToMiddle();

    QList<MenuEntryRow *> m_rows;
    QList<QWidget *> m_dividers;
    MenuEntryRow *m_currentRow = nullptr;
    MenuSurface *m_surface = nullptr;
    QScrollArea *m_scroll;
    std::optional<QSize> m_maxSize;
    bool m_started = false;
};

// A menu while it is open, over the whole window.
class MenuLayer : public OverlayLayer
{
    Q_OBJECT
public:
    // The property of a panel drawn as a window of its own inside the app's window (the
    // settings page): a menu opened inside it is kept inside it.
    static constexpr const char *boundsProperty = "menuBounds";
    MenuLayer(QWidget *opener, const QList<MenuEntry> &entries, MenuAnchor anchor, const MenuOptions &options);
    ~MenuLayer() override;

    AppMenuBody *body() const { return m_body; }
    // The menu's visible box in window coordinates.
    QRect menuRect() const { return m_menuRect; }
    PendingResult<QVariant> result() const { return m_result; }
    void pick(const QVariant &value);
    void dismiss();

    // The open menu of the widget's window, or null.
    static MenuLayer *openIn(QWidget *widget);

protected:
    void relayout() override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QMargins menuInsets() const;

    AppMenuBody *m_body;
    MenuAnchor m_anchor;
    QRect m_menuRect;
    PendingResult<QVariant> m_result;
};

QCoro::Task<std::optional<QVariant>> showMenuAt(QWidget *context, QList<MenuEntry> entries, MenuAnchor anchor,
                                                MenuOptions options = MenuOptions());

} // namespace quorvel
