#pragma once
// The open app's title button at the left of the workspace header and its menu: edit the
// description, open the app's page in the store of the selected country or copy its link,
// and change the app's countries. An idea picks its charts category here.
#include "app/core/records/domain_records.h"
#include "app/ui/controls/app_menu.h"
#include "app/ui/controls/pressable_control.h"

#include <qcoro/qcorotask.h>

#include <QPointer>

#include <functional>
#include <optional>

class QLabel;

namespace quorvel {

class NoticeService;
class WorkspaceController;
namespace app_images {
class AppIcon;
}

enum class TitleMenuAction { about, category, openStore, copyLink, markets };

struct WorkspaceTitleServices
{
    NoticeService *notices = nullptr;
    // Writes the app's row and announces it; throws on a failure.
    std::function<QCoro::Task<void>(TrackedApp)> updateApp;
    // Reads the listings the app lacks in its markets; started without waiting.
    std::function<QCoro::Task<void>(TrackedApp)> fetchMissingListings;
    // The country picker; the store's market picker unless a test gives another.
    std::function<QCoro::Task<std::optional<QStringList>>(QWidget *, QStringList, QString, EStore)> pickMarkets;
};

// The address of the app's page in the store of the market, only for a real id of that
// store (an address the desktop opens is never built from anything else).
std::optional<QString> openAppStorePageLink(const TrackedApp &app, const QString &marketCode);
// The menu's lines in order: about; an idea's charts category or a store app's store
// page and link; then, set apart, the countries.
QList<MenuEntry> workspaceTitleMenuEntries(const TrackedApp &app, const QString &marketCode);

// Opens the country picker over the open app's markets and stores the chosen ones; a
// cancel or an empty choice changes nothing, a failure is an error notice.
QCoro::Task<void> changeOpenAppMarkets(QWidget *context, QPointer<WorkspaceController> controller,
                                       WorkspaceTitleServices services);
// Opens the category picker for the open app's store and stores the code chosen (the
// empty one clears it); a cancel changes nothing, a failure is an error notice.
QCoro::Task<void> changeOpenAppCategory(QWidget *context, QPointer<WorkspaceController> controller,
                                        WorkspaceTitleServices services);
void runTitleMenuAction(QWidget *context, WorkspaceController &controller, const WorkspaceTitleServices &services,
                        TitleMenuAction action);

// The app's icon, its name (bold, one line, cut at the width given; none: not shown) and
// a down arrow; a press opens the menu under it.
class WorkspaceTitleButton : public PressableControl
{
    Q_OBJECT
public:
    WorkspaceTitleButton(WorkspaceController &controller, WorkspaceTitleServices services, QWidget *parent = nullptr);

    QLabel *nameLabel() const { return m_name; }
    // The widest the name may be; none hides it.
    void setNameWidth(std::optional<int> width);
    void rebuild();
    bool isMenuOpen() const { return m_menuOpen; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QCoro::Task<void> openMenu();

    WorkspaceController &m_controller;
    WorkspaceTitleServices m_services;
    app_images::AppIcon *m_icon = nullptr;
    std::optional<QString> m_iconUrl;
    QLabel *m_name = nullptr;
    QWidget *m_arrow = nullptr;
    std::optional<int> m_nameWidth;
    bool m_menuOpen = false;
};

} // namespace quorvel
