#include "tests/app/ui/gallery/shell_gallery.h"

#include "app/ui/core/theme_scope.h"
#include "app/ui/glass/surface_panel.h"
#include "app/ui/shared/translation_provider.h"
#include "app/ui/shell/folded_rail.h"
#include "app/ui/shell/shell_controller.h"
#include "app/ui/shell/sidebar_panel.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QTimer>

#include <memory>

namespace quorvel {

namespace {

TrackedApp galleryApp(const QString &id, const QString &name, const QString &developer, EStore store, EAppKind kind,
                      const std::optional<QString> &folder, int order)
{
    TrackedApp app;
    app.id = id;
    app.name = name;
    app.developer = developer;
    app.store = store;
    app.storeId = QStringLiteral("com.example.") + id;
    app.kind = kind;
    app.folderId = folder;
    app.markets = {QStringLiteral("us"), QStringLiteral("de")};
    app.order = order;
    return app;
}

// Three folders (one folded, one empty), apps in them and outside them of every kind; the
// first app is the open one and the second has a scan running.
void fillSidebar(ShellController &shell, const QString &state)
{
    const QString travel = QStringLiteral("f-travel");
    const QString archive = QStringLiteral("f-archive");
    std::vector<FolderRecord> folders = {{travel, QStringLiteral("Travel"), 0, false},
                                         {archive, QStringLiteral("Archive"), 1, true},
                                         {QStringLiteral("f-new"), QStringLiteral("New ideas"), 2, false}};
    std::vector<TrackedApp> apps = {
        galleryApp("a1", "Trail Map", "Northwind Labs", EStore::appStore, EAppKind::mine, travel, 0),
        galleryApp("a2", "Pace Coach", "Stride Studio", EStore::googlePlay, EAppKind::mine, travel, 1),
        galleryApp("a3", "Summit Log", "Peak Software", EStore::ruStore, EAppKind::competitor, travel, 2),
        galleryApp("a4", "Old Planner", "Northwind Labs", EStore::appStore, EAppKind::mine, archive, 0),
        galleryApp("a5", "Budget Buddy", "Coin Works", EStore::appStore, EAppKind::mine, std::nullopt, 0),
        galleryApp("a6", "Rival Runner", "Fast Apps", EStore::googlePlay, EAppKind::competitor, std::nullopt, 0),
        galleryApp("a7", "Sleep Sounds", "Idea", EStore::appStore, EAppKind::idea, std::nullopt, 0),
    };
    if (state == QLatin1String("long-names")) {
        // Shown as typed, on one line each, cut with an ellipsis: no markup, no shortcut mark.
        folders[0].name = QStringLiteral("Markets of the whole world ").repeated(371).left(10'000);
        apps[0].name = QStringLiteral("A very long app name ").repeated(477).left(10'000);
        apps[1].name = QStringLiteral("تطبيق الخرائط للمشي الطويل");
        apps[1].developer = QStringLiteral("استوديو الخطوة");
        apps[2].name = QStringLiteral("🏔️ Summit 🚀 Log 👣");
        apps[4].name = QStringLiteral("&Save <b>bold</b> & more");
        apps[4].developer = QStringLiteral("<i>Coin</i> &Works");
    } else if (state == QLatin1String("idea")) {
        // The only idea sits in a folder: dragging it shows the empty Ideas group.
        apps[6].folderId = travel;
        apps[6].order = 3;
    }
    if (state == QLatin1String("empty")) {
        apps.clear();
        folders.clear();
    }
    shell.folders.set(folders);
    shell.apps.set(apps);
    shell.openAppId.set(QStringLiteral("a1"));
    TaskRecord scan;
    scan.id = QStringLiteral("t1");
    scan.appId = QStringLiteral("a2");
    scan.state = ETaskState::running;
    shell.tasks.set({scan});
    if (state == QLatin1String("nothing-matches"))
        shell.searchText.set(QStringLiteral("weather"));
    if (state == QLatin1String("searching"))
        shell.searchText.set(QStringLiteral("a"));
}

void sendMouse(QWidget *to, QEvent::Type type, QPoint at)
{
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, QPointF(at), QPointF(to->mapToGlobal(at)), Qt::LeftButton, held, Qt::NoModifier);
    QApplication::sendEvent(to, &event);
}

// Presses on the dragged row, moves past the drag distance, then holds the pointer over
// the target row (its lower half when asked): the list shows its drop mark and the pointer
// carries the dragged row's label. The drag is left open for the picture.
void holdDrag(SidebarList *list, const QString &dragged, const QString &target, bool lowerHalf)
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QWidget *source = list->rowWidget(dragged);
    if (!source)
        return;
    const QPoint start = source->geometry().center();
    sendMouse(list, QEvent::MouseButtonPress, start);
    sendMouse(list, QEvent::MouseMove, start + QPoint(4, QApplication::startDragDistance() + 2));
    // The drag rebuilt the rows (an empty group may have come): place them before aiming.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QWidget *over = list->rowWidget(target);
    if (!over)
        return;
    const QRect box = over->geometry();
    sendMouse(list, QEvent::MouseMove,
              QPoint(box.left() + box.width() / 2, lowerHalf ? box.bottom() - 6 : box.top() + 6));
}

// Holds a shell controller for its piece and stands the piece on the ground the frame gives
// it: the page background in the plain looks, a surface panel under glass. The piece is
// made once the holder is in the gallery's window, where the theme and texts are known.
class ShellPieceHolder : public QWidget
{
public:
    using Make = std::function<QWidget *(ShellController *shell, QWidget *parent)>;
    using After = std::function<void(QWidget *piece)>;

    ShellPieceHolder(QSize pieceSize, Make make, After after = {})
        : m_shell(std::make_unique<ShellController>(ShellServices{}))
        , m_pieceSize(pieceSize)
        , m_make(std::move(make))
        , m_after(std::move(after))
    {
        auto *layout = new QHBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
    }
    ~ShellPieceHolder() override
    {
        // The pieces go before the controller they read.
        qDeleteAll(findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly));
    }

    ShellController &shell() { return *m_shell; }

protected:
    void showEvent(QShowEvent *event) override
    {
        QWidget::showEvent(event);
        if (m_provider)
            return;
        const bool glass = themeLookOf(this) != nullptr;
        m_provider = new texts::TranslationProvider(this);
        m_provider->setFixedSize(m_pieceSize);
        texts::TranslationProvider *provider = m_provider;
        m_provider->setContentBuilder([this, provider, glass](const texts::Translations &) -> QWidget * {
            m_piece = m_make(m_shell.get(), provider);
            if (!glass)
                return m_piece;
            // As the frame lays it: the panel fills its place.
            return new SurfacePanel(m_piece, {}, provider);
        });
        layout()->addWidget(m_provider);
        static_cast<QHBoxLayout *>(layout())->setAlignment(m_provider, Qt::AlignCenter);
        if (m_after) {
            QTimer::singleShot(0, this, [this] {
                if (m_piece)
                    m_after(m_piece);
            });
        }
    }
    void paintEvent(QPaintEvent *) override
    {
        if (themeLookOf(this) || !m_provider)
            return;
        // The frame's page ground behind the plain sidebar and rail.
        QPainter painter(this);
        painter.fillRect(m_provider->geometry(), paletteBackground(this));
    }

private:
    std::unique_ptr<ShellController> m_shell;
    QSize m_pieceSize;
    Make m_make;
    After m_after;
    QPointer<texts::TranslationProvider> m_provider;
    QPointer<QWidget> m_piece;
};

QWidget *sidebar(const QString &state, ShellPieceHolder::After after = {})
{
    std::shared_ptr<QString> data = std::make_shared<QString>(state);
    auto *holder = new ShellPieceHolder(
        QSize(300, 600),
        [data](ShellController *shell, QWidget *parent) -> QWidget * {
            fillSidebar(*shell, *data);
            return new SidebarPanel(shell, SidebarPanel::Actions{[] {}, {}, [] {}}, parent);
        },
        std::move(after));
    return holder;
}

struct DropCase
{
    const char *dragged;
    const char *target;
    bool lowerHalf;
};

DropCase dropCaseOf(const QString &state)
{
    if (state == QLatin1String("into"))
        return {"app a3", "folder f-archive", false};
    if (state == QLatin1String("before"))
        return {"app a3", "app a1", false};
    if (state == QLatin1String("after"))
        return {"app a3", "app a5", true};
    return {"app a7", "group idea", false}; // an idea over the empty Ideas group
}

} // namespace

QStringList shellGalleryPieces()
{
    return {QStringLiteral("shell-sidebar"), QStringLiteral("shell-drop"), QStringLiteral("shell-rail")};
}

QStringList shellGalleryStates(const QString &piece)
{
    if (piece == QLatin1String("shell-sidebar"))
        return {QStringLiteral("rows"), QStringLiteral("long-names"), QStringLiteral("empty"),
                QStringLiteral("nothing-matches"), QStringLiteral("searching")};
    if (piece == QLatin1String("shell-drop"))
        return {QStringLiteral("into"), QStringLiteral("before"), QStringLiteral("after"), QStringLiteral("idea")};
    return {QStringLiteral("blocks")};
}

QSize shellGallerySize(const QString &)
{
    return {380, 640};
}

QWidget *buildShellGalleryPiece(const QString &piece, const QString &state)
{
    if (piece == QLatin1String("shell-sidebar")) {
        if (state == QLatin1String("searching")) // the field focused, with its ring
            return sidebar(state, [](QWidget *piece) {
                if (auto *panel = qobject_cast<SidebarPanel *>(piece))
                    panel->searchField()->setProperty("galleryFocus", true);
            });
        return sidebar(state);
    }
    if (piece == QLatin1String("shell-drop")) {
        const DropCase drop = dropCaseOf(state);
        return sidebar(state == QLatin1String("idea") ? state : QStringLiteral("rows"), [drop](QWidget *piece) {
            if (auto *panel = qobject_cast<SidebarPanel *>(piece))
                holdDrag(panel->list(), QString::fromLatin1(drop.dragged), QString::fromLatin1(drop.target),
                         drop.lowerHalf);
        });
    }
    return new ShellPieceHolder(QSize(80, 600), [](ShellController *shell, QWidget *parent) -> QWidget * {
        fillSidebar(*shell, QStringLiteral("rows"));
        return new FoldedRail(shell, FoldedRail::Actions{[] {}, {}, [] {}}, parent);
    });
}

} // namespace quorvel
