#pragma once

#include "app/core/db/keyword_stores.h"
#include "app/core/services/service_registration.h"
#include "app/keywords/ops/keyword_adding.h"
#include "app/keywords/ops/keyword_edits.h"

namespace quorvel {

// The keyword services as the pages and the actions take them from the services: each
// over the services' one keywords store.
struct LoadAppKeywordsUseCase
{
    KeywordsStore *store = nullptr;
    QCoro::Task<std::vector<TrackedKeyword>> operator()(QString appId) const { return store->loadAppKeywords(appId); }
};
// The store whose `keywordsChanged` tells of every change of an app's keywords.
struct KeywordChangeStreamUseCase
{
    KeywordsStore *store = nullptr;
};
struct CopyKeywordsUseCase
{
    KeywordsStore *store = nullptr;
    QCoro::Task<int> operator()(std::vector<TrackedKeyword> keywords, QString targetAppId, QStringList markets) const
    {
        return copyKeywordsToApp(*store, std::move(keywords), std::move(targetAppId), std::move(markets));
    }
};
struct StarKeywordsUseCase
{
    KeywordsStore *store = nullptr;
    QCoro::Task<void> operator()(std::vector<TrackedKeyword> keywords, bool starred) const
    {
        return starKeywords(*store, std::move(keywords), starred);
    }
};
struct HideKeywordsUseCase
{
    KeywordsStore *store = nullptr;
    QCoro::Task<void> operator()(std::vector<TrackedKeyword> keywords, bool hidden, std::optional<QString> note) const
    {
        return hideKeywords(*store, std::move(keywords), hidden, std::move(note));
    }
};
struct RemoveKeywordsUseCase
{
    KeywordsStore *store = nullptr;
    QCoro::Task<void> operator()(std::vector<TrackedKeyword> keywords) const
    {
        return removeKeywords(*store, std::move(keywords));
    }
};
struct RephraseKeywordUseCase
{
    KeywordsStore *store = nullptr;
    QCoro::Task<bool> operator()(TrackedKeyword keyword, QString text) const
    {
        return rephraseKeyword(*store, std::move(keyword), std::move(text));
    }
};
struct AddKeywordsUseCase
{
    KeywordsStore *store = nullptr;
    QCoro::Task<int> operator()(QString appId, QStringList phrases, QStringList markets, bool brand = false) const
    {
        return addPhrasesToMarkets(*store, std::move(appId), std::move(phrases), std::move(markets),
                                   EKeywordProof::unchecked, brand);
    }
};

// Each keyword's proof (by uid) in one transaction; the proof check of a find or of the
// row menu writes through it.
struct UpdateKeywordProofsUseCase
{
    KeywordsStore *store = nullptr;
    QCoro::Task<void> operator()(QHash<QString, EKeywordProof> proofsByUid) const
    {
        return store->updateKeywordProofs(std::move(proofsByUid));
    }
};

// The keyword use cases together, for the pages and actions that take them all.
struct KeywordUseCases
{
    std::shared_ptr<LoadAppKeywordsUseCase> load;
    std::shared_ptr<KeywordChangeStreamUseCase> changes;
    std::shared_ptr<CopyKeywordsUseCase> copy;
    std::shared_ptr<UpdateKeywordProofsUseCase> proofs;
    std::shared_ptr<StarKeywordsUseCase> star;
    std::shared_ptr<HideKeywordsUseCase> hide;
    std::shared_ptr<RemoveKeywordsUseCase> remove;
    std::shared_ptr<RephraseKeywordUseCase> rephrase;
    std::shared_ptr<AddKeywordsUseCase> add;
};

// Fills the rows of these use cases in the seeds.
void addKeywordServiceRows(ServiceSeeds &seeds);

} // namespace quorvel
