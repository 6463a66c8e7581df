#pragma once
// The body of the main window: one row of the sidebar (panel, 80-wide rail, or in a narrow
// window nothing, with a 264-wide drawer instead), the workspace area and the chat panel,
// beside the workspace when there is room and over it when there is not. Across the top
// lies a 52-high strip: the sidebar's header, the workspace's (the chat toggle at its right
// end) and the chat's. The widths come
// from computeFrameLayout on every layout; the borders between regions drag and fold; the
// keys Ctrl+B, Ctrl+J and Escape act over the whole window.
#include "app/ui/shell/frame_layout.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class QShortcut;

namespace quorvel {

class BorderStrip;
class FrameSettings;
class SurfacePanel;

// Where a sidebar panel is placed; in the drawer its toggle and close both close the drawer.
enum class SidebarPlace { row, drawer };

// The pieces the frame lays out. Each maker is called when its piece is wanted, with the
// widget it is to lie in (so it can reach the texts and theme above), and the frame owns
// what it gives; without a maker the region stays empty.
struct ShellFramePieces
{
    std::function<QWidget *(SidebarPlace place, QWidget *parent)> makeSidebarPanel;
    std::function<QWidget *(QWidget *parent)> makeFoldedRail;
    std::function<QWidget *(QWidget *parent)> makeWorkspace;
    std::function<QWidget *(QWidget *parent)> makeChatPanel;
    // The chat's toggle, at the right end of the workspace's part of the top strip.
    std::function<QWidget *(QWidget *parent)> makeChatToggle;
};

class ShellFrame : public QWidget
{
    Q_OBJECT
public:
    static constexpr int overlaidChatShadow = 27; // the blur's reach left of the overlaid chat

    ShellFrame(FrameSettings *settings, ShellFramePieces pieces, QWidget *parent = nullptr);
    ~ShellFrame() override;

    FrameSettings &settings() const { return *m_settings; }
    FrameLayout currentLayout() const;

    bool hasDrawer() const { return m_layout.narrow; }
    bool drawerOpen() const { return m_drawer != nullptr; }
    void openDrawer();
    void closeDrawer();
    void toggleDrawer();

    // The pieces as placed now (null when not shown).
    QWidget *sidebarPiece() const { return m_sidebar; }
    QWidget *workspacePiece() const { return m_workspace; }
    QWidget *chatPiece() const { return m_chat; }
    QWidget *drawerPiece() const { return m_drawerPanel; }
    QWidget *chatTogglePiece() const { return m_chatToggle; }
    QWidget *sidebarRegion() const;
    QWidget *chatRegion() const;
    BorderStrip *sidebarBorder() const { return m_sidebarStrip; }
    BorderStrip *chatBorder() const { return m_chatStrip; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void rebuildParts();
    void layOut();
    void placeChat();
    void placeDrawer();
    void updateShortcuts();
    void onEscape();
    void onFoldKey();
    bool glass() const;
    // Puts the piece in a glass panel when the glass look is on, else gives it back bare.
    QWidget *wrapped(QWidget *piece, QPointer<SurfacePanel> &panel);
    void dropPiece(QPointer<QWidget> &piece, QPointer<SurfacePanel> &panel);

    FrameSettings *m_settings;
    ShellFramePieces m_pieces;
    FrameLayout m_layout;
    bool m_partsGlass = false;
    bool m_partsFolded = false;
    bool m_partsNarrow = false;
    bool m_partsBuilt = false;
    bool m_started = false;

    QPointer<QWidget> m_workspace;
    QPointer<QWidget> m_chatToggle;
    QPointer<QWidget> m_sidebar;
    QPointer<SurfacePanel> m_sidebarPanel;
    QPointer<QWidget> m_chat;
    QPointer<SurfacePanel> m_chatPanel;
    QWidget *m_chatShade = nullptr; // border and shadow of the chat drawn over the workspace
    QPointer<QWidget> m_drawer; // the drawer with its scrim, while open
    QPointer<QWidget> m_drawerPanel;
    BorderStrip *m_sidebarStrip;
    BorderStrip *m_chatStrip;
    QShortcut *m_foldKey;
    QShortcut *m_chatKey;
    QShortcut *m_escapeKey;
    QMetaObject::Connection m_overlayWatch;
};

} // namespace quorvel
