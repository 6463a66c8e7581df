#include "app/ai/actions/handlers/keyword_arguments.h"

#include "app/core/db/keyword_stores.h"
#include "app/core/util/operation_error.h"
#include "app/keywords/ops/keyword_phrase.h"
#include "app/texts/translation_settings.h"
#include "app/texts/translations.h"

#include <QHash>

#include <QSet>

namespace quorvel {

namespace {

QString itemText(const ToolArgs &item, const char *key)
{
    const auto found = item.find(key);
    if (found == item.end() || found->is_null())
        return {};
    return found->is_string() ? QString::fromStdString(found->get<std::string>())
                              : QString::fromStdString(found->dump());
}

QString matchingKey(const QString &phrase, const QString &market)
{
    return phrase + QLatin1Char('|') + market;
}

QCoro::Task<std::vector<TrackedKeyword>> keywordsOfItems(const ActionRegistry &registry, const TrackedApp &app,
                                                         const std::vector<ToolArgs> &items)
{
    if (items.empty())
        throw OperationError(EActionFailure::invalid,
                             texts::currentTranslations().agent().missing({.argument = QStringLiteral("keywords")}));
    // Markets are read before anything is loaded: a wrong one fails at once.
    std::vector<std::pair<QString, QString>> named;
    for (const auto &item : items)
        named.emplace_back(normalisedPhrase(itemText(item, "keyword")), appMarketArg(app, itemText(item, "market")));

    const auto services = registry.servicesHandle();
    auto loading = services->resolve<KeywordsStore>().loadAppKeywords(app.id);
    const std::vector<TrackedKeyword> keywords = co_await loading;
    QHash<QString, const TrackedKeyword *> byKey;
    for (const auto &keyword : keywords)
        byKey.insert(matchingKey(keyword.phrase, keyword.marketCode), &keyword);

    // A keyword named twice is taken once; its uid tells, without comparing whole records.
    std::vector<TrackedKeyword> found;
    QSet<QString> foundUids;
    QStringList missing;
    for (const auto &[phrase, market] : named) {
        const TrackedKeyword *keyword = byKey.value(matchingKey(phrase, market));
        if (!keyword) {
            missing.append(phrase + QStringLiteral(" (") + market + QLatin1Char(')'));
            continue;
        }
        if (!foundUids.contains(keyword->uid)) {
            foundUids.insert(keyword->uid);
            found.push_back(*keyword);
        }
    }
    if (!missing.isEmpty())
        throw OperationError(
            EActionFailure::notFound,
            texts::currentTranslations().agent().keywordsNotFound({.phrases = missing.join(QStringLiteral(", "))}),
            QStringLiteral("Call keywords_list for the keywords of the app."));
    co_return found;
}

} // namespace

QCoro::Task<std::vector<TrackedKeyword>> toolArgKeywords(const ActionRegistry &registry, TrackedApp app, ToolArgs args)
{
    const std::vector<ToolArgs> items = keywordsArgObjects(args);
    co_return co_await keywordsOfItems(registry, app, items);
}

QCoro::Task<TrackedKeyword> singleKeywordArg(const ActionRegistry &registry, TrackedApp app, ToolArgs args)
{
    ToolArgs item = ToolArgs::object();
    item["keyword"] = toolArgText(args, QStringLiteral("keyword")).toStdString();
    item["market"] = toolArgText(args, QStringLiteral("market")).toStdString();
    std::vector<ToolArgs> items;
    items.push_back(std::move(item));
    const std::vector<TrackedKeyword> found = co_await keywordsOfItems(registry, app, items);
    co_return found.front();
}

} // namespace quorvel
