#pragma once
// The open sidebar: a header with the sidebar toggle and the product's name, the search
// field, the list of folders, groups and apps, and the settings row. It reads the shell
// controller and changes data only through it.
#include "app/ui/shell/sidebar_rows.h"

#include <QLineEdit>
#include <QPointer>
#include <QWidget>

#include <functional>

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
    bool isSelected() const { return m_selected; }
    QSize sizeHint() const override { return {200, rowHeight}; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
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

class SidebarPanel : public QWidget
{
    Q_OBJECT
public:
    struct Actions
    {
        std::function<void()> toggle; // fold in the row, close the drawer in the drawer
        std::function<void()> closeDrawer; // in the drawer only
        std::function<void()> openSettings;
    };

    SidebarPanel(ShellController *shell, Actions actions, QWidget *parent = nullptr);

    SidebarSearchField *searchField() const { return m_search; }
    // The rows' keys as shown ("app ID", "folder ID", "group KIND"), or the one note.
    QStringList shownKeys() const { return m_keys; }
    QString noteText() const { return m_note; }
    QWidget *rowOf(const QString &key) const;

private:
    void rebuild();

    ShellController *m_shell;
    Actions m_actions;
    SidebarSearchField *m_search;
    QScrollArea *m_scroll;
    QPointer<QWidget> m_column;
    QStringList m_keys;
    QString m_note;
};

} // namespace quorvel
