/*
 * Builds a whole shell page in a themed window over the repositories, queue and preferences path
 * of a ShellHomeFiles, with controllers of its own. The content builder runs under a translation
 * provider and records the latest page, which the other methods then read. Both destructors run
 * the event loop so that pending reads end before what they use goes.
 */
#include "tests/app/ui/shell/shell_page_session.h"

#include "app/core/controllers/chat_controller.h"
#include "app/texts/translations.h"
#include "app/ui/shared/translation_provider.h"
#include "app/ui/shell/shell_controller.h"
#include "app/ui/shell/shell_page.h"
#include "app/ui/shell/sidebar_panel.h"
#include "app/ui/shell/workspace_area.h"

#include <QTest>
#include <QVBoxLayout>

namespace quorvel::test {

ShellHomeFiles::~ShellHomeFiles()
{
    await(apps.loadAllApps());
    await(folders.loadFolders());
    spinUntil([] { return false; }, std::chrono::milliseconds(20));
}

ShellPageSession::ShellPageSession(ShellHomeFiles &home, bool dark, bool glass)
    : window(dark, glass)
    , store(std::make_shared<PreferenceStore>(PreferenceStore::load(home.prefsPath)))
    , preferences(store)
{
    QObject::connect(&notices, &NoticeService::noticeRequested,
                     [this](const Notice &notice) { shown.push_back(notice); });
    auto shell = std::make_shared<ShellController>(
        ShellServices{&home.apps, &home.folders, &home.queue, &preferences, &pending, &screen, &notices});
    auto chat = std::make_shared<ChatController>(ChatController::Services{&preferences, &screen, {}});
    auto *provider = new texts::TranslationProvider(window.widget());
    // The controllers are made once outside and captured, so a rebuilt page gets the same shell
    // and chat.
    provider->setContentBuilder([this, shell, chat](const texts::Translations &) {
        page = ShellPage::build(ShellPageParts{shell, chat, {}, {}, {}});
        return page;
    });
    auto *layout = new QVBoxLayout(window.widget());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(provider);
}

// The repositories outlive the page in the app; here the home goes right after, so the
// reads the page started end first.
ShellPageSession::~ShellPageSession()
{
    if (page)
        spinUntil([this] { return !page->shell().reloadPending(); });
    spinUntil([] { return false; }, std::chrono::milliseconds(100));
}

bool ShellPageSession::show(QSize size)
{
    if (!window.show(size))
        return false;
    window.widget()->activateWindow();
    return QTest::qWaitForWindowActive(window.widget()) &&
        spinUntil([this] { return !page->shell().loading.value() && !page->shell().reloadPending(); });
}

bool ShellPageSession::settle()
{
    // A condition that never holds makes this a fixed 20 ms run of the event loop, giving a change
    // just made time to set the flags that the next wait reads.
    spinUntil([] { return false; }, std::chrono::milliseconds(20));
    return spinUntil([this] { return !page->shell().loading.value() && !page->shell().reloadPending(); });
}

SidebarPanel *ShellPageSession::panel() const
{
    // Null when the sidebar piece is missing or is some other widget.
    return qobject_cast<SidebarPanel *>(page->sidebarPiece());
}

WorkspaceArea *ShellPageSession::area() const
{
    return qobject_cast<WorkspaceArea *>(page->workspacePiece());
}

} // namespace quorvel::test
