#pragma once

#include "app/core/records/domain_records.h"
#include "app/core/settings/app_settings.h"
#include "app/core/tasks/task_record.h"
#include "app/core/util/enum_names.h"

#include <nlohmann/json.hpp>

#include <QString>

#include <optional>
#include <vector>

namespace quorvel {

// The arguments of one tool call: a JSON object of names to values.
using ToolArgs = nlohmann::ordered_json;

// Each reader below refuses a malformed value with an OperationError and never
// throws anything else: the arguments come from outside.

// A value other than null under the name.
bool hasToolArg(const ToolArgs &args, const QString &name);
// Absent or null is none, so the caller's default applies; a value other than a whole
// number (10.0 counts as 10) or outside the bounds is "invalid".
std::optional<qint64> toolArgInt(const ToolArgs &args, const QString &name, qint64 minimum = 0,
                                 std::optional<qint64> maximum = std::nullopt);
// Absent or null gives the default; only JSON true and false are taken.
bool toolArgBool(const ToolArgs &args, const QString &name, bool defaultValue);
// None when absent; a list of texts gives them trimmed, empty ones dropped.
std::optional<QStringList> toolArgStringList(const ToolArgs &args, const QString &name);
// The text trimmed; absent or blank is "missing", another type "wrong".
QString toolArgText(const ToolArgs &args, const QString &name);
// The member whose name equals the text exactly; none when absent or empty.
std::optional<int> toolArgChoiceIndex(const QStringList &memberNames, const QString &name, const ToolArgs &args);
template <typename E>
std::optional<E> toolArgChoice(const std::vector<E> &values, const QString &name, const ToolArgs &args)
{
    QStringList names;
    for (E value : values)
        names.append(enumName(value));
    const auto index = toolArgChoiceIndex(names, name, args);
    return index ? std::optional<E>(values[*index]) : std::nullopt;
}

// The required "store".
EStore storeArg(const ToolArgs &args);
// The required "market": a market code of any store.
QString marketArg(const ToolArgs &args);
// A market code of the store, or a country the store has a market in.
QString marketOfStore(EStore store, const QString &text);
// The store's first market among the countries of new apps, else its example market.
QString defaultMarketOf(EStore store, const AppSettings &settings);
// "store", then the optional "market" of that store, else its default market.
std::pair<EStore, QString> storeMarketArg(const ToolArgs &args, const AppSettings &settings);
// "us", "gp-us", "rs-ru".
QString exampleMarketOf(EStore store);

// None when absent (or null); else the text trimmed (it may be empty); any other type is
// "invalid" with the wrong-value message.
std::optional<QString> toolArgOptionalText(const ToolArgs &args, const QString &name);
// One market of the app named by a market code or, for the app's store, a country
// code; else "notFound" listing the app's markets.
QString appMarketArg(const TrackedApp &app, const QString &value);
// The optional market argument: none when absent or empty, else as appMarketArg.
std::optional<QString> optionalAppMarketArg(const TrackedApp &app, const ToolArgs &args,
                                            const QString &name = QStringLiteral("market"));
// The app's markets that the list names, repeats dropped, in first-seen order; all of
// the app's markets when the list is absent or empty.
QStringList toolArgMarkets(const TrackedApp &app, const ToolArgs &args,
                           const QString &name = QStringLiteral("markets"));

// How an app argument may name its app.
struct AppArgRules
{
    bool ideaOnly = false;
    // Actions that remove data take an id, a store id or a whole name, never a part.
    bool wholeNameOnly = false;
};
// The one app of the list that the argument names: by id or store id, else by whole
// name (any case), else by a part of the name; several fits are "ambiguous".
TrackedApp resolveAppArg(const std::vector<TrackedApp> &apps, const ToolArgs &args, AppArgRules rules = {},
                         const QString &name = QStringLiteral("app"));
// The same over the apps' names lowered beforehand (one per app, in the list's order).
TrackedApp resolveAppArg(const std::vector<TrackedApp> &apps, const std::vector<QString> &loweredNames,
                         const ToolArgs &args, AppArgRules rules = {}, const QString &name = QStringLiteral("app"));
// {"id", "name", "store", "storeId"?, "kind"}
nlohmann::ordered_json appSummaryJson(const TrackedApp &app);

// "keywords" as a list of objects; an empty list is fine.
std::vector<ToolArgs> keywordsArgObjects(const ToolArgs &args);
bool isFindKeywordsTask(const TaskRecord &task);

} // namespace quorvel
