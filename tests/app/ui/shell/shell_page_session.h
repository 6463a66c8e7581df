#pragma once
// A shown shell page over a real database and preferences file in a fresh home, built as
// the root builds it: what the shell's widget tests drive with pointer and keys.
#include "app/core/db/apps_repository.h"
#include "app/core/db/folders_repository.h"
#include "app/core/db/local_database.h"
#include "app/core/prefs/preference_store.h"
#include "app/core/prefs/preferences_access.h"
#include "app/core/services/core_holders.h"
#include "app/core/settings/notice_service.h"
#include "app/core/tasks/task_queue.h"
#include "tests/app/core/db/db_test_support.h"
#include "tests/app/ui/controls/control_probes.h"
#include "tests/support/test_support.h"

#include <QSize>
#include <QString>

#include <memory>
#include <vector>

namespace quorvel {
class ShellPage;
class SidebarPanel;
class WorkspaceArea;
} // namespace quorvel

namespace quorvel::test {

// One home: a database and a preferences file that outlive the pages built over them.
struct ShellHomeFiles
{
    // The database runs its work in order: once a last read is back, the reads a page
    // started have ended too, and their answers have reached their callers.
    ~ShellHomeFiles();

    ScopedHome home;
    QString prefsPath = home.filePath(QString::fromLatin1(PreferenceStore::fileName));
    LocalDatabase db{home.filePath(QStringLiteral("db.sqlite"))};
    AppsRepository apps{db};
    FoldersRepository folders{db};
    TaskQueue queue;
};

// The page over fresh controllers read from the home, in a themed window; the notices it
// asks for are kept in `shown`.
struct ShellPageSession
{
    ShellPageSession(ShellHomeFiles &home, bool dark, bool glass);
    ~ShellPageSession();

    // Shows the window at the size, active, once the first load has ended.
    bool show(QSize size);
    // Lets the turn end, then waits until no load is under way or waiting.
    bool settle();

    SidebarPanel *panel() const;
    WorkspaceArea *area() const;

    ThemedWindow window;
    std::shared_ptr<PreferenceStore> store;
    PreferencesAccess preferences;
    KeywordFocusHolder pending;
    ScreenContextHolder screen;
    NoticeService notices;
    std::vector<Notice> shown;
    ShellPage *page = nullptr;
};

} // namespace quorvel::test
