// The workspace's number columns follow the settings store of the services.

#include "app/keywords/numbers/main_number_source.h"
#include "app/keywords/table/keyword_number_context.h"
#include "tests/support/await_task.h"
#include "tests/support/test_support.h"

#include <QCoreApplication>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace quorvel {
namespace {

using Column = std::pair<QString, NumberKind>;

// Reduces the columns to source and kind in their shown order, so a comparison covers just which
// columns appear and where.
std::vector<Column> shownColumns(const KeywordWorkspace &workspace)
{
    std::vector<Column> out;
    for (const ExtraNumberColumn &column : workspace.numberColumns())
        out.emplace_back(column.sourceId, column.kind);
    return out;
}

TEST(KeywordNumberContext, ColumnsFollowTheSettingsTheyDependOn)
{
    test::ScopedHome home;
    ServiceSeeds seeds;
    addKeywordNumberRows(seeds);
    auto container = test::awaitTask(registerServices(seeds));
    ASSERT_NE(container, nullptr);
    SettingsStore &settings = container->resolve<SettingsStore>();

    KeywordRow row;
    row.keyword.uid = "k";
    row.keyword.phrase = "chess";
    row.keyword.marketCode = "us";
    // The row holds numbers from both origins right from the start. The changes seen below
    // therefore come from the settings alone, not from new data.
    row.builtIn.volume = 40;
    row.numbersBySource["sheet"].volume = 55;
    KeywordTable table;
    table.app.id = "app";
    table.app.store = EStore::appStore;
    table.app.markets = {"us"};
    table.rows = {row};
    KeywordWorkspace workspace;
    workspace.applyLoadedKeywords(table);
    // The returned connection is kept so that it can be cut before the services are disposed.
    const auto watch = watchNumberColumnContext(workspace, settings, container->make<NumberSourceChoicesUseCase>());
    workspace.recomputeNow();
    EXPECT_TRUE(shownColumns(workspace).empty()); // no file imported yet: nothing beside the built-in numbers

    // The spy starts after the first recompute, so the initial state is not counted.
    QSignalSpy changed(&workspace, &KeywordWorkspace::numberColumnsChanged);
    // The edit works on a copy of the current settings and is captured by value, so the stored
    // function does not depend on this call's argument. Events are processed before the recompute,
    // so that a change delivered through the event loop reaches the workspace first.
    auto apply = [&](std::function<void(AppSettings &)> edit) {
        test::awaitTask(settings.applySettingsChange([edit](const AppSettings &current) {
            AppSettings next = current;
            edit(next);
            return next;
        }));
        QCoreApplication::processEvents();
        workspace.recomputeNow();
    };
    const auto V = NumberKind::volume;

    apply([](AppSettings &s) { s.numberFiles.push_back({"sheet", "Sheet", NumberSourceKind::file}); });
    EXPECT_EQ(shownColumns(workspace), (std::vector<Column>{{"sheet", V}}));

    // The file leads the volume: its column goes; the built-in one is offered, hidden.
    test::awaitTask(chooseMainNumberSource(settings, EStore::appStore, V, NumberLead::source("sheet")));
    // The main source is chosen through its own function and not through apply, so the same two
    // steps are repeated by hand.
    QCoreApplication::processEvents();
    workspace.recomputeNow();
    EXPECT_TRUE(shownColumns(workspace).empty());
    ASSERT_EQ(workspace.numberColumnPicks().size(), 1u);
    EXPECT_EQ(workspace.numberColumnPicks()[0].column.sourceId, "ours");
    EXPECT_FALSE(workspace.numberColumnPicks()[0].shown);

    apply([](AppSettings &s) {
        s.numbersShown = withNumberColumnShown(s.numbersShown, "ours", NumberKind::volume, true);
    });
    EXPECT_EQ(shownColumns(workspace), (std::vector<Column>{{"ours", V}}));
    // The columns went from none to sheet, back to none, then to ours: three changes, one signal
    // each.
    const int before = changed.count();
    EXPECT_EQ(before, 3);

    apply([](AppSettings &s) { s.meaningLanguage = "de"; }); // not a setting of the columns
    // The settings were stored and the workspace recomputed, yet the count stays at 3, because the
    // signal reports changed columns and not each recompute.
    EXPECT_EQ(changed.count(), before);
    // Cutting the watch first keeps anything the settings store emits while being disposed away
    // from the workspace.
    QObject::disconnect(watch);
    test::awaitTask(container->disposeAll());
}

} // namespace
} // namespace quorvel
