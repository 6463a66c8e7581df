#pragma once
// The open sidebar: a header with the sidebar toggle and the product's name, the search
// field, the list of folders, groups and apps, and the footer (task status, settings). It reads the shell
// controller and changes data only through it.
#include "app/ui/shell/sidebar_rows.h"

#include <QHash>
#include <QLineEdit>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>
#include <utility>

class QScrollArea;
class QVBoxLayout;

namespace quorvel {

class ShellController;

// Escape with text clears the field (and is used up); with none it goes on to the frame.
class SidebarSearchField : public QLineEdit
{
    Q_OBJECT
public:
    explicit SidebarSearchField(QWidget *parent = nullptr);

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
};

// One app of the list: name and store line, the selected fill when it is the open app.
class SidebarAppRow : public QWidget
{
    Q_OBJECT
public:
    static constexpr int rowHeight = 44;
    SidebarAppRow(const AppRow &row, bool inFolder, bool selected, bool busy, std::function<void()> open,
                  QWidget *parent = nullptr);
    QString appId() const { return m_app.id; }
    const TrackedApp &app() const { return m_app; }
    bool isSelected() const { return m_selected; }
    void open() const
    {
        if (m_open)
            m_open();
    }
    QSize sizeHint() const override { return {200, rowHeight}; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    TrackedApp m_app;
    bool m_inFolder;
    bool m_selected;
    bool m_busy;
    bool m_hovered = false;
    std::function<void()> m_open;
};

class ClockWait;
class DragLabel;
class OverlayLayer;

// The column of rows, one drop target: a press, a move past the drag distance and a release
// drag an app or folder inside the window (the feedback in the window's overlay), and drop
// it where the mark shows. A press and release without a move opens the app.
class SidebarList : public QWidget
{
    Q_OBJECT
public:
    SidebarList(ShellController *shell, QWidget *parent = nullptr);
    ~SidebarList() override;

    // The rows to show, each piece keyed by its row's key.
    void setRows(const std::vector<SidebarRow> &rows, const QList<QWidget *> &pieces);
    QWidget *rowWidget(const QString &key) const;
    std::optional<SidebarRow> rowOf(const QString &key) const;

    bool isDragging() const { return m_dragged.has_value(); }
    // While a drag holds the pointer near the list's visible top or bottom, the list scrolls
    // by the pointer's overreach, at most this much a step, one step each stepTime.
    static constexpr int scrollStep = 20;
    static constexpr int scrollStepTime = 20; // ms
    static constexpr int scrollProbe = 48; // the square around the pointer that must stay inside
    // The drop mark shown now: the row's key and where the item would go.
    std::optional<QString> markedKey() const { return m_mark ? std::optional(m_mark->key) : std::nullopt; }
    std::optional<TreeDropPosition> markedPosition() const
    {
        return m_mark ? std::optional(m_mark->position) : std::nullopt;
    }

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    struct Mark
    {
        QString key;
        bool lowerHalf = false;
        TreeDropPosition position = TreeDropPosition::before;
    };

    QString keyAt(const QPoint &point) const;
    void startDrag();
    void updateMark(const QPoint &point);
    void endDrag(bool drop);
    void dimDraggedRow();
    // Scrolls one step when the pointer's square reaches past a visible edge; true when it did.
    bool scrollStepTowardsPointer();
    QScrollArea *scrollArea() const;

    ShellController *m_shell;
    std::vector<std::pair<QString, SidebarRow>> m_rows;
    QHash<QString, QPointer<QWidget>> m_pieces;
    std::optional<QPoint> m_pressAt;
    QString m_pressKey;
    std::optional<SidebarItem> m_dragged;
    std::optional<Mark> m_mark;
    QPointer<OverlayLayer> m_feedback;
    QPointer<DragLabel> m_label;
    std::optional<QPoint> m_pointerInView; // in the scroll area's viewport
    ClockWait *m_scrollWait = nullptr;
};

class SidebarPanel : public QWidget
{
    Q_OBJECT
public:
    struct Actions
    {
        std::function<void()> toggle; // fold in the row, close the drawer in the drawer
        std::function<void()> closeDrawer; // in the drawer only
        std::function<void()> openSettings;
        std::function<void()> addApp; // none: its entry of the add menu is off
    };

    SidebarPanel(ShellController *shell, Actions actions, QWidget *parent = nullptr);

    SidebarSearchField *searchField() const { return m_search; }
    // The rows' keys as shown ("app ID", "folder ID", "group KIND"), or the one note.
    QStringList shownKeys() const { return m_keys; }
    QString noteText() const { return m_note; }
    QWidget *rowOf(const QString &key) const;
    SidebarList *list() const { return m_list; }

private:
    void rebuild();

    ShellController *m_shell;
    Actions m_actions;
    SidebarSearchField *m_search;
    QScrollArea *m_scroll;
    SidebarList *m_list;
    QStringList m_keys;
    QString m_note;
};

} // namespace quorvel
