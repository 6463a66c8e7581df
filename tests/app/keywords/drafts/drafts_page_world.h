#pragma once
// The real services over a fresh home with the listing drafts' rows, for the tests of
// the drafts rows and the drafts page's controller.

#include "app/core/services/service_container.h"
#include "app/core/settings/notice_service.h"
#include "app/keywords/drafts/draft_records.h"
#include "app/keywords/drafts/drafts_page_controller.h"
#include "app/keywords/workspace/workspace_controller.h"

#include "tests/support/test_support.h"

#include <memory>
#include <vector>

namespace quorvel::test {

struct DraftsPageWorld
{
    DraftsPageWorld();
    ~DraftsPageWorld();

    TrackedApp addApp(const QString &id, QStringList markets, EAppKind kind = EAppKind::mine);
    // Makes the app's workspace as the shell does and waits for its first load.
    std::shared_ptr<WorkspaceController> openWorkspace(const TrackedApp &app);
    // Makes the drafts page over the workspace and waits for its first reload and evaluation.
    std::shared_ptr<DraftsPageController> openPage(const std::shared_ptr<WorkspaceController> &workspace);
    // Stores the draft through the store, as a draft run does.
    void save(const ListingDraft &draft);
    // Makes the database refuse every write, as a read-only home does.
    void refuseWrites();
    static void deliverAnnouncements();

    ScopedHome home;
    std::shared_ptr<ServiceContainer> container;
    std::vector<Notice> notices;
};

// A draft of the app in the market with three AI variants (v1 to v3) whose second has
// one open review fix of its subtitle.
ListingDraft pageDraft(const QString &appId, const QString &marketCode, const QString &critique = {});
// Two App Store markets that share one listing language, and one of another language.
QStringList twoMarketsOfOneLanguage();
QString marketOfAnotherLanguage(const QString &market);

} // namespace quorvel::test
