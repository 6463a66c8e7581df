#pragma once

#include "app/core/records/domain_records.h"
#include "app/keywords/numbers/keyword_row.h"

#include <QSet>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <functional>
#include <map>
#include <vector>

namespace quorvel {

// The category tables of the stores, owned by the shared pieces: a store's label of a
// category id (the id itself when the table does not know it), and RuStore's label of
// a genre text.
struct CategoryLabels
{
    std::function<QString(EStore store, const QString &categoryId)> storeCategoryLabel;
    std::function<QString(const QString &genre)> ruStoreCategoryLabel;
};

// The names of the app's categories as its store shows them: from its category ids
// (ids no table knows left out), else from its genre text.
QStringList categoryLabelsOfApp(const TrackedApp &app, const CategoryLabels &labels);

// For each searched row's phrase the first three leaders that are neither the app nor
// another app of its developer; a later row of the same phrase replaces an earlier one.
std::map<QString, std::vector<AppCard>> resultAppsByPhraseExceptOwn(const std::vector<KeywordRow> &rows,
                                                                    const TrackedApp &app);

// The phrases of a scout answer worth measuring: trimmed, single-spaced, lower case,
// 1 to 100 characters, none the market tracks already, each once, the first 16.
QStringList scoutPhrasesToMeasure(const nlohmann::json &answer, const QSet<QString> &trackedPhrases);

} // namespace quorvel
