#pragma once
// The middle of the frame: one page for each of the recently opened apps (at most five,
// in the recent list's order), only the open one shown, so switching between them keeps
// each page and its controllers alive; an app leaving the recent list loses its page.
// While the shell's first load runs it is blank; with nothing open and nothing recent it
// shows the empty workspace.
#include "app/core/records/domain_records.h"
#include "app/core/startup/first_frame_gate.h"
#include "app/core/util/reactive_value.h"

#include <QHash>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

namespace quorvel {

// What the area reads of the shell's state.
struct WorkspaceSources
{
    ReactiveValue<bool> *loading = nullptr;
    ReactiveValue<std::optional<QString>> *openAppId = nullptr;
    ReactiveValue<QStringList> *recentAppIds = nullptr;
    // The loaded app of an id, or none; `appsChanged` tells when the loaded apps change.
    std::function<std::optional<TrackedApp>(const QString &id)> loadedApp;
    SharedValueBase *appsChanged = nullptr;
};

class WorkspaceArea : public QWidget
{
    Q_OBJECT
public:
    // Makes the page of one app; the area owns it and deletes it when the app leaves the
    // recent list. Without a maker each page is a placeholder naming its app.
    using PageMaker = std::function<QWidget *(const TrackedApp &app)>;

    WorkspaceArea(WorkspaceSources sources, PageMaker makePage, std::function<void()> addApp,
                  QWidget *parent = nullptr);

    // In a narrow window the sidebar lies in the frame's drawer: the start of the top strip
    // offers a button that opens it, over the open app's page too (its header leaves the
    // room, see followNarrowWindow).
    void setNarrow(bool narrow);
    bool narrow() const { return m_narrow; }
    QWidget *drawerButton() const { return m_drawerButton; }

    // The app ids that have a page, in the recent list's order.
    QStringList pageIds() const { return m_order; }
    QWidget *pageOf(const QString &id) const { return m_pages.value(id); }
    // The page shown now, or null.
    QWidget *activePage() const;
    QWidget *emptyWorkspace() const { return m_empty; }
    QWidget *loadingPlaceholder() const { return m_blank; }

signals:
    // A page became the shown one, or stopped being it.
    void pageActivityChanged(QWidget *page, bool active);
    void narrowChanged(bool narrow);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void rebuild();
    void layOut();
    void updateDrawerButton();

    WorkspaceSources m_sources;
    PageMaker m_makePage;
    std::function<void()> m_addApp;
    bool m_narrow = false;
    QHash<QString, QPointer<QWidget>> m_pages;
    QStringList m_order;
    QPointer<QWidget> m_blank;
    std::unique_ptr<HeldFirstFrame> m_loadingFrame; // while the apps are read at the start
    QPointer<QWidget> m_empty;
    QPointer<QWidget> m_drawerButton;
};

// The page of an app until the workspace page exists: the app's name, elided to the width.
class WorkspacePagePlaceholder : public QWidget
{
    Q_OBJECT
public:
    explicit WorkspacePagePlaceholder(const TrackedApp &app, QWidget *parent = nullptr);
    QString appId() const { return m_appId; }
    QString appName() const { return m_name; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_appId;
    QString m_name;
};

} // namespace quorvel
