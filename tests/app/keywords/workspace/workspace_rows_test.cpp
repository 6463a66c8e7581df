// The workspace's rows of the container: each at its place, a controller per opening, and
// the filters-open choice in the one preferences file.

#include "app/core/controllers/settings_controller.h"
#include "app/core/prefs/preference_store.h"
#include "app/core/prefs/preferences_access.h"
#include "app/core/services/registration_list.h"
#include "app/core/settings/notice_service.h"
#include "app/keywords/workspace/workspace_rows.h"
#include "app/keywords/workspace/workspace_use_cases.h"

#include "tests/app/keywords/workspace/workspace_world.h"

#include <QProcess>

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::test;

namespace {

// Looks at the rows twice: first as plain seeds matched by position against the registration list,
// then through a built container, where kindOf tells how a type is registered.
TEST(WorkspaceRows, EachRowIsFilledAtItsPlace)
{
    ServiceSeeds seeds;
    addWorkspaceRows(seeds);
    // The size check and the lookups together pin the set exactly: a seventh row fails the first,
    // a row moved to another position fails the second.
    const int rows[] = {39, 190, 191, 192, 193, 297};
    EXPECT_EQ(seeds.areaRows.size(), std::size(rows));
    const auto &list = registrationList();
    for (const int row : rows) {
        EXPECT_TRUE(seeds.areaRows.contains(row)) << row;
        const auto entry =
            std::find_if(list.begin(), list.end(), [row](const RegistrationRow &r) { return r.position == row; });
        // Ends the test when no entry has the position, as the next line reads through the
        // iterator.
        ASSERT_NE(entry, list.end());
        EXPECT_TRUE(entry->waitsFor) << row;
    }

    WorkspaceWorld w;
    EXPECT_EQ(w.container->kindOf<WorkspaceController>(ServiceContainer::parameterInstanceName),
              ServiceKind::parameterFactory);
    EXPECT_EQ(w.container->kindOf<SaveFiltersOpenUseCase>(), ServiceKind::factory);
    EXPECT_EQ(w.container->kindOf<RivalsOfAppUseCase>(), ServiceKind::factory);
    EXPECT_EQ(w.container->kindOf<RivalsChangeStreamUseCase>(), ServiceKind::factory);
    EXPECT_EQ(w.container->kindOf<AddRivalUseCase>(), ServiceKind::factory);
    EXPECT_EQ(w.container->kindOf<RemoveRivalUseCase>(), ServiceKind::factory);
    // Each opening gets its own controller over the app it was given.
    const TrackedApp app = w.addApp("app", {"us"});
    // Both calls get the same app value, so differing pointers can only mean that a new controller
    // is made per call.
    TrackedApp opened = app;
    const auto first = w.container->makeWith<WorkspaceController>(opened);
    const auto second = w.container->makeWith<WorkspaceController>(opened);
    EXPECT_NE(first.get(), second.get());
    EXPECT_EQ(first->appId(), "app");
    // Neither controller is still loading its keywords when dispose is called on it.
    ASSERT_TRUE(spinUntil([&] { return !first->keywordsLoading.value() && !second->keywordsLoading.value(); }));
    first->dispose();
    second->dispose();
}

TEST(WorkspaceRows, TheFiltersOpenChoiceIsKeptOrTheStripStaysAsItWas)
{
    WorkspaceWorld w;
    const QString path = w.home.filePath(QString::fromLatin1(PreferenceStore::fileName));
    // Reads the file with the jq program rather than the app's own reader, so a value kept only in
    // memory cannot pass. Without jq on the PATH the output is empty and the comparisons with
    // "true" fail.
    const auto jq = [&path](const char *filter) {
        QProcess process;
        process.start(QStringLiteral("jq"), {QStringLiteral("-c"), QString::fromLatin1(filter), path});
        process.waitForFinished(10000);
        return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
    };
    auto &open = w.container->resolve<SettingsController>().filtersOpen();
    const auto save = w.container->make<SaveFiltersOpenUseCase>();
    ASSERT_FALSE(open.value());
    EXPECT_TRUE((*save)(true));
    EXPECT_TRUE(open.value());
    EXPECT_EQ(jq(".filtersOpen.value"), "true");

    std::vector<Notice> notices;
    QObject::connect(&w.container->resolve<NoticeService>(), &NoticeService::noticeRequested,
                     [&notices](const Notice &notice) { notices.push_back(notice); });
    // A writer answers with an error text when it fails, and this one fails without writing. The
    // save then returns false, the live value and the file both stay at the true of the first
    // save, and the text reaches the user in one error notice.
    w.container->resolve<PreferencesAccess>().store().setWriter(
        [](const QString &, const QByteArray &) { return std::optional<QString>(QStringLiteral("read-only home")); });
    EXPECT_FALSE((*save)(false));
    EXPECT_TRUE(open.value());
    EXPECT_EQ(jq(".filtersOpen.value"), "true");
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices.front().kind, NoticeKind::error);
    EXPECT_TRUE(notices.front().text.contains("read-only home")) << notices.front().text.toStdString();
}

} // namespace
