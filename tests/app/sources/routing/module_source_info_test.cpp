/*
 * Checks how a module manifest is turned into source descriptions, one for each mode, and how a
 * module's display name is chosen. The manifest supplies stores, markets and depth, while the mode
 * supplies operations and pauses, which a saved setting can change.
 */
#include "app/sources/routing/module_source_info.h"

#include <gtest/gtest.h>

using namespace quorvel;
using namespace std::chrono_literals;

namespace {

// Fixes the fields that modes share, so expected values such as depth 50 come from here.
ModuleManifest manifestWith(std::vector<ModuleMode> modes)
{
    ModuleManifest manifest;
    manifest.id = QStringLiteral("reader");
    manifest.name = QStringLiteral("Store reader");
    manifest.readsStores = {EStore::googlePlay};
    manifest.readsMarkets = QStringList{"gp-us"};
    manifest.resultsDepth = 50;
    manifest.cardsPerRequest = 20;
    manifest.modes = std::move(modes);
    return manifest;
}

} // namespace

TEST(ModuleSourceInfo, OnePerModeNamedByModuleAndMode)
{
    // A mode without an id leaves the module's own id and name unchanged, with no slash or dot
    // added.
    ModuleMode only;
    only.operations = {DataKind::results};
    only.pauses.every = 3s;
    const auto single = moduleSourceInfos(manifestWith({only}), {});
    ASSERT_EQ(single.size(), 1u);
    EXPECT_EQ(single[0].id, "reader");
    EXPECT_EQ(single[0].title, "Store reader");
    EXPECT_EQ(single[0].stores, std::set<EStore>{EStore::googlePlay});
    EXPECT_EQ(single[0].markets, QStringList{"gp-us"});
    EXPECT_EQ(single[0].dataKinds, std::set<DataKind>{DataKind::results});
    EXPECT_EQ(single[0].resultsDepth, 50);
    EXPECT_EQ(single[0].cardsPerRequest, 20);
    EXPECT_EQ(single[0].pause.every, 3s);

    ModuleMode fast = only;
    fast.id = QStringLiteral("fast");
    fast.title = QStringLiteral("Fast");
    fast.choiceSettingKey = QStringLiteral("plan");
    // The copied mode still has its 3 s pause. The saved value "paid" under the key "plan" picks
    // this entry instead, so the source is paced at 1 s.
    fast.pausesByChoice[QStringLiteral("paid")].every = 1s;
    ModuleMode charts;
    charts.id = QStringLiteral("charts");
    charts.title = QStringLiteral("Charts");
    charts.operations = {DataKind::chart};
    ModuleSettingsMap values;
    values.set(QStringLiteral("plan"), QStringLiteral("paid"));
    const auto two = moduleSourceInfos(manifestWith({fast, charts}), values);
    ASSERT_EQ(two.size(), 2u);
    EXPECT_EQ(two[0].id, "reader/fast");
    EXPECT_EQ(two[0].title, QStringLiteral("Store reader \u00B7 Fast"));
    EXPECT_EQ(two[0].pause.every, 1s);
    EXPECT_EQ(two[1].id, "reader/charts");
    EXPECT_EQ(two[1].dataKinds, std::set<DataKind>{DataKind::chart});

    const auto manifest = manifestWith({});
    EXPECT_EQ(moduleDisplayName("reader", &manifest), "Store reader");
    // Without a manifest the id itself serves as the name.
    EXPECT_EQ(moduleDisplayName("reader", nullptr), "reader");
}
