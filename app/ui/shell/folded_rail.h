#pragma once
// The 80-wide rail shown in place of the folded sidebar: the sidebar toggle, the add
// button, the apps as icons (every folder open, one block per folder or group that has
// apps, a line between blocks) and the settings button. Pressing an icon opens its app.
#include <QPointer>
#include <QWidget>

#include <functional>

class QScrollArea;

namespace quorvel {

class ShellController;
struct TrackedApp;

// One app of the rail: its icon, a selected fill when it is the open app, and a ring
// while one of its tasks is queued or running.
class RailTile : public QWidget
{
    Q_OBJECT
public:
    static constexpr int side = 48;
    static constexpr int iconSide = 32;

    RailTile(const TrackedApp &app, bool selected, bool busy, std::function<void()> open, QWidget *parent = nullptr);
    QString appId() const { return m_appId; }
    bool isSelected() const { return m_selected; }
    bool isBusy() const { return m_busy; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    QString m_appId;
    bool m_selected;
    bool m_busy;
    bool m_hovered = false;
    std::function<void()> m_open;
};

class FoldedRail : public QWidget
{
    Q_OBJECT
public:
    struct Actions
    {
        std::function<void()> toggleSidebar;
        std::function<void()> addApp; // none: its entry of the add menu is off, its hint says why
        std::function<void()> openSettings;
    };

    FoldedRail(ShellController *shell, Actions actions, QWidget *parent = nullptr);

    // The tiles as shown, block by block.
    QList<QList<RailTile *>> blocks() const { return m_blocks; }

private:
    void rebuild();

    ShellController *m_shell;
    Actions m_actions;
    QScrollArea *m_scroll;
    QWidget *m_column = nullptr;
    QList<QList<RailTile *>> m_blocks;
};

} // namespace quorvel
