/*
 * Fills fixed places of the seeds with functions that register the keyword use cases. Nothing is
 * made at that point: a row registers its factory when it is called with a container, and the
 * store is resolved when the factory runs. The last row bundles the other use cases into one
 * object.
 */
#include "app/keywords/ops/keyword_service_rows.h"

namespace quorvel {

namespace {

// A row whose use case is made anew for each caller over the services' keywords store.
template <typename UseCase>
AreaRegistration storeUseCaseRow()
{
    // The outer function registers and the inner one makes. The store's address initialises the
    // first member, so a use case has to begin with its KeywordsStore pointer.
    return [](ServiceContainer &c) {
        c.registerFactory<UseCase>(
            [](ServiceContainer &c) { return std::make_shared<UseCase>(UseCase{&c.resolve<KeywordsStore>()}); });
    };
}

} // namespace

void addKeywordServiceRows(ServiceSeeds &seeds)
{
    // Each index must stay unique among the rows, as a later assignment to the same one would
    // replace this one.
    seeds.areaRows[148] = storeUseCaseRow<LoadAppKeywordsUseCase>();
    seeds.areaRows[149] = storeUseCaseRow<KeywordChangeStreamUseCase>();
    seeds.areaRows[151] = storeUseCaseRow<CopyKeywordsUseCase>();
    seeds.areaRows[152] = storeUseCaseRow<UpdateKeywordProofsUseCase>();
    seeds.areaRows[153] = storeUseCaseRow<StarKeywordsUseCase>();
    seeds.areaRows[154] = storeUseCaseRow<HideKeywordsUseCase>();
    seeds.areaRows[155] = storeUseCaseRow<RemoveKeywordsUseCase>();
    seeds.areaRows[156] = storeUseCaseRow<RephraseKeywordUseCase>();
    seeds.areaRows[157] = storeUseCaseRow<AddKeywordsUseCase>();
    seeds.areaRows[222] = [](ServiceContainer &c) {
        c.registerFactory<KeywordUseCases>([](ServiceContainer &c) {
            // The values go to the members by position, so their order has to follow the
            // declaration of KeywordUseCases.
            return std::make_shared<KeywordUseCases>(KeywordUseCases{
                c.make<LoadAppKeywordsUseCase>(), c.make<KeywordChangeStreamUseCase>(), c.make<CopyKeywordsUseCase>(),
                c.make<UpdateKeywordProofsUseCase>(), c.make<StarKeywordsUseCase>(), c.make<HideKeywordsUseCase>(),
                c.make<RemoveKeywordsUseCase>(), c.make<RephraseKeywordUseCase>(), c.make<AddKeywordsUseCase>()});
        });
    };
}

} // namespace quorvel
