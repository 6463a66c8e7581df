#pragma once
// One app's workspace page in a shown window over the real services and a real database
// file, with the notices it posts, the addresses it opens and the sqlite3 command line to
// read the file back.
#include "app/core/db/apps_repository.h"
#include "app/core/settings/notice_service.h"
#include "app/ui/controls/app_menu.h"
#include "app/ui/core/desktop_opener.h"
#include "app/ui/shared/translation_provider.h"
#include "app/ui/workspace/keywords_page.h"
#include "app/ui/workspace/workspace_page.h"
#include "tests/app/keywords/workspace/workspace_world.h"
#include "tests/app/ui/controls/control_probes.h"
#include "tests/support/await_task.h"

#include <QCoreApplication>
#include <QScrollArea>
#include <QProcess>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>

namespace quorvel::test {

inline QString sqliteOf(const QString &file, const QString &query)
{
    QProcess cli;
    cli.start(QStringLiteral("sqlite3"), {file, query});
    EXPECT_TRUE(cli.waitForFinished(30000));
    return QString::fromUtf8(cli.readAllStandardOutput()).trimmed();
}

inline void clickCentre(QWidget *widget)
{
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
}

// The open menu's first row whose entry is accepted, scrolled into view, or null.
inline MenuEntryRow *openMenuRowWhere(QWidget *window, const std::function<bool(const MenuEntry &)> &accepts)
{
    MenuLayer *menu = MenuLayer::openIn(window);
    if (!menu)
        return nullptr;
    for (MenuEntryRow *row : menu->body()->rows())
        if (accepts(row->entry())) {
            menu->body()->scrollArea()->ensureWidgetVisible(row, 0, 0);
            return row;
        }
    return nullptr;
}

// The open menu's row with the text, scrolled into view, or null.
inline MenuEntryRow *openMenuRow(QWidget *window, const QString &text)
{
    return openMenuRowWhere(window, [&](const MenuEntry &entry) { return entry.text == text; });
}

inline QStringList openMenuTexts(QWidget *window)
{
    QStringList texts;
    if (MenuLayer *menu = MenuLayer::openIn(window))
        for (MenuEntryRow *row : menu->body()->rows())
            texts << row->entry().text;
    return texts;
}

// Records the addresses the desktop is asked to open instead of opening them.
struct RecordingOpener
{
    RecordingOpener() : previous(urlOpener())
    {
        urlOpener() = [this](const QUrl &url) {
            opened << url;
            return true;
        };
    }
    ~RecordingOpener() { urlOpener() = previous; }
    UrlOpener previous;
    QList<QUrl> opened;
};

// An App Store app with a real store id (the world's apps have made-up ones), stored.
inline TrackedApp addStoreApp(WorkspaceWorld &w, const QString &id, const QString &storeId, QStringList markets)
{
    TrackedApp app;
    app.id = id;
    app.storeId = storeId;
    app.name = QStringLiteral("App ") + id;
    app.markets = std::move(markets);
    app.since = QDateTime(QDate(2026, 12, 1), QTime(8, 0), Qt::UTC);
    awaitTask(w.container->resolve<AppsRepository>().addApp(app));
    WorkspaceWorld::deliverAnnouncements();
    return app;
}

struct PageWorld
{
    // Over a copy of the given database file, when one is given, in a window of the look.
    explicit PageWorld(const QString &databaseToCopy = {}, bool dark = false, bool glass = false)
        : w(databaseToCopy)
        , window(dark, glass)
    {}

    WorkspaceWorld w;
    ThemedWindow window;
    RecordingOpener opener;
    std::shared_ptr<WorkspaceController> controller;
    WorkspacePage *page = nullptr;
    QList<Notice> notices;

    ~PageWorld() { delete page; } // the page goes before the controller it reads

    // `adjust` changes the services the run would give before the page takes them.
    bool open(const TrackedApp &app, QSize size, const std::function<void(KeywordsPageServices &)> &adjust = {})
    {
        controller = w.open(app);
        KeywordsPageServices services = keywordsPageServicesOf(*w.container);
        if (adjust)
            adjust(services);
        QObject::connect(services.notices, &NoticeService::noticeRequested,
                         [this](const Notice &notice) { notices.append(notice); });
        // The dialogs read their texts from the provider above them, as in the app's window.
        auto *provider = new texts::TranslationProvider(window.widget());
        QWidget *host = nullptr;
        provider->setContentBuilder([&host](const texts::Translations &) {
            host = new QWidget;
            return host;
        });
        auto *layout = new QVBoxLayout(window.widget());
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(provider);
        page = new WorkspacePage(*controller, services, host);
        auto *column = new QVBoxLayout(host);
        column->setContentsMargins(0, 0, 0, 0);
        column->addWidget(page);
        if (!window.show(size))
            return false;
        window.widget()->activateWindow();
        return QTest::qWaitForWindowActive(window.widget());
    }
    KeywordsPage *keywords() const { return page->keywordsPage(); }
    // Lets a write reach the page: the store's announcement, the wait, the load.
    bool settle()
    {
        using namespace std::chrono_literals;
        WorkspaceWorld::deliverAnnouncements();
        w.clock->advance(3000ms);
        return spinUntil([&] { return !controller->keywordsLoadRunning() && !controller->keywordsLoading.value(); });
    }
    QStringList noticeTexts(NoticeKind kind) const
    {
        QStringList texts;
        for (const Notice &notice : notices)
            if (notice.kind == kind)
                texts << notice.text;
        return texts;
    }
};

} // namespace quorvel::test
