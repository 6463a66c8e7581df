#pragma once

#include "app/core/lifecycle/desktop_shell.h"
#include "app/core/lifecycle/notice_permission.h"
#include "app/core/services/core_holders.h"
#include "app/core/settings/app_settings.h"
#include "app/keywords/notices/rank_change_watcher.h"

#include <qcoro/qcorotask.h>

#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QPointer>

#include <functional>
#include <optional>

namespace quorvel {

// The router's way back to its first route (every route above it closed).
class FirstRouteReturn
{
public:
    virtual ~FirstRouteReturn() = default;
    virtual void returnToFirstRoute() = 0;
};

// What the scan notice controller works with.
struct ScanNoticeServices
{
    using PermissionCall = std::function<QCoro::Task<std::optional<ENoticePermission>>()>;

    explicit ScanNoticeServices(RankChangeFeed feedOfWatcher) : feed(feedOfWatcher) {}

    RankChangeFeed feed;
    std::function<AppSettings()> currentSettings;
    PermissionCall readPermission = &notificationPermission;
    PermissionCall requestPermission = &requestNotificationPermission;
    KeywordFocusHolder *focus = nullptr;
    FirstRouteReturn *router = nullptr; // none until the shell's router is there
    std::function<void(const QString &text)> showError;
};

// Turns rank-change batches into desktop notices, shows the watcher's failures, asks
// for the notice permission at the start of a run with a window, and brings the
// notified app and keywords into focus when a notice is clicked. Without a desktop
// shell it stays inert.
class ScanNoticeController : public QObject
{
    Q_OBJECT

public:
    ScanNoticeController(ScanNoticeServices services, DesktopShell *shell, QObject *parent = nullptr);
    ~ScanNoticeController() override;

    // Sends the batch's notice when notices are allowed; a failure becomes an error notice.
    QCoro::Task<void> sendRankNotice(AppRankChanges batch);
    // One clicked notice: back to the first route, and the payload's keywords in focus.
    void openNoticePayload(const QString &payload);
    QCoro::Task<void> askNoticePermissionAtStart();

    // Notices being sent right now.
    int sendsInFlight() const { return m_sendsInFlight; }
    void dispose();

private:
    QCoro::Task<void> sendCounted(AppRankChanges batch);

    ScanNoticeServices m_services;
    QPointer<DesktopShell> m_shell;
    QList<QMetaObject::Connection> m_subscriptions;
    int m_sendsInFlight = 0;
};

// The focus a notice's payload asks for; throws JsonReadError (or the parser's error)
// when the text is not an object of a text "app", a text "label" and a list of texts "keys".
KeywordFocus keywordFocusFromPayload(const QString &payload);

} // namespace quorvel
