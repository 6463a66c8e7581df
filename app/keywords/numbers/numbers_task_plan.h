#pragma once

#include "app/core/records/domain_records.h"
#include "app/sources/modules/module_manifest.h"

#include <QSet>
#include <QStringList>

#include <vector>

namespace quorvel {

// The phrases and markets asked in one numbers request.
struct NumbersBatch
{
    QStringList markets;
    QStringList phrases;
    bool operator==(const NumbersBatch &) const = default;
};

// What a numbers task asks about an app's keywords.
struct NumbersTaskScope
{
    QSet<QString> keywordIds; // empty: every keyword that is not hidden
    QSet<QString> markets; // empty: every market of the app
    bool numbersAnew = false;
};

// Whether a numbers task looks at the keyword: one given by id (hidden or not), else
// any that is not hidden.
bool numbersTaskTakes(const NumbersTaskScope &scope, const TrackedKeyword &keyword);

// The app's markets in the order the task asks them: by place in the app's list, the
// others after them, ties by code.
QStringList numbersMarketOrder(const QStringList &appMarkets, const QSet<QString> &markets);

// The requests of the numbers phase: the (phrase, market) pairs the module serves
// and has no fresh numbers for (keys phrase|market in `fresh`, unless asked anew),
// cut to its phrases and markets per request.
std::vector<NumbersBatch> numbersTaskBatches(const TrackedApp &app, const std::vector<TrackedKeyword> &keywords,
                                             const NumbersSection &section, const NumbersTaskScope &scope,
                                             const QSet<QString> &fresh);

} // namespace quorvel
