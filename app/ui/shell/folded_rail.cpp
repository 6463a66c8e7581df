/*
 * The narrow form of the sidebar: fixed buttons at the top and bottom, and between them a scrolled
 * column of app tiles grouped in blocks. The rail keeps no tile up to date in place; a change of
 * apps, folders, open app or tasks makes rebuild create a whole new column and swap it in. A press
 * on a tile goes to the shell controller, whose changed values lead back to rebuild, so a tile can
 * be replaced while its own press is still being handled.
 */
#include "app/ui/shell/folded_rail.h"

#include "app/texts/translations.h"
#include "app/ui/controls/square_icon_button.h"
#include "app/ui/core/app_fonts.h"
#include "app/ui/core/app_icons.h"
#include "app/ui/core/theme_scope.h"
#include "app/ui/marks/divider.h"
#include "app/ui/app_images/app_icon.h"
#include "app/ui/shared/translation_provider.h"
#include "app/ui/shell/app_tooltip.h"
#include "app/ui/shell/frame_layout.h"
#include "app/ui/shell/shell_controller.h"
#include "app/ui/shell/task_status.h"
#include "app/ui/shell/sidebar_menus.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace quorvel {

RailTile::RailTile(const TrackedApp &app, bool selected, bool busy, std::function<void()> open, QWidget *parent)
    : QWidget(parent)
    , m_appId(app.id)
    , m_selected(selected)
    , m_busy(busy)
    , m_open(std::move(open))
{
    setFixedSize(side, side);
    setCursor(Qt::PointingHandCursor);
    setObjectName(QStringLiteral("app ") + app.id);
    auto *icon = new app_images::TrackedAppIcon(app, iconSide, this);
    // Lets presses pass through the icon to the tile, which handles them itself.
    icon->setAttribute(Qt::WA_TransparentForMouseEvents);
    icon->move((side - iconSide) / 2, (side - iconSide) / 2);
}

void RailTile::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (m_selected || m_hovered) {
        painter.setPen(Qt::NoPen);
        // Selection wins over hover, so the open app's tile looks the same with the pointer on it.
        painter.setBrush(m_selected ? paletteSelectedFill(this) : paletteHover(this));
        painter.drawRoundedRect(QRectF(rect()), 10, 10);
    }
    if (m_busy) {
        painter.setPen(QPen(paletteTarget(this), 2));
        painter.setBrush(Qt::NoBrush);
        // Qt counts arc angles in sixteenths of a degree, with negative spans running clockwise.
        // This starts at the top and runs 270 degrees, leaving the upper left quarter open, in a
        // 12-wide ring 3 pixels from the tile's top and right edges.
        painter.drawArc(QRectF(side - 15, 3, 12, 12), 90 * 16, -270 * 16);
    }
}

void RailTile::mouseReleaseEvent(QMouseEvent *event)
{
    // Sliding off the tile before letting go cancels the press. The call is the last thing done,
    // as it may lead to this tile being replaced.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_open)
        m_open();
}

void RailTile::enterEvent(QEnterEvent *event)
{
    QWidget::enterEvent(event);
    m_hovered = true;
    update();
}

void RailTile::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    m_hovered = false;
    update();
}

FoldedRail::FoldedRail(ShellController *shell, Actions actions, QWidget *parent)
    : QWidget(parent)
    , m_shell(shell)
    , m_actions(std::move(actions))
    , m_scroll(new QScrollArea(this))
{
    setObjectName(QStringLiteral("foldedRail"));
    setFixedWidth(int(foldedSidebarWidthValue));
    const texts::Translations &texts = texts::uiTextsOf(this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 10, 0, 10);
    layout->setSpacing(6);
    auto *toggle = new SquareIconButton(AppIcon::sidebar, texts.shell().openSidebar(), m_actions.toggleSidebar, 32);
    toggle->setObjectName(QStringLiteral("sidebarToggle"));
    layout->addWidget(toggle, 0, Qt::AlignHCenter);
    // The add menu: an app, an idea, a folder.
    auto *add = new SquareIconButton(AppIcon::plus, texts.shell().addMenuHint(), nullptr, 32);
    // Set after construction because the action needs the button itself, to open the menu under
    // it.
    add->setAction([this, add] { showAddMenuUnder(add, m_shell, m_actions.addApp); });
    add->setObjectName(QStringLiteral("addMenu"));
    layout->addWidget(add, 0, Qt::AlignHCenter);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff); // 80 wide: the wheel scrolls
    m_scroll->viewport()->setAutoFillBackground(false);
    // The only stretching item, so it takes the height that the buttons leave and keeps the tasks
    // and settings buttons at the bottom.
    layout->addWidget(m_scroll, 1);
    layout->addWidget(new RailTasksButton(shell, this), 0, Qt::AlignHCenter);
    auto *settings = new SquareIconButton(AppIcon::settings, texts.shell().settings(), m_actions.openSettings, 32);
    settings->setObjectName(QStringLiteral("settingsButton"));
    layout->addWidget(settings, 0, Qt::AlignHCenter);

    // Tasks are among these because the busy arc is fixed when a tile is created; without them it
    // would not follow a task's start or end.
    for (SharedValueBase *value : std::initializer_list<SharedValueBase *>{&m_shell->apps, &m_shell->folders,
                                                                           &m_shell->openAppId, &m_shell->tasks})
        connect(value, &SharedValueBase::changed, this, &FoldedRail::rebuild);
    rebuild();
}

void FoldedRail::rebuild()
{
    const texts::Translations &texts = texts::uiTextsOf(this);
    // Empty when no app is open, and then no tile is drawn selected.
    const auto open = m_shell->openAppId.value();
    // Filled without a parent and handed to the scroll area at the end, so the old column stays in
    // place until the new one is complete.
    auto *column = new QWidget;
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 4, 0, 4);
    layout->setSpacing(4);
    // The lists point at tiles of the old column, which is about to go.
    m_blocks.clear();
    // The rail shows every folder open: the apps of a folded folder are still one block.
    SidebarState state = m_shell->sidebarState();
    const AppTree tree = appTreeAllFoldersOpen(state);
    QList<RailTile *> block;
    // Moves the collected tiles into the column as one block, with a divider before every block
    // but the first. Rows of app, app, folder, app give two tiles, a line, then one tile. An empty
    // run adds nothing, so a folder row at the start or two in a row leave no stray line.
    const auto closeBlock = [&] {
        if (block.isEmpty())
            return;
        if (!m_blocks.isEmpty()) {
            auto *line = new Divider;
            line->setFixedWidth(48);
            layout->addWidget(line, 0, Qt::AlignHCenter);
        }
        for (RailTile *tile : std::as_const(block))
            layout->addWidget(tile, 0, Qt::AlignHCenter);
        m_blocks << block;
        block.clear();
    };
    for (const SidebarRow &row : visibleSidebarRows(tree, &appHasKnownStore)) {
        const auto *appRow = std::get_if<AppRow>(&row);
        if (!appRow) {
            closeBlock();
            continue;
        }
        const TrackedApp &app = appRow->app;
        // Copied, because the tile's action keeps the id after the rows of this loop are gone.
        const QString id = app.id;
        auto *tile = new RailTile(app, open && *open == id, m_shell->appHasRunningTask(id),
                                  [this, id] { m_shell->openTrackedApp(id); });
        tile->setToolTip(appTileTooltip(texts, app));
        block << tile;
    }
    // The last run of apps has no row after it to close it.
    closeBlock();
    layout->addStretch(1);
    // Later: the press that opened an app may be running inside one of the old tiles.
    if (m_column) {
        // Has to come before setWidget, which deletes the widget it replaces at once. Taking the
        // column out first hands it back, and deleteLater waits until control returns to the event
        // loop.
        m_scroll->takeWidget();
        m_column->deleteLater();
    }
    m_column = column;
    m_scroll->setWidget(column);
    // The scroll area turns its widget's background on; the rail's ground shows through.
    column->setAutoFillBackground(false);
}

} // namespace quorvel
