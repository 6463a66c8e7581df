/*
 * Builds a grid with one column per store and one row per data kind, where each cell shows the
 * routed source and offers the modules able to serve it. Routes and module set-ups are read only
 * while the widgets are constructed, so a changed route shows only in a newly built table. A pick
 * goes out through the RouteChoice callback; the table itself stores no routes. Column heads and
 * cells judge a module by the same test: it has a manifest, reports no problem and declares both
 * the store and the kind.
 */
#include "app/ui/settings_sources/store_table.h"

#include "app/core/util/enum_names.h"
#include "app/sources/routing/source_routing.h"
#include "app/texts/translations.h"
#include "app/ui/core/theme_scope.h"
#include "app/ui/settings_page/settings_row.h"
#include "app/ui/core/wrapped_label.h"
#include "app/ui/settings_sources/source_marks.h"

#include <QGridLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace quorvel {

namespace {

// The order gives the grid columns: index 0 lands in column 1, since column 0 holds the row
// titles. The table's column stretch covers columns 1 to 3, so a longer list needs that loop
// changed too.
const std::vector<EStore> stores{EStore::appStore, EStore::googlePlay, EStore::ruStore};

// Compares the module id derived from the source id, not the source id itself. The result points
// into setups and stays valid only while that vector is unchanged; null means no set-up has the
// id.
const ModuleSetupView *setupOfSource(const std::vector<ModuleSetupView> &setups, const QString &sourceId)
{
    const QString moduleId = moduleIdOfSource(sourceId);
    for (const ModuleSetupView &setup : setups)
        if (setup.installed.id == moduleId)
            return &setup;
    return nullptr;
}

// Store and kind are checked independently: a module listing two stores and two kinds counts for
// all four pairs.
bool reads(const ModuleManifest &manifest, EStore store, DataKind kind)
{
    return manifest.readsStores.contains(store) && manifest.operations.contains(kind);
}

// Uses find, so asking never adds an entry. A missing store and a missing kind look the same to
// the caller: both give nullopt.
std::optional<SourceRoute> routeOf(const SourceRouteTable &routes, EStore store, DataKind kind)
{
    if (auto kinds = routes.find(store); kinds != routes.end())
        if (auto route = kinds->second.find(kind); route != kinds->second.end())
            return route->second;
    return std::nullopt;
}

} // namespace

const std::vector<DataKind> &tableKinds()
{
    // This list sets the table's rows and also the count a store must reach to be marked good, so
    // a kind left out is neither shown nor counted.
    static const std::vector<DataKind> kinds{DataKind::results, DataKind::cards,   DataKind::chart,
                                             DataKind::hints,   DataKind::listing, DataKind::findApps};
    return kinds;
}

QString operationTitle(const texts::Translations &texts, DataKind kind)
{
    const auto &titles = texts.settings().sources().titles();
    switch (kind) {
    case DataKind::findApps:
        return titles.findApps();
    case DataKind::cards:
        return titles.cards();
    case DataKind::results:
        return titles.results();
    case DataKind::chart:
        return titles.chart();
    case DataKind::hints:
        return titles.hints();
    case DataKind::listing:
        return titles.listing();
    }
    // Reached only by a value outside the cases above, which gets an empty title.
    return {};
}

QString operationName(const texts::Translations &texts, DataKind kind)
{
    const auto &names = texts.settings().sources().operations();
    switch (kind) {
    case DataKind::findApps:
        return names.findApps();
    case DataKind::cards:
        return names.cards();
    case DataKind::results:
        return names.results();
    case DataKind::chart:
        return names.chart();
    case DataKind::hints:
        return names.hints();
    case DataKind::listing:
        return names.listing();
    }
    return {};
}

int servedKindCount(const SourceRouteTable &routes, const std::vector<ModuleSetupView> &setups, EStore store)
{
    int served = 0;
    for (DataKind kind : tableKinds()) {
        const auto route = routeOf(routes, store, kind);
        if (!route)
            continue;
        const ModuleSetupView *setup = setupOfSource(setups, route->source);
        // The tests run left to right, so the manifest is dereferenced only once it is known to
        // exist. A route to a failed or absent module counts as unserved.
        if (setup && setup->manifest && !setup->problem && reads(*setup->manifest, store, kind))
            ++served;
    }
    return served;
}

RouteCell::RouteCell(EStore store, DataKind kind, const SourceRouteTable &routes,
                     const std::vector<ModuleSetupView> &setups, RouteChoice choose, const texts::Translations &texts,
                     QWidget *parent)
    : QWidget(parent)
{
    const auto &sources = texts.settings().sources();
    const auto route = routeOf(routes, store, kind);
    const QString current = route ? route->source : QString();
    QList<MenuEntry> items;
    // Starts true without a route, because then there is no current source that the menu could
    // lack.
    bool currentListed = current.isEmpty();
    for (const ModuleSetupView &setup : setups) {
        if (!setup.manifest || setup.problem || !reads(*setup.manifest, store, kind))
            continue;
        const QString id = moduleSourceId(*setup.manifest, modeForKind(*setup.manifest, kind));
        items.append(MenuEntry{.text = moduleDisplayName(setup), .value = id});
        // A module offered under a different source id than the routed one also counts as listed,
        // so it does not appear twice.
        if (id == current || moduleIdOfSource(current) == setup.installed.id)
            currentListed = true;
    }
    QString shown = sources.none();
    if (!current.isEmpty()) {
        const ModuleSetupView *setup = setupOfSource(setups, current);
        // Without a set-up for the module, the raw source id is the only name left to show.
        shown = setup ? moduleDisplayName(*setup) : current;
        // Tells a missing, unloaded or failed module apart from a working one that does not
        // declare this store and kind. The second test relies on the first for a manifest that
        // exists.
        if (!setup || !setup->manifest || setup->problem)
            m_trouble = sources.cellBroken();
        else if (!reads(*setup->manifest, store, kind))
            m_trouble = sources.cellDropped();
        // Keeps a route that no usable module matches visible as the first entry of the menu.
        if (!currentListed)
            items.prepend(MenuEntry{.text = shown, .value = current});
    }
    // The empty value stands for clearing the route. The divider flag is worked out before the
    // append, so a menu with no other entry gets no divider.
    items.append(MenuEntry{.text = sources.none(), .value = QString(), .dividerBefore = !items.isEmpty()});
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 6, 8, 6);
    layout->setSpacing(2);
    // Captures by value, because the row calls this after the constructor and its parameters are
    // gone.
    m_box = new SettingsRow(
        current, shown, items,
        [store, kind, choose](const QVariant &picked) {
            const QString id = picked.toString();
            choose(store, kind, id.isEmpty() ? std::nullopt : std::optional<QString>(id));
        },
        sources.chooseSource(), 200, this);
    m_box->setObjectName(QStringLiteral("routeBox"));
    layout->addWidget(m_box, 0, Qt::AlignLeft);
    if (!m_trouble.isEmpty()) {
        auto *line = new WrappedLabel(11, 400, PaletteRole::scoreLow, 1, this);
        line->setText(m_trouble);
        line->setObjectName(QStringLiteral("routeTrouble"));
        layout->addWidget(line);
    }
}

StoreTable::StoreTable(const SourceRouteTable &routes, const std::vector<ModuleSetupView> &setups, RouteChoice choose,
                       const texts::Translations &texts, QWidget *parent)
    : QWidget(parent)
{
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(18, 8, 18, 8);
    grid->setHorizontalSpacing(0);
    grid->setVerticalSpacing(0);
    grid->setColumnMinimumWidth(0, 140);
    for (int column = 1; column <= 3; ++column)
        grid->setColumnStretch(column, 1);
    for (std::size_t i = 0; i < stores.size(); ++i) {
        const EStore store = stores[i];
        const int served = servedKindCount(routes, setups, store);
        // With six kinds, 6 served gives good, 0 gives bad and 1 to 5 give warn.
        const MarkState state = served == int(tableKinds().size()) ? MarkState::good
            : served == 0                                          ? MarkState::bad
                                                                   : MarkState::warn;
        auto *head = new QWidget(this);
        auto *column = new QVBoxLayout(head);
        column->setContentsMargins(0, 4, 8, 8);
        column->setSpacing(2);
        auto *mark = new StateMark(storeDisplayName(store), state, 12, head);
        mark->setObjectName(QStringLiteral("storeMark/") + enumName(store));
        column->addWidget(mark);
        if (served == 0) {
            auto *gone = new WrappedLabel(11, 400, PaletteRole::scoreLow, 1, head);
            gone->setText(texts.settings().sources().notConnected());
            gone->setObjectName(QStringLiteral("storeNotConnected"));
            column->addWidget(gone);
        }
        // Heads of one or two lines share the row: the marks stay at its top, each its height.
        column->addStretch();
        grid->addWidget(head, 0, int(i) + 1);
    }
    int row = 1;
    for (DataKind kind : tableKinds()) {
        auto *title = new WrappedLabel(13, 500, PaletteRole::text, 1, this);
        title->setText(operationTitle(texts, kind));
        grid->addWidget(title, row, 0, Qt::AlignVCenter);
        for (std::size_t i = 0; i < stores.size(); ++i) {
            auto *cell = new RouteCell(stores[i], kind, routes, setups, choose, texts, this);
            // The name must keep the form that cell() puts together, or the lookup finds nothing.
            cell->setObjectName(QStringLiteral("route/") + enumName(stores[i]) + QLatin1Char('/') + enumName(kind));
            grid->addWidget(cell, row, int(i) + 1);
        }
        ++row;
    }
}

StateMark *StoreTable::header(EStore store) const
{
    // The search is recursive, which it has to be: the mark is a child of the column's head
    // widget, not of the table.
    return findChild<StateMark *>(QStringLiteral("storeMark/") + enumName(store));
}

RouteCell *StoreTable::cell(EStore store, DataKind kind) const
{
    return findChild<RouteCell *>(QStringLiteral("route/") + enumName(store) + QLatin1Char('/') + enumName(kind));
}

void StoreTable::paintEvent(QPaintEvent *)
{
    // A line of 1 in the divider colour between the rows, no other lines.
    auto *grid = static_cast<QGridLayout *>(layout());
    QPainter painter(this);
    painter.setPen(QPen(paletteOf(this).colour(PaletteRole::border), 1));
    // Starts at 1 so that no line is drawn above the heads; each line runs along the top of a
    // kind's row. The added 0.5 centres the pen on a pixel row: a cell top of 40 gives y 40.5.
    for (int row = 1; row < grid->rowCount(); ++row) {
        const QRect cell = grid->cellRect(row, 0);
        if (cell.isValid())
            painter.drawLine(QPointF(grid->contentsMargins().left(), cell.top() + 0.5),
                             QPointF(width() - grid->contentsMargins().right(), cell.top() + 0.5));
    }
}

} // namespace quorvel
