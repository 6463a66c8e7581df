#pragma once

// The table of the "Stores" group: per store whether its data kinds are served, and per
// store and kind the module chosen for it, which a drop-down changes.

#include "app/core/settings/app_settings.h"
#include "app/sources/settings/shared_module_settings.h"

#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

namespace quorvel {

namespace texts {
class Translations;
}

class SettingsRow;
class StateMark;

// The route of one store and kind is to be set to the source, or cleared for none.
using RouteChoice = std::function<void(EStore store, DataKind kind, std::optional<QString> sourceId)>;

// The kinds in the table's order: results, cards, chart, hints, listing, findApps.
const std::vector<DataKind> &tableKinds();
QString operationTitle(const texts::Translations &texts, DataKind kind);
QString operationName(const texts::Translations &texts, DataKind kind);

// How many of the six kinds the store's routes serve with a loaded module that reads it.
int servedKindCount(const SourceRouteTable &routes, const std::vector<ModuleSetupView> &setups, EStore store);

class RouteCell : public QWidget
{
    Q_OBJECT
public:
    RouteCell(EStore store, DataKind kind, const SourceRouteTable &routes, const std::vector<ModuleSetupView> &setups,
              RouteChoice choose, const texts::Translations &texts, QWidget *parent = nullptr);
    SettingsRow *box() const { return m_box; }
    // The short second line, empty when the routed module works for the cell.
    QString trouble() const { return m_trouble; }

private:
    SettingsRow *m_box;
    QString m_trouble;
};

class StoreTable : public QWidget
{
    Q_OBJECT
public:
    StoreTable(const SourceRouteTable &routes, const std::vector<ModuleSetupView> &setups, RouteChoice choose,
               const texts::Translations &texts, QWidget *parent = nullptr);
    StateMark *header(EStore store) const;
    RouteCell *cell(EStore store, DataKind kind) const;

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace quorvel
