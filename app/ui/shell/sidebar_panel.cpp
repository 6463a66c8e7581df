/*
 * Lays out the open sidebar and keeps its rows in step with the shell controller's values. A
 * change marks the panel stale and posts one rebuild for the event loop; a reader that comes
 * sooner has the rebuild done at once. The rebuild chooses between no rows, search rows and
 * resting rows, reuses what earlier rebuilds kept, and hands the set to the list, which gets its
 * widgets through makePiece and refreshPiece. Typing and clicks go back to the controller, whose
 * change signals start the next round.
 */
#include "app/ui/shell/sidebar_panel.h"

#include "app/texts/translations.h"
#include "app/ui/controls/square_icon_button.h"
#include "app/ui/core/theme_scope.h"
#include "app/ui/marks/logo_mark.h"
#include "app/ui/shared/translation_provider.h"
#include "app/ui/shell/shell_controller.h"
#include "app/ui/shell/sidebar_footer.h"
#include "app/ui/shell/sidebar_menus.h"
#include "app/ui/shell/sidebar_row_widgets.h"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>

namespace quorvel {

SidebarPanel::SidebarPanel(ShellController *shell, Actions actions, QWidget *parent)
    : QWidget(parent)
    , m_shell(shell)
    , m_actions(std::move(actions))
    , m_search(new SidebarSearchField(this))
    , m_scroll(new QScrollArea(this))
    , m_list(new SidebarList(shell))
{
    setObjectName(QStringLiteral("sidebarPanel"));
    const texts::Translations &texts = texts::uiTextsOf(this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto *header = new SidebarHeaderBar(this);
    auto *headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(12, 0, 12, 0);
    headerRow->setSpacing(0);
    auto *toggle = new SquareIconButton(AppIcon::sidebar, texts.shell().foldSidebar(), m_actions.toggle, 32);
    toggle->setObjectName(QStringLiteral("sidebarToggle"));
    headerRow->addWidget(toggle);
    headerRow->addSpacing(10);
    auto *logo = new LogoMark(22, header);
    logo->setObjectName(QStringLiteral("sidebarLogo"));
    headerRow->addWidget(logo);
    headerRow->addSpacing(8);
    headerRow->addWidget(new SidebarTitle(QStringLiteral("Quorvel"), header), 1);
    layout->addWidget(header);

    // The field's and the button's boxes keep the row's spaces; their halo rooms lie inside them.
    auto *searchRow = new QWidget(this);
    searchRow->setObjectName(QStringLiteral("sidebarSearchRow"));
    auto *searchLayout = new QHBoxLayout(searchRow);
    constexpr int halo = TextField::haloRoom;
    // One constant stands for the halo of both the field and the button, so the build stops if the
    // two ever differ.
    static_assert(halo == PressableControl::haloMargin);
    // With a halo of 2, for example, the left margin is 10 and the spacing 2, yet the drawn boxes
    // stand 12 from the edge and 6 apart, since each widget adds its own 2.
    searchLayout->setContentsMargins(12 - halo, 10 - halo, 8 - halo, 6 - halo);
    searchLayout->setSpacing(6 - 2 * halo);
    m_search->setPlaceholderText(texts.shell().searchApps());
    m_search->setText(m_shell->searchText.value());
    searchLayout->addWidget(m_search, 1);
    auto *add = new SidebarAddButton(m_shell, m_actions.addApp, searchRow);
    add->setFixedHeight(m_search->sizeHint().height()); // the row keeps the field's height
    searchLayout->addWidget(add);
    layout->addWidget(searchRow);
    // Connected after the first setText, so the starting text is not written back to the
    // controller.
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString &text) { m_shell->searchText.set(text); });

    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->viewport()->setAutoFillBackground(false);
    // The list was made without a parent; the scroll area takes ownership of it here.
    m_scroll->setWidget(m_list);
    // Placing the list turns its fill on; the panel's ground (glass too) shows through it.
    m_list->setAutoFillBackground(false);
    // The thin bar keeps off the panel's edge, so its thumb never reads as a wider divider.
    auto *listBox = new QWidget(this);
    auto *listRow = new QHBoxLayout(listBox);
    listRow->setContentsMargins(0, 0, scrollBarEdgeSpace, 0);
    listRow->addWidget(m_scroll);
    layout->addWidget(listBox, 1);

    layout->addWidget(new SidebarFooter(
        shell,
        [this] {
            // Either action may be missing, and calling an empty std::function throws.
            if (m_actions.closeDrawer)
                m_actions.closeDrawer();
            if (m_actions.openSettings)
                m_actions.openSettings();
        },
        this));

    for (SharedValueBase *value : std::initializer_list<SharedValueBase *>{
             &m_shell->apps, &m_shell->folders, &m_shell->folderDragging, &m_shell->draggedApp, &m_shell->openAppId,
             &m_shell->tasks, &m_shell->searchText, &m_shell->hiddenStores, &m_shell->loading})
        connect(value, &SharedValueBase::changed, this, &SidebarPanel::scheduleRebuild);
    // The index and the resting rows are made from the apps and folders, so they go when either
    // changes. The other values need no reset: the filters are compared in rebuild, and the open
    // app and the tasks affect the widgets, not which rows there are. The slot above just marks
    // and posts, so the posted rebuild finds these already dropped.
    for (SharedValueBase *value : std::initializer_list<SharedValueBase *>{&m_shell->apps, &m_shell->folders})
        connect(value, &SharedValueBase::changed, this, [this] {
            m_searchIndex.reset();
            m_restingRows.reset();
        });
    m_list->setRowPieces({[this](const SidebarRow &row) { return makePiece(row); },
                          [this](QWidget *piece, const SidebarRow &row) { refreshPiece(piece, row); }});
    // Lets the list apply a waiting change before its rows are read; rowOf has no check of its own
    // and leans on this.
    m_list->setBeforeRead([this] { rebuildIfStale(); });
    // The first rows are made directly, without waiting for the event loop, and after the list has
    // its piece makers.
    rebuild();
}

// Ten changes in one turn set the flag ten times but post one call. If a reader has rebuilt in the
// meantime, that call finds nothing stale and does no work.
void SidebarPanel::scheduleRebuild()
{
    m_stale = true;
    if (m_rebuildPosted)
        return;
    m_rebuildPosted = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared before the rebuild, so that a change made during it can post another call.
            m_rebuildPosted = false;
            rebuildIfStale();
        },
        Qt::QueuedConnection);
}

// Const because shownKeys and noteText are; the cast is there because a rebuild changes the
// members.
void SidebarPanel::rebuildIfStale() const
{
    // Reading the rows is what makes them current: the widgets are a view of the values.
    if (m_stale)
        const_cast<SidebarPanel *>(this)->rebuild();
}

QStringList SidebarPanel::shownKeys() const
{
    rebuildIfStale();
    return m_keys;
}

QString SidebarPanel::noteText() const
{
    rebuildIfStale();
    return m_note;
}

QWidget *SidebarPanel::rowOf(const QString &key) const
{
    return m_list->rowWidget(key);
}

// The list gets a null set and no note during the first load, a null set and a note when there are
// no apps or folders, and otherwise a real set, with a note if it has no rows.
void SidebarPanel::rebuild()
{
    // Cleared first, so a change that arrives during the rebuild marks the panel stale again
    // instead of being lost, and a read of the list in here doesn't start a second rebuild.
    m_stale = false;
    // Text typed by the user is already equal and is left alone, since setText would move the
    // cursor to the end. This acts when the search text was changed from elsewhere.
    if (m_search->text() != m_shell->searchText.value())
        m_search->setText(m_shell->searchText.value());
    const texts::Translations &texts = texts::uiTextsOf(this);
    m_note.clear();
    std::shared_ptr<const SidebarRowSet> set;
    if (m_shell->loading.value()) {
        // The first load: nothing yet, not "No apps yet".
    } else if (m_shell->apps.value().empty() && m_shell->folders.value().empty()) {
        m_note = texts.shell().noApps();
    } else {
        // The search's index is made at the first search after a change.
        const bool searching = m_shell->isSidebarSearching();
        if (searching && !m_searchIndex)
            m_searchIndex =
                sidebarSearchIndex(m_shell->sharedAppTree(), m_shell->apps.value(), m_shell->folders.value(), true);
        // The filters only: the apps and folders are in the index.
        SidebarState filters;
        filters.searchText = m_shell->searchText.value();
        filters.hiddenStores = m_shell->hiddenStores.value();
        filters.draggedApp = m_shell->draggedApp.value();
        filters.folderDragging = m_shell->folderDragging.value();
        const RestingFilters resting{filters.hiddenStores, filters.draggedApp, filters.folderDragging};
        // A search leaves the resting rows and their filters untouched, so clearing it can show
        // the same set again if no app, folder or filter changed meanwhile.
        if (searching) {
            set = makeSidebarRowSet(sidebarSearchRows(filters, *m_searchIndex));
        } else if (m_restingRows && resting == m_restingFilters) {
            set = m_restingRows;
        } else {
            set = restingRowSet(filters);
            m_restingRows = set;
            m_restingFilters = resting;
        }
        if (set->rows.empty())
            m_note = texts.common().nothingMatches();
    }
    m_list->showRows(std::move(set), m_note);
    m_keys = m_list->keys();
}

// Works group by group: with five groups and one changed since the kept revision, one run is made
// again and four are reused. The dragged app is not part of what the kept runs depend on, because
// it matters just for the empty groups added at the end.
std::shared_ptr<const SidebarRowSet> SidebarPanel::restingRowSet(const SidebarState &filters)
{
    const quint64 revision = m_shell->appTreeRevision();
    const auto changed = m_shell->appGroupsChangedSince(m_groupRuns.treeRevision);
    // With no list of changed groups, or with other stores hidden or the folders' drag state
    // changed, any kept run may be wrong, so all are dropped. Otherwise the named groups alone go,
    // and the revision moves on so that the next call asks for changes from here.
    if (!changed || filters.hiddenStores != m_groupRuns.hiddenStores ||
        filters.folderDragging != m_groupRuns.foldersCollapsed) {
        m_groupRuns = {revision, filters.hiddenStores, filters.folderDragging, {}};
    } else {
        for (const AppGroupKey &key : *changed)
            m_groupRuns.byGroup.remove(key);
        m_groupRuns.treeRevision = revision;
    }
    const AppTree &tree = m_shell->appTree();
    const AppFilter filter = [&](const TrackedApp &app) {
        return appHasKnownStore(app) && !filters.hiddenStores.contains(app.store);
    };
    std::vector<SharedRowRun> runs;
    QSet<EAppKind> shownKinds;
    for (const AppGroupKey &key : sidebarGroupOrder(tree)) {
        auto run = m_groupRuns.byGroup.constFind(key);
        if (run == m_groupRuns.byGroup.constEnd())
            run = m_groupRuns.byGroup.insert(
                key, makeSidebarRowRun(groupSidebarRows(tree, key, filter, filters.folderDragging)));
        // An empty run stays in the kept ones, so it isn't worked out again, but it adds no rows
        // and its kind does not count as shown.
        if ((*run)->rows.empty())
            continue;
        if (key.kind)
            shownKinds.insert(*key.kind);
        runs.push_back(*run);
    }
    // Made anew at each call, since it depends on the dragged app and on which kinds ended up with
    // rows.
    if (auto empty = emptyGroupRows(shownKinds, filters.draggedApp); !empty.empty())
        runs.push_back(makeSidebarRowRun(std::move(empty)));
    return joinSidebarRowRuns(std::move(runs));
}

QWidget *SidebarPanel::makePiece(const SidebarRow &row)
{
    if (const auto *app = std::get_if<AppRow>(&row)) {
        const QString id = app->app.id;
        const std::optional<QString> open = m_shell->openAppId.value();
        // The click handler keeps the id from this moment and refreshPiece does not renew it, so a
        // piece must be reused for the same app only. The drawer closes before the app opens.
        return new SidebarAppRow(*app, app->group.folderId.has_value(), open && *open == id,
                                 m_shell->appHasRunningTask(id), [this, id] {
                                     if (m_actions.closeDrawer)
                                         m_actions.closeDrawer();
                                     m_shell->openTrackedApp(id);
                                 });
    }
    // While a folder is dragged every folder is drawn closed, whatever its own folded state, which
    // matches the collapsed rows restingRowSet asks for.
    if (const auto *folder = std::get_if<FolderRow>(&row))
        return new SidebarFolderRow(*folder, !folder->folder.folded && !m_shell->folderDragging.value());
    const texts::Translations &texts = texts::uiTextsOf(this);
    const EAppKind kind = std::get<GroupRow>(row).kind;
    const QString name = kind == EAppKind::mine ? texts.shell().myApps()
        : kind == EAppKind::competitor          ? texts.shell().competitors()
                                                : texts.shell().ideas();
    return new SidebarHeadingRow(name, &paletteMuted);
}

// Updates a widget in place. A piece of another type than the row is left as it is, and a heading
// has no branch because its text depends on its kind alone.
void SidebarPanel::refreshPiece(QWidget *piece, const SidebarRow &row)
{
    if (const auto *app = std::get_if<AppRow>(&row)) {
        auto *appRow = qobject_cast<SidebarAppRow *>(piece);
        if (!appRow)
            return;
        const std::optional<QString> open = m_shell->openAppId.value();
        appRow->setApp(app->app, app->group.folderId.has_value());
        appRow->setSelected(open && *open == app->app.id);
        appRow->setBusy(m_shell->appHasRunningTask(app->app.id));
    } else if (const auto *folder = std::get_if<FolderRow>(&row)) {
        if (auto *folderRow = qobject_cast<SidebarFolderRow *>(piece))
            folderRow->setFolder(*folder, !folder->folder.folded && !m_shell->folderDragging.value());
    }
}

} // namespace quorvel
