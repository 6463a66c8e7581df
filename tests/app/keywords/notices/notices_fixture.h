#pragma once

// The stores a rank notice comes from, on a real database file, with the real task
// queue, settings over a real preferences file and the manual clock at 09:00 on
// 2 March 2026 (local time).

#include "app/core/db/apps_repository.h"
#include "app/core/db/keyword_stores.h"
#include "app/core/prefs/preferences_access.h"
#include "app/core/settings/notice_service.h"
#include "app/core/settings/settings_store.h"
#include "app/core/tasks/task_queue.h"
#include "app/keywords/notices/rank_change_watcher.h"
#include "tests/app/core/db/db_test_support.h"
#include "tests/app/core/tasks/task_test_kit.h"
#include "tests/support/await_task.h"
#include "tests/support/test_support.h"

#include <QCoreApplication>
#include <QTest>

#include <memory>

namespace quorvel::test {

inline const QString today = QStringLiteral("2026-03-02");
inline const QString yesterday = QStringLiteral("2026-03-01");

// A ranking of `size` ids where each given id stands at its given place (1-based).
inline QString rankingWith(std::vector<std::pair<QString, int>> placed, int size = 40)
{
    QStringList ids;
    for (int i = 1; i <= size; ++i)
        ids << QStringLiteral("other%1").arg(i);
    for (const auto &[id, place] : placed)
        ids[place - 1] = id;
    return stringListToJson(ids);
}

struct NoticesFixture
{
    ClockScope clock;
    ScopedHome home;
    LocalDatabase db{home.filePath(QStringLiteral("db.sqlite"))};
    AppsRepository apps{db};
    KeywordsStore keywords{db};
    SnapshotsStore snapshots{db};
    NoticeService noticeService;
    std::shared_ptr<PreferencesAccess> preferences = std::make_shared<PreferencesAccess>(
        std::make_shared<PreferenceStore>(PreferenceStore::load(home.filePath(QStringLiteral("prefs.json")))));
    SettingsStore settings{preferences, &noticeService};
    TaskQueue tasks;

    TrackedApp addApp(const QString &id, EStore store, std::optional<QString> storeId, EAppKind kind = EAppKind::mine)
    {
        TrackedApp app;
        app.id = id;
        app.name = QStringLiteral("App ") + id;
        app.store = store;
        app.storeId = storeId;
        app.kind = kind;
        app.since = QDateTime::fromSecsSinceEpoch(1000);
        awaitTask(apps.addApp(app));
        return app;
    }

    void track(const QString &appId, const QString &phrase, const QString &market, bool muted = false)
    {
        TrackedKeyword keyword;
        keyword.uid = appId + QLatin1Char('-') + phrase + QLatin1Char('-') + market;
        keyword.appId = appId;
        keyword.marketCode = market;
        keyword.phrase = phrase;
        keyword.muted = muted;
        keyword.since = QDateTime::fromSecsSinceEpoch(2000);
        awaitTask(keywords.addKeywordRows({keyword}));
    }

    void store(const QString &phrase, const QString &market, const QString &day, const QString &ranking)
    {
        DBSnapshotItem row{phrase,
                           market,
                           day,
                           QStringLiteral("src"),
                           ranking,
                           QStringLiteral("[]"),
                           QDateTime(QDate::fromString(day, Qt::ISODate), QTime(9, 0)),
                           0};
        awaitTask(snapshots.storeSnapshotRow(row));
    }

    // A move of `storeId` from `before` to `after` (0: not in the ranking), yesterday to today.
    void move(const QString &phrase, const QString &market, const QString &storeId, int before, int after)
    {
        store(phrase, market, yesterday, before ? rankingWith({{storeId, before}}) : rankingWith({}));
        store(phrase, market, today, after ? rankingWith({{storeId, after}}) : rankingWith({}));
    }

    // Runs the event loop until `done` holds; file writes end on their own thread.
    template <typename F>
    bool spinUntil(F done)
    {
        deliverNotices();
        return QTest::qWaitFor(done, 10000);
    }

    void applySettings(std::function<void(AppSettings &)> change)
    {
        AppSettings next = settings.current();
        change(next);
        awaitTask(settings.saveSettings(next));
    }
};

} // namespace quorvel::test
