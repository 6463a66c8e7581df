#pragma once

#include "app/ai/actions/run_action.h"
#include "app/keywords/export/keyword_export_json.h"
#include "app/keywords/table/keyword_table.h"

#include <functional>
#include <memory>
#include <optional>

namespace quorvel {

// The app's keyword table for one market, or for all of its markets.
QCoro::Task<KeywordTable> readAppKeywordTable(const ActionRegistry &registry, TrackedApp app,
                                              std::optional<QString> marketCode);
// The app's keyword table of all its markets, the remembered one while it is current.
QCoro::Task<std::shared_ptr<const KeywordTable>> currentAppKeywordTable(const ActionRegistry &registry, TrackedApp app);

// The extra number columns of the rows and the labels of the chosen volume and
// difficulty sources of the app's store (none while the built-in numbers lead).
struct NumberLeadsOfRows
{
    std::vector<ExtraNumberColumn> columns;
    std::optional<QString> volumeLabel;
    std::optional<QString> difficultyLabel;
};
NumberLeadsOfRows numberLeadsOf(const ActionRegistry &registry, const TrackedApp &app,
                                const std::vector<KeywordRow> &rows);

// One key per market code, in order: who answers the searches there (null: none does).
ActionAnswer resultsSourcesJson(const ActionRegistry &registry, const QStringList &marketCodes);

// The comparison a "sort" text orders rows by (negative: a before b); an unknown text
// fails "invalid" naming "sort".
using KeywordRowOrder = std::function<bool(const KeywordRow &a, const KeywordRow &b)>;
KeywordRowOrder keywordSortOrder(const QString &sort, const QStringList &appMarkets);

// keywords_list.
QCoro::Task<ActionAnswer> keywordsListAction(const ActionRegistry &registry, ToolArgs args, ActionCallContext context);

} // namespace quorvel
