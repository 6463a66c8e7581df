// The export, import and backup rows of the container: each at its place, the use cases
// over the one backup service, the file actions' bundle whole.
#include "app/core/db/keyword_stores.h"
#include "app/core/services/registration_list.h"
#include "app/keywords/export/exchange_use_cases.h"
#include "app/keywords/numbers/number_services.h"
#include "app/ui/exchange/exchange_service_rows.h"
#include "app/ui/exchange/number_columns_ai.h"
#include "app/ui/exchange/number_import.h"
#include "tests/support/await_task.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::test;

TEST(ExchangeServiceRows, EachRowIsFilledAtItsPlace)
{
    ServiceSeeds seeds;
    addExchangeRows(seeds);
    const int rows[] = {9, 40, 58, 59, 60, 111, 145, 146, 217, 218, 219, 220, 259, 260, 280, 281, 286};
    EXPECT_EQ(seeds.areaRows.size(), std::size(rows));
    const auto &list = registrationList();
    for (const int row : rows) {
        EXPECT_TRUE(seeds.areaRows.contains(row)) << row;
        const auto entry =
            std::find_if(list.begin(), list.end(), [row](const RegistrationRow &r) { return r.position == row; });
        ASSERT_NE(entry, list.end());
        EXPECT_TRUE(entry->waitsFor) << row;
    }

    ScopedHome home;
    // The export's history reads the keyword numbers' rows.
    addKeywordNumberRows(seeds);
    auto container = awaitTask(registerServices(seeds));
    EXPECT_EQ(container->kindOf<BackupService>(), ServiceKind::singleton);
    EXPECT_EQ(container->kindOf<DataFileActions>(), ServiceKind::factory);
    const auto actions = container->make<DataFileActions>();
    ASSERT_TRUE(actions->exportKeywords && actions->planImport && actions->importKeywords && actions->backups);
    const auto backups = container->make<BackupUseCases>();
    // Every backup use case works over the one service.
    EXPECT_EQ(backups->save->backups, &container->resolve<BackupService>());
    EXPECT_EQ(backups->restoreAndRebuild->restore->backups, &container->resolve<BackupService>());
    EXPECT_EQ(actions->backups->save->backups, backups->save->backups);
    EXPECT_EQ(actions->importKeywords->store, &container->resolve<KeywordsStore>());
    EXPECT_NE(container->make<ImportNumbersFileUseCase>()->numbers, nullptr);
    // Without a ready AI there is no reading of the columns.
    EXPECT_EQ(container->make<NumberColumnReader>(), nullptr);
    awaitTask(container->disposeAll());
}
