/*
 * Applies an edit to keywords that may come from several apps. uidsByApp puts them into one group
 * per app, and forEachApp awaits one store call per group, so an exception from one keeps the
 * later groups from being started. Starring, hiding and removing differ only in the store call
 * they pass in. Rephrasing takes a single keyword and goes to the store directly.
 */
#include "app/keywords/ops/keyword_edits.h"

#include "app/keywords/ops/keyword_phrase.h"

#include <QSet>

#include <functional>

namespace quorvel {

namespace {

// What one store call needs: an app and the uids to change in it.
struct AppUids
{
    QString appId;
    QStringList uids;
};

// The distinct uids of each app, apps in the order of their first keyword.
std::vector<AppUids> uidsByApp(const std::vector<TrackedKeyword> &keywords)
{
    std::vector<AppUids> groups;
    // Holds indexes into groups, not pointers, because push_back can move the elements.
    QHash<QString, size_t> slotOfApp;
    QSet<QString> seen;
    for (const auto &keyword : keywords) {
        if (seen.contains(keyword.uid))
            continue;
        seen.insert(keyword.uid);
        auto slot = slotOfApp.constFind(keyword.appId);
        if (slot == slotOfApp.constEnd()) {
            // The size is read before the push, so it is the index the new group gets: keywords of
            // apps A, B, A open slots 0 and 1, and the third joins slot 0.
            slot = slotOfApp.insert(keyword.appId, groups.size());
            groups.push_back({keyword.appId, {}});
        }
        groups[*slot].uids << keyword.uid;
    }
    return groups;
}

// Each app's edit runs after the one before it has ended.
QCoro::Task<void> forEachApp(std::vector<AppUids> groups, std::function<QCoro::Task<void>(const AppUids &)> edit)
{
    // The groups and the edit are by-value parameters kept in the coroutine's frame, so the group
    // and the captures stay valid across each co_await.
    for (const auto &group : groups) {
        auto editing = edit(group);
        co_await editing;
    }
}

} // namespace

QCoro::Task<void> starKeywords(KeywordsStore &store, std::vector<TrackedKeyword> keywords, bool starred)
{
    std::function<QCoro::Task<void>(const AppUids &)> star = [&store, starred](const AppUids &group) {
        return store.setKeywordsFavorite(group.appId, group.uids, starred);
    };
    auto editing = forEachApp(uidsByApp(keywords), std::move(star));
    co_await editing;
}

QCoro::Task<void> hideKeywords(KeywordsStore &store, std::vector<TrackedKeyword> keywords, bool hidden,
                               std::optional<QString> note)
{
    // Keeps two cases apart: no note stays without a value, while a blank one becomes a value that
    // is empty.
    std::optional<QString> trimmed;
    if (note)
        trimmed = note->trimmed();
    std::function<QCoro::Task<void>(const AppUids &)> hide = [&store, hidden, trimmed](const AppUids &group) {
        return store.setKeywordsMuted(group.appId, group.uids, hidden, trimmed);
    };
    auto editing = forEachApp(uidsByApp(keywords), std::move(hide));
    co_await editing;
}

QCoro::Task<void> removeKeywords(KeywordsStore &store, std::vector<TrackedKeyword> keywords)
{
    std::function<QCoro::Task<void>(const AppUids &)> remove = [&store](const AppUids &group) {
        return store.deleteKeywords(group.appId, group.uids);
    };
    auto editing = forEachApp(uidsByApp(keywords), std::move(remove));
    co_await editing;
}

QCoro::Task<bool> rephraseKeyword(KeywordsStore &store, TrackedKeyword keyword, QString text)
{
    const QString phrase = normalisedPhrase(text);
    if (phrase.isEmpty() || phrase == keyword.phrase)
        co_return true;
    auto rephrasing = store.rephraseKeyword(keyword.uid, phrase);
    const ERephraseOutcome outcome = co_await rephrasing;
    // Any outcome but rephrased gives false, so the caller can't tell a phrase already tracked
    // from a row that is gone.
    co_return outcome == ERephraseOutcome::rephrased;
}

} // namespace quorvel
