/*
 * Turns a resolved route into typed answers from a module. Each operation gets its source through
 * sourceOrFail, then awaits runSourceCall with JSON arguments and the reader that fits the call.
 * Cards and charts may take several calls, which run one after another and are merged into one
 * answer. The operations are coroutines and take their parameters by value, so that these live on
 * in the coroutine while it is suspended.
 */
#include "app/sources/routing/operation_calls.h"

#include "app/sources/runtime/source_call.h"

#include "app/core/util/enum_names.h"

#include <QSet>

#include <map>

namespace quorvel {

namespace {

using json = nlohmann::ordered_json;

// The source to ask, or the failure of a route that has none.
ModuleSource &sourceOrFail(const ResolvedSource &resolved)
{
    if (const auto *none = std::get_if<NoSourceRoute>(&resolved))
        throw noSourceError(*none);
    if (const auto *unusable = std::get_if<UnusableSource>(&resolved))
        throw unusableSourceError(*unusable);
    // The reference is good only while `resolved` holds the shared pointer. Each caller owns it as
    // a parameter for its whole run, so the source outlives the awaited call.
    return *std::get<std::shared_ptr<ModuleSource>>(resolved);
}

} // namespace

QCoro::Task<std::vector<AppCard>> findAppsFromSource(ResolvedSource resolved, QString term, QString marketCode,
                                                     int limit, StopSignalPtr stop)
{
    term = term.trimmed();
    // Stands before sourceOrFail, so a blank term gives an empty list even where the route has no
    // source.
    if (term.isEmpty())
        co_return std::vector<AppCard>{};
    ModuleSource &source = sourceOrFail(resolved);
    json arguments = json::object();
    arguments["term"] = term.toStdString();
    arguments["limit"] = limit;
    std::vector<AppCard> apps =
        co_await runSourceCall(source, EModuleCall::findApps, marketCode, arguments, readFindAppsAnswer, stop);
    // The module is told the limit but may send more; with limit 10 and 14 apps the first 10 are
    // kept.
    if (qsizetype(apps.size()) > limit)
        apps.resize(size_t(limit));
    co_return apps;
}

QCoro::Task<CardsAnswer> cardsFromSource(ResolvedSource resolved, QStringList ids, QString marketCode,
                                         StopSignalPtr stop)
{
    CardsAnswer merged;
    if (ids.isEmpty())
        co_return merged;
    ModuleSource &source = sourceOrFail(resolved);
    // At least 1, since a step of 0 would never move `start` past the ids. With 45 ids and 20 per
    // request the batches hold 20, 20 and 5.
    const qsizetype size = std::max(1, source.manifest().cardsPerRequest);
    bool subtitles = true;
    for (qsizetype start = 0; start < ids.size(); start += size) {
        json arguments = json::object();
        json batch = json::array();
        for (const QString &id : ids.mid(start, size))
            batch.push_back(id.toStdString());
        arguments["ids"] = batch;
        const CardsAnswer answer =
            co_await runSourceCall(source, EModuleCall::cards, marketCode, arguments, readCardsAnswer, stop);
        // A single batch that answers false makes the flag false for the merged answer.
        subtitles = subtitles && answer.subtitles;
        for (const auto &[id, details] : answer.cards) {
            // An id that comes again keeps its first place in the list but takes the later
            // details.
            auto same = std::find_if(merged.cards.begin(), merged.cards.end(),
                                     [&](const auto &entry) { return entry.first == id; });
            if (same != merged.cards.end())
                same->second = details;
            else
                merged.cards.emplace_back(id, details);
        }
    }
    merged.subtitles = subtitles;
    co_return merged;
}

QCoro::Task<ResultsAnswer> resultsFromSource(ResolvedSource resolved, QString phrase, QString marketCode,
                                             StopSignalPtr stop)
{
    ModuleSource &source = sourceOrFail(resolved);
    json arguments = json::object();
    arguments["phrase"] = phrase.toStdString();
    // The phrase goes out as given: unlike a search term it is not trimmed, and an empty one is
    // still asked.
    co_return co_await runSourceCall(source, EModuleCall::results, marketCode, arguments, readResultsAnswer, stop);
}

QCoro::Task<ChartAnswer> chartFromSource(ResolvedSource resolved, QString category, QString marketCode,
                                         QList<EChartKind> kinds, StopSignalPtr stop)
{
    ModuleSource &source = sourceOrFail(resolved);
    json kindNames = json::array();
    for (EChartKind kind : kinds)
        kindNames.push_back(enumName(kind).toStdString());
    const int pages = std::max(1, source.manifest().chartPages);
    ChartAnswer merged;
    // Kept across pages, one set for each kind: pages "a, b" and "b, c" give "a, b, c", while the
    // same id may still rank under another kind.
    std::map<EChartKind, QSet<QString>> seen;
    for (int page = 1; page <= pages; ++page) {
        json arguments = json::object();
        arguments["category"] = category.toStdString();
        arguments["kinds"] = kindNames;
        arguments["page"] = page;
        const ChartAnswer answer =
            co_await runSourceCall(source, EModuleCall::chart, marketCode, arguments, readChartAnswer, stop);
        for (const auto &[kind, ids] : answer.rankings) {
            auto ranking = std::find_if(merged.rankings.begin(), merged.rankings.end(),
                                        [kind](const auto &entry) { return entry.first == kind; });
            // A kind gets its entry when a page first names it, so the merged rankings follow the
            // module's order, not that of `kinds`.
            if (ranking == merged.rankings.end())
                ranking = merged.rankings.insert(merged.rankings.end(), {kind, QStringList{}});
            for (const QString &id : ids) {
                if (!seen[kind].contains(id)) {
                    seen[kind].insert(id);
                    ranking->second.append(id);
                }
            }
        }
        // Cards merge the other way round from rankings: the later page's details win.
        for (const auto &[id, details] : answer.cards) {
            auto same = std::find_if(merged.cards.begin(), merged.cards.end(),
                                     [&](const auto &entry) { return entry.first == id; });
            if (same != merged.cards.end())
                same->second = details;
            else
                merged.cards.emplace_back(id, details);
        }
        // Tested after the merge, so the last page still counts. A module that goes on reporting
        // more is held by `pages`.
        if (!answer.more)
            break;
    }
    co_return merged;
}

QCoro::Task<QStringList> hintsFromSource(ResolvedSource resolved, QString term, QString marketCode, StopSignalPtr stop)
{
    term = term.trimmed();
    // As in findAppsFromSource, a blank term never shows a missing route as an error.
    if (term.isEmpty())
        co_return QStringList{};
    ModuleSource &source = sourceOrFail(resolved);
    json arguments = json::object();
    arguments["term"] = term.toStdString();
    co_return co_await runSourceCall(source, EModuleCall::hints, marketCode, arguments, readHintsAnswer, stop);
}

QCoro::Task<std::optional<ListingAnswer>> listingFromSource(ResolvedSource resolved, QString appId, QString marketCode,
                                                            StopSignalPtr stop)
{
    ModuleSource &source = sourceOrFail(resolved);
    json arguments = json::object();
    arguments["appId"] = appId.toStdString();
    co_return co_await runSourceCall(source, EModuleCall::listing, marketCode, arguments, readListingAnswer, stop);
}

QCoro::Task<QStringList> ideasFromSource(ResolvedSource resolved, json arguments, QString marketCode,
                                         StopSignalPtr stop)
{
    ModuleSource &source = sourceOrFail(resolved);
    // The arguments come ready from the caller and are passed on unchanged.
    co_return co_await runSourceCall(source, EModuleCall::ideas, marketCode, arguments, readIdeasAnswer, stop);
}

} // namespace quorvel
