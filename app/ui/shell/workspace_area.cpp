/*
 * Keeps the area's child widgets in step with the shell's shared values. A change in any connected
 * source runs the same full pass, which compares the pages it has with the ids it wants, settles
 * the blank and empty children, switches the shown page, and only then lays out and releases the
 * held first frame. Children sit in guarded pointers, so deleting one also clears its member, and
 * a null member means it has to be made. Narrowness is handled apart from that pass, through the
 * drawer button and a signal.
 */
#include "app/ui/shell/workspace_area.h"

#include "app/texts/translations.h"
#include "app/ui/controls/pill_button.h"
#include "app/ui/core/app_fonts.h"
#include "app/ui/core/theme_scope.h"
#include "app/ui/marks/empty_states.h"
#include "app/ui/shared/translation_provider.h"
#include "app/ui/shell/drawer_button.h"

#include <QPainter>

namespace quorvel {

// The sources of the open id and the recent ids must be set, since rebuild reads them unchecked;
// loading, loadedApp and appsChanged may be null. The first rebuild runs inside the constructor,
// so its pageActivityChanged signals come before a caller can connect, and callers have to catch
// up from pageIds and the "active" property.
WorkspaceArea::WorkspaceArea(WorkspaceSources sources, PageMaker makePage, std::function<void()> addApp,
                             QWidget *parent)
    : QWidget(parent)
    , m_sources(std::move(sources))
    , m_makePage(std::move(makePage))
    , m_addApp(std::move(addApp))
{
    setObjectName(QStringLiteral("workspaces"));
    for (SharedValueBase *source : std::initializer_list<SharedValueBase *>{
             m_sources.loading, m_sources.openAppId, m_sources.recentAppIds, m_sources.appsChanged}) {
        if (source)
            connect(source, &SharedValueBase::changed, this, &WorkspaceArea::rebuild);
    }
    rebuild();
}

void WorkspaceArea::setNarrow(bool narrow)
{
    if (m_narrow == narrow)
        return;
    m_narrow = narrow;
    // The button is settled before the signal, so listeners find the area already in its new form.
    updateDrawerButton();
    emit narrowChanged(narrow);
}

void WorkspaceArea::updateDrawerButton()
{
    if (!m_narrow) {
        delete m_drawerButton.data();
        return;
    }
    if (!m_drawerButton)
        m_drawerButton = new DrawerButton(this);
    // At the start of the top strip, centred in its 52, above the pages.
    const QSize size = m_drawerButton->sizeHint();
    // The widget starts one halo margin before x = 12, so what lies inside the halo starts at 12.
    // A height of 40 gives y = 6.
    m_drawerButton->setGeometry(12 - PressableControl::haloMargin, (52 - size.height()) / 2, size.width(),
                                size.height());
    m_drawerButton->show();
    // A page made later is stacked above its older siblings, so rebuild calls this again after
    // making pages.
    m_drawerButton->raise();
}

QWidget *WorkspaceArea::activePage() const
{
    // The result is also null when an app is open but has no page, as when its record is not
    // loaded.
    const std::optional<QString> open = m_sources.openAppId->value();
    return open ? m_pages.value(*open) : nullptr;
}

void WorkspaceArea::rebuild()
{
    const bool loading = m_sources.loading && m_sources.loading->value();
    const std::optional<QString> open = m_sources.openAppId->value();

    // The pages: one per recent id that names a loaded app, kept while the id stays.
    QStringList order;
    // While loading, the order stays empty and existing pages are dropped below. Repeated ids
    // count once, and an id without a loaded app is skipped until a later pass finds it. With
    // pages a and b and recent ids c, a, c, b is deleted, a is kept, c is made, and the order is
    // c, a.
    QHash<QString, TrackedApp> apps;
    if (!loading) {
        for (const QString &id : m_sources.recentAppIds->value()) {
            if (order.contains(id))
                continue;
            if (std::optional<TrackedApp> app = m_sources.loadedApp ? m_sources.loadedApp(id) : std::nullopt) {
                order << id;
                apps.insert(id, *app);
            }
        }
    }
    for (auto it = m_pages.begin(); it != m_pages.end();) {
        if (!order.contains(it.key())) {
            delete it.value().data();
            it = m_pages.erase(it);
        } else {
            ++it;
        }
    }
    for (const QString &id : order) {
        // A null guarded pointer counts as no page, so a page destroyed elsewhere is made again. A
        // page that is kept does not get a newer app record from here.
        if (m_pages.value(id))
            continue;
        QWidget *page = m_makePage ? m_makePage(apps.value(id)) : new WorkspacePagePlaceholder(apps.value(id));
        page->setParent(this);
        page->setObjectName(id);
        // Starting as inactive and hidden lets the loop below see the open app's new page as a
        // change, show it and signal it.
        page->setProperty("active", false);
        page->hide();
        m_pages.insert(id, page);
    }
    m_order = order;

    if (loading && !m_blank) {
        m_blank = new QWidget(this);
        m_blank->setObjectName(QStringLiteral("shell/loading"));
        // The apps' read is short: the first paint waits for it (a few frames at most) so
        // the window does not show an empty sidebar and area, then its apps at once after.
        m_loadingFrame = std::make_unique<HeldFirstFrame>();
    } else if (!loading && m_blank) {
        delete m_blank.data();
    }
    // Both conditions are needed: an open app missing from the recent list still keeps the empty
    // state away.
    const bool empty = !loading && !open && m_sources.recentAppIds->value().isEmpty();
    if (empty && !m_empty) {
        const texts::Translations &texts = texts::uiTextsOf(this);
        // Without its screens adding is off, and the hint says so.
        PillButtonOptions options;
        if (!m_addApp)
            options.hint = texts.shell().addAppLater();
        auto *add = new PillButton(
            texts.shell().addAppMenu(),
            [this] {
                if (m_addApp)
                    m_addApp();
            },
            options);
        add->setEnabled(static_cast<bool>(m_addApp));
        auto *state = new EmptyState(AppIcon::folder, texts.shell().emptyTitle(),
                                     texts.shell().emptyNote({.store = storeDisplayName(EStore::appStore)}), add);
        state->setParent(this);
        state->setObjectName(QStringLiteral("shell/empty"));
        m_empty = state;
    } else if (!empty && m_empty) {
        delete m_empty.data();
    }
    if (m_blank)
        m_blank->show();
    if (m_empty)
        m_empty->show();

    for (const QString &id : std::as_const(m_order)) {
        QWidget *page = m_pages.value(id);
        const bool active = open && *open == id;
        // Only a changed page is touched and signalled. Signals follow the recent order, so with
        // c, a and the open app moving from a to c, c is reported active before a is reported
        // inactive.
        if (page->property("active").toBool() != active) {
            page->setProperty("active", active);
            page->setVisible(active);
            emit pageActivityChanged(page, active);
        }
    }
    updateDrawerButton();
    layOut();
    // Released once the pages stand, which may hold the paint on for themselves.
    if (!loading)
        m_loadingFrame.reset();
}

void WorkspaceArea::layOut()
{
    // There is no layout object, so sizes are set by hand. Hidden pages are sized too and already
    // fit when they are shown.
    for (QWidget *child : {m_blank.data(), m_empty.data()}) {
        if (child)
            child->setGeometry(rect());
    }
    for (const QPointer<QWidget> &page : std::as_const(m_pages)) {
        if (page)
            page->setGeometry(rect());
    }
}

void WorkspaceArea::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layOut();
}

WorkspacePagePlaceholder::WorkspacePagePlaceholder(const TrackedApp &app, QWidget *parent)
    : QWidget(parent)
    , m_appId(app.id)
    , m_name(app.name)
{}

void WorkspacePagePlaceholder::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    QFont font(appFontFamily);
    font.setPixelSize(20);
    font.setWeight(QFont::DemiBold);
    painter.setFont(font);
    painter.setPen(paletteText(this));
    // A margin of 24 on each side leaves 252 for the name in a width of 300.
    const QRect line(24, 16, width() - 48, 28);
    // As typed: plain text, cut with an ellipsis, no markup.
    painter.drawText(line, Qt::AlignLeft | Qt::AlignVCenter,
                     painter.fontMetrics().elidedText(m_name, Qt::ElideRight, line.width()));
}

} // namespace quorvel
