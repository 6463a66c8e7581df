/*
 * Builds and places the regions of the main window from the makers it is given, and turns keys,
 * border drags and resizes into calls on the settings object. Nothing is built before the first
 * show; from then on a change of size, fold, chat flag or theme runs rebuildParts, which replaces
 * only pieces whose kind changed and ends in layOut. A change of width alone goes straight to
 * layOut. layOut takes a fresh FrameLayout, sets the geometry, and calls placeChat, placeDrawer
 * and updateShortcuts in that order, because each raises its widgets over the earlier ones or
 * reads the new layout.
 */
#include "app/ui/shell/shell_frame.h"

#include "app/ui/core/overlay.h"
#include "app/ui/core/text_colour.h"
#include "app/ui/core/theme_scope.h"
#include "app/ui/glass/surface_panel.h"
#include "app/ui/shell/border_strip.h"
#include "app/ui/shell/frame_settings.h"
#include "app/ui/shell/workspace_area.h"

#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QShortcut>

namespace quorvel {

namespace {

// The space between the workspace's ends and what its part of the top strip holds.
constexpr int workspaceStripInset = 12;

// The chat laid over the workspace, plain look: its one-pixel left border and the shadow
// it casts on the workspace (black at 18 %, blurred 18, no offset). Takes no pointer.
class OverlaidChatShade : public QWidget
{
public:
    explicit OverlaidChatShade(QWidget *parent) : QWidget(parent) { setAttribute(Qt::WA_TransparentForMouseEvents); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        // The widget is placed overlaidChatShadow + defaultChatWidth wide, so edge comes out at
        // 27: the shadow fills the 27 pixels left of it and the border is the column at it. Both
        // this and placeChat must use the same default width, or the border leaves the chat's
        // side.
        const int edge = width() - int(defaultChatWidth);
        QLinearGradient shadow(edge, 0, 0, 0);
        // A blur of 18 spreads the edge over about 1.5 of it; half the strength at the edge.
        shadow.setColorAt(0, QColor(0, 0, 0, int(255 * 0.18 * 0.5)));
        // The gradient runs leftwards from the edge, so 0.45 lies about 12 pixels out. Of the full
        // alpha 255 * 0.18 = 45.9, the edge gets 22, this stop 6 and the far end 0.
        shadow.setColorAt(0.45, QColor(0, 0, 0, int(255 * 0.18 * 0.15)));
        shadow.setColorAt(1, QColor(0, 0, 0, 0));
        painter.fillRect(QRect(0, 0, edge, height()), shadow);
        painter.fillRect(QRect(edge, 0, 1, height()), paletteBorder(this));
    }
};

// The narrow window's drawer: a scrim over the window that closes it when pressed, and the
// 264-wide sidebar at the left.
class DrawerLayer : public QWidget
{
public:
    DrawerLayer(std::function<void()> close, QWidget *parent)
        : QWidget(parent)
        , m_close(std::move(close))
        , m_holder(new QWidget(this))
    {
        followFillColour(m_holder, PaletteRole::background);
    }

    QWidget *holder() const { return m_holder; }
    // The layout is set before the panel shows, so it never appears at a stale size. The explicit
    // show is needed because setParent hides a widget.
    void setPanel(QWidget *panel)
    {
        m_panel = panel;
        panel->setParent(m_holder);
        layOut();
        panel->show();
    }

protected:
    void resizeEvent(QResizeEvent *) override { layOut(); }
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), QColor(0, 0, 0, 77));
        // The holder covers x from 0 to drawerWidth - 1, so this column is the first one not
        // hidden by it.
        painter.fillRect(QRect(int(drawerWidth), 0, 1, height()), paletteBorder(this));
    }
    void mousePressEvent(QMouseEvent *event) override
    {
        // Presses that the panel leaves unhandled rise to this layer too; the test on x keeps them
        // from closing the drawer.
        if (event->position().x() >= drawerWidth)
            m_close();
    }

private:
    void layOut()
    {
        m_holder->setGeometry(0, 0, int(drawerWidth), height());
        if (m_panel)
            m_panel->setGeometry(m_holder->rect());
    }

    std::function<void()> m_close;
    QWidget *m_holder;
    QPointer<QWidget> m_panel;
};

} // namespace

// The settings are not owned and are used without a null check, here and in the handlers, so they
// must exist and outlive the frame. The strips and shortcuts are children of the frame and go with
// it.
ShellFrame::ShellFrame(FrameSettings *settings, ShellFramePieces pieces, QWidget *parent)
    : QWidget(parent)
    , m_settings(settings)
    , m_pieces(std::move(pieces))
    , m_sidebarStrip(new BorderStrip(2, this))
    , m_chatStrip(new BorderStrip(3, this))
    , m_foldKey(new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_B), this))
    , m_chatKey(new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_J), this))
    , m_escapeKey(new QShortcut(QKeySequence(Qt::Key_Escape), this))
{
    setObjectName(QStringLiteral("shellFrame"));
    setFocusPolicy(Qt::StrongFocus);
    m_sidebarStrip->setObjectName(QStringLiteral("sidebarBorder"));
    m_chatStrip->setObjectName(QStringLiteral("chatBorder"));
    for (QShortcut *key : {m_foldKey, m_chatKey, m_escapeKey}) {
        key->setContext(Qt::WindowShortcut);
        key->setAutoRepeat(true);
    }
    connect(m_foldKey, &QShortcut::activated, this, &ShellFrame::onFoldKey);
    connect(m_chatKey, &QShortcut::activated, this, [this] { m_settings->toggleChatOpen(); });
    connect(m_escapeKey, &QShortcut::activated, this, &ShellFrame::onEscape);

    // The frame's current width goes along at the start and with each move, so a resize in the
    // middle of a drag is taken into account.
    connect(m_sidebarStrip, &BorderStrip::dragStarted, this, [this] { m_settings->startSidebarDrag(width()); });
    connect(m_sidebarStrip, &BorderStrip::dragMoved, this,
            [this](double dx) { m_settings->moveSidebarDrag(dx, width()); });
    connect(m_sidebarStrip, &BorderStrip::dragEnded, this, [this] { m_settings->endSidebarDrag(); });
    connect(m_sidebarStrip, &BorderStrip::resetRequested, this, [this] {
        // A reset on a folded sidebar is ignored, so the width it will unfold to is kept.
        if (!m_settings->sidebarFolded())
            m_settings->setSidebarWidth(std::nullopt);
    });
    connect(m_chatStrip, &BorderStrip::dragStarted, this, [this] { m_settings->startChatDrag(width()); });
    connect(m_chatStrip, &BorderStrip::dragMoved, this, [this](double dx) { m_settings->moveChatDrag(dx, width()); });
    connect(m_chatStrip, &BorderStrip::dragEnded, this, [this] { m_settings->endChatDrag(); });
    connect(m_chatStrip, &BorderStrip::resetRequested, this, [this] { m_settings->setChatWidth(std::nullopt); });

    // The parts are rebuilt when the fold or the chat's open flag changes ("windowParts"),
    // the row laid out again when a width does ("windowWidths").
    const FrameValues &values = m_settings->values();
    connect(values.sidebarFolded, &SharedValueBase::changed, this, &ShellFrame::rebuildParts);
    connect(values.chatOpen, &SharedValueBase::changed, this, &ShellFrame::rebuildParts);
    connect(values.sidebarWidth, &SharedValueBase::changed, this, &ShellFrame::layOut);
    connect(values.chatWidth, &SharedValueBase::changed, this, &ShellFrame::layOut);

    // The pieces are made at the first show, once the frame lies in its window and can
    // reach the texts and theme above it.
}

ShellFrame::~ShellFrame()
{
    // Cut before the members are destroyed: a layersChanged sent while the window is being torn
    // down would otherwise still reach updateShortcuts.
    QObject::disconnect(m_overlayWatch);
}

FrameLayout ShellFrame::currentLayout() const
{
    return m_settings->layoutFor(width());
}

bool ShellFrame::glass() const
{
    return themeLookOf(this) != nullptr;
}

QWidget *ShellFrame::sidebarRegion() const
{
    // With the glass look the panel around the piece is what gets placed and raised, otherwise the
    // piece itself. Null when the region is empty.
    return m_sidebarPanel ? static_cast<QWidget *>(m_sidebarPanel) : m_sidebar.data();
}

QWidget *ShellFrame::chatRegion() const
{
    return m_chatPanel ? static_cast<QWidget *>(m_chatPanel) : m_chat.data();
}

// The caller must show and place the widget given back, not the piece. In the plain look the panel
// pointer is left as it was, so it has to be null already; dropPiece sees to that before a piece
// is made again.
QWidget *ShellFrame::wrapped(QWidget *piece, QPointer<SurfacePanel> &panel)
{
    if (!glass()) {
        piece->setParent(this);
        return piece;
    }
    panel = new SurfacePanel(piece, {}, this);
    return panel;
}

void ShellFrame::dropPiece(QPointer<QWidget> &piece, QPointer<SurfacePanel> &panel)
{
    // A piece that is a child of the panel dies with it, and its QPointer is then null, so the
    // second delete does nothing. A bare piece has no panel and is deleted by the second line.
    delete panel.data();
    delete piece.data();
    panel = nullptr;
    piece = nullptr;
}

void ShellFrame::rebuildParts()
{
    // Settings may change and resizes arrive before the first show; the parts wait until showEvent
    // sets this flag.
    if (!m_started)
        return;
    // The workspace and the chat toggle are made once and kept through later rebuilds, so a fold
    // or theme change does not lose their state. Lowering the workspace puts it under its
    // siblings.
    if (!m_workspace && m_pieces.makeWorkspace) {
        m_workspace = m_pieces.makeWorkspace(this);
        if (m_workspace) {
            m_workspace->setParent(this);
            m_workspace->setObjectName(QStringLiteral("workspaces"));
            m_workspace->lower();
        }
    }
    if (!m_chatToggle && m_pieces.makeChatToggle) {
        m_chatToggle = m_pieces.makeChatToggle(this);
        if (m_chatToggle) {
            m_chatToggle->setParent(this);
            m_chatToggle->show();
        }
    }
    m_layout = currentLayout();
    const bool glassNow = glass();
    // The layout must be refreshed before this comparison. A resize that stays on the same side of
    // the narrow limit finds no difference and keeps the sidebar widget; crossing it, folding or
    // switching the look replaces it. In a narrow window neither maker is chosen, so the row has
    // no sidebar.
    const bool sidebarKindChanged = !m_partsBuilt || m_partsGlass != glassNow ||
        m_partsFolded != m_layout.sidebarFolded || m_partsNarrow != m_layout.narrow;
    if (sidebarKindChanged) {
        dropPiece(m_sidebar, m_sidebarPanel);
        std::function<QWidget *()> make;
        if (!m_layout.narrow && m_layout.sidebarFolded && m_pieces.makeFoldedRail)
            make = [this] { return m_pieces.makeFoldedRail(this); };
        else if (!m_layout.narrow && !m_layout.sidebarFolded && m_pieces.makeSidebarPanel)
            make = [this] { return m_pieces.makeSidebarPanel(SidebarPlace::row, this); };
        if (make) {
            m_sidebar = make();
            if (m_sidebar)
                wrapped(m_sidebar, m_sidebarPanel)->show();
        }
    }
    const bool chatWanted = m_settings->chatOpen() && m_pieces.makeChatPanel;
    // The chat panel survives a move between beside and over the workspace, since only its
    // geometry differs. A change of look drops it here, and the next block makes it again in the
    // new wrapping.
    if (m_chat && (!chatWanted || m_partsGlass != glassNow))
        dropPiece(m_chat, m_chatPanel);
    if (chatWanted && !m_chat) {
        m_chat = m_pieces.makeChatPanel(this);
        if (m_chat)
            wrapped(m_chat, m_chatPanel)->show();
    }
    if (!m_layout.narrow)
        closeDrawer();
    // Recorded only after both the sidebar and the chat were compared with the old values; set
    // earlier, the chat would miss a change of look.
    m_partsGlass = glassNow;
    m_partsFolded = m_layout.sidebarFolded;
    m_partsNarrow = m_layout.narrow;
    m_partsBuilt = true;
    layOut();
}

void ShellFrame::layOut()
{
    if (!m_started)
        return;
    m_layout = currentLayout();
    const int w = width();
    const int h = height();
    const bool glassNow = glass();
    const int sidebar = int(m_layout.sidebarWidth);
    const int chat = int(m_layout.chatWidth);
    const int gap = int(glassPanelGap);

    if (QWidget *region = sidebarRegion()) {
        if (glassNow)
            region->setGeometry(gap, gap, sidebar - 7, h - 2 * gap);
        else
            region->setGeometry(0, 0, sidebar, h);
    }
    // One column is left free for each border that paintEvent draws. With a window of 1200, a
    // sidebar of 240 and an inline chat of 360, the workspace covers x 241 to 838, the borders lie
    // at 240 and 839, and the chat starts at 840. An overlaid chat takes no room, so the workspace
    // then runs to the window's end.
    const int workspaceLeft = m_layout.narrow ? 0 : sidebar + 1;
    const int workspaceRight = m_layout.chatInline ? w - chat - 1 : w;
    if (m_workspace) {
        m_workspace->setGeometry(workspaceLeft, 0, std::max(0, workspaceRight - workspaceLeft), h);
        if (auto *area = qobject_cast<WorkspaceArea *>(m_workspace))
            area->setNarrow(m_layout.narrow);
        m_workspace->show();
    }
    if (m_chatToggle) {
        // Centred in the strip, 12 from the workspace's right end; an overlaid chat covers it.
        const QSize size = m_chatToggle->sizeHint();
        m_chatToggle->setGeometry(workspaceRight - workspaceStripInset - size.width(),
                                  (int(topStripHeight) - size.height()) / 2, size.width(), size.height());
        m_chatToggle->raise();
    }
    // Must follow the raise of the toggle, so that an overlaid chat ends up above it. The strips
    // are raised next and the drawer last, over everything placed here.
    placeChat();

    const int stripBottom = h - (glassNow ? 26 : 0);
    const int stripTop = int(topStripHeight);
    m_sidebarStrip->setVisible(!m_layout.narrow);
    // The strip starts 3 pixels left of the border column and below the top strip, so it does not
    // cover the controls there. The height is held at 0 or more for a very low window.
    m_sidebarStrip->setGeometry(sidebar - 3, stripTop, int(dragStripWidth), std::max(0, stripBottom - stripTop));
    m_sidebarStrip->setDirections(sidebarBorderDirections(m_layout));
    // The chat maker may give nothing even though the layout has room for a chat; there is then no
    // border to drag.
    m_chatStrip->setVisible(m_layout.chatInline && m_chat);
    m_chatStrip->setGeometry(w - chat - 5, stripTop, int(dragStripWidth), std::max(0, stripBottom - stripTop));
    m_chatStrip->setDirections(chatBorderDirections(m_layout));
    m_sidebarStrip->raise();
    m_chatStrip->raise();
    placeDrawer();
    updateShortcuts();
    update();
}

void ShellFrame::placeChat()
{
    QWidget *region = chatRegion();
    const bool overlaidPlain = region && !m_layout.chatInline && !glass();
    if (overlaidPlain && !m_chatShade)
        m_chatShade = new OverlaidChatShade(this);
    // Made at first need, then kept and only hidden. This has to run before the return below,
    // because a closed chat has no region and its shade would otherwise stay visible.
    if (m_chatShade) {
        m_chatShade->setVisible(overlaidPlain);
        const int reach = overlaidChatShadow + int(defaultChatWidth);
        m_chatShade->setGeometry(width() - reach, 0, reach, height());
        m_chatShade->raise();
    }
    if (!region)
        return;
    const int w = width();
    const int h = height();
    const int chat = int(m_layout.chatWidth);
    const int gap = int(glassPanelGap);
    if (m_layout.chatInline)
        region->setGeometry(glass() ? QRect(w - chat - 1, gap, chat - 7, h - 2 * gap) : QRect(w - chat, 0, chat, h));
    else if (glass())
        region->setGeometry(w - chat, gap, chat - gap, h - 2 * gap);
    else
        region->setGeometry(w - chat + 1, 0, chat - 1, h); // right of the shade's border
    region->raise();
}

void ShellFrame::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), paletteBackground(this));
    // The glass look draws no border lines. An overlaid chat gets its line from the shade instead,
    // as the workspace would cover one painted here.
    if (glass())
        return;
    const QColor border = paletteBorder(this);
    if (!m_layout.narrow)
        painter.fillRect(QRect(int(m_layout.sidebarWidth), 0, 1, height()), border);
    if (m_layout.chatInline && m_chat)
        painter.fillRect(QRect(width() - int(m_layout.chatWidth) - 1, 0, 1, height()), border);
}

void ShellFrame::openDrawer()
{
    if (!m_layout.narrow || m_drawer)
        return;
    auto *layer = new DrawerLayer([this] { closeDrawer(); }, this);
    layer->setObjectName(QStringLiteral("drawer"));
    m_drawer = layer;
    if (m_pieces.makeSidebarPanel) {
        // The drawer gets a sidebar panel of its own at each opening, separate from m_sidebar,
        // which is empty in a narrow window.
        m_drawerPanel = m_pieces.makeSidebarPanel(SidebarPlace::drawer, layer->holder());
        if (m_drawerPanel)
            layer->setPanel(m_drawerPanel);
    }
    placeDrawer();
    layer->show();
    updateShortcuts();
}

void ShellFrame::closeDrawer()
{
    if (!m_drawer)
        return;
    // Deleted later: the close may come from a press inside the drawer.
    m_drawer->hide();
    m_drawer->deleteLater();
    // Cleared at once, though the widget lives on until the event loop deletes it: drawerOpen is
    // false straight away and a new drawer can be opened meanwhile.
    m_drawer = nullptr;
    m_drawerPanel = nullptr;
    updateShortcuts();
}

void ShellFrame::toggleDrawer()
{
    if (m_drawer)
        closeDrawer();
    else
        openDrawer();
}

void ShellFrame::placeDrawer()
{
    if (!m_drawer)
        return;
    m_drawer->setGeometry(rect());
    m_drawer->raise();
}

void ShellFrame::onFoldKey()
{
    if (hasDrawer())
        toggleDrawer();
    else
        m_settings->toggleSidebarFolded();
}

void ShellFrame::onEscape()
{
    const bool chatOver = m_settings->chatOpen() && !m_layout.chatInline;
    if (chatOver) {
        // One press closes one layer: with the drawer open over the chat, the first Escape closes
        // the drawer and the second the chat.
        if (drawerOpen())
            closeDrawer();
        else
            m_settings->setChatOpen(false);
    } else if (m_layout.narrow) {
        closeDrawer();
    }
}

void ShellFrame::updateShortcuts()
{
    // An open dialog or menu over the window takes the keys itself.
    const auto *overlay = window()->findChild<AppOverlay *>(QString(), Qt::FindDirectChildrenOnly);
    // Runs again whenever the overlay's layers change, so the keys come back once the last modal
    // layer closes.
    const bool silenced = overlay && overlay->topModalLayer();
    m_foldKey->setEnabled(!silenced);
    m_chatKey->setEnabled(!silenced);
    const bool chatOver = m_settings->chatOpen() && !m_layout.chatInline;
    // Enabled only where onEscape has something it may close. With an inline chat in a wide window
    // the shortcut is off, and Escape reaches the focused widget.
    m_escapeKey->setEnabled(!silenced && (chatOver || m_layout.narrow));
}

void ShellFrame::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // A full rebuild rather than layOut alone, because the new width may cross the narrow limit,
    // which changes the kind of sidebar.
    rebuildParts();
}

void ShellFrame::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_started = true;
    // The frame can be shown many times; once the connection is held, later shows skip this block
    // and do not connect twice.
    if (!m_overlayWatch) {
        if (AppOverlay *overlay = AppOverlay::of(this))
            m_overlayWatch = connect(overlay, &AppOverlay::layersChanged, this, &ShellFrame::updateShortcuts);
        if (const ThemeScope *scope = ThemeScope::nearest(this))
            connect(scope, &ThemeScope::themeChanged, this, &ShellFrame::rebuildParts);
    }
    rebuildParts();
    // Leaves the focus alone when a widget in the window already has it, such as a piece that took
    // it while being built.
    if (!window()->focusWidget())
        setFocus(Qt::OtherFocusReason);
}

void ShellFrame::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // Palette changes that keep the look need no new parts. m_partsGlass holds the look the parts
    // were built with, so before the first build there is nothing to compare.
    if (event->type() == QEvent::PaletteChange && m_partsBuilt && m_partsGlass != glass())
        rebuildParts();
}

} // namespace quorvel
