#pragma once

#include "app/core/settings/app_settings.h"
#include "app/core/util/enums.h"
#include "app/core/util/failures.h"
#include "app/sources/markets/market.h"
#include "app/sources/modules/module_manifest.h"

#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <chrono>
#include <optional>
#include <stdexcept>

namespace quorvel {

// The request every module gets, whatever runs it, and the failure envelope
// any answer may be instead of data.

// {"code", "store", "country", "language"[, "storefront"]}; an unknown code
// throws as marketOrFail does.
nlohmann::ordered_json marketObject(const QString &marketCode);
// Storefront id, "-", the main language's number, ",29".
QString storefrontText(const Market &market);
// "format", "version", "operation", "market", the arguments, then extra.
nlohmann::ordered_json buildModuleRequest(EModuleCall operation, const QString &marketCode,
                                          const nlohmann::ordered_json &arguments,
                                          const nlohmann::ordered_json &extra = nlohmann::ordered_json::object());

// The same over several markets: "markets" (market objects in the asked
// order) stands where "market" would.
nlohmann::ordered_json buildManyMarketsRequest(EModuleCall operation, const QStringList &marketCodes,
                                               const nlohmann::ordered_json &arguments,
                                               const nlohmann::ordered_json &extra = nlohmann::ordered_json::object());

// A module's own word that it failed.
struct AnswerError
{
    StoreFailure kind = StoreFailure::failed;
    QString message;
    std::optional<std::chrono::milliseconds> retryAfter;
    bool operator==(const AnswerError &) const = default;
};

// The envelope of an answer that is an object with "error", else nothing.
// Throws JsonReadError when "error" is not an object or its fields are wrong.
std::optional<AnswerError> answerErrorOf(const nlohmann::ordered_json &answer);
// One "error" object at the given path.
AnswerError readAnswerError(const QString &path, const nlohmann::ordered_json &error);

// The failure shown for a module's envelope, its words masked.
SourceError describeSourceFailure(const QString &moduleName, const AnswerError &failure, const QStringList &secrets);
// The values of the secret settings, in the manifest's order.
QStringList secretSettingValues(const ModuleManifest &manifest, const ModuleSettingsMap &values);
std::optional<DataKind> dataKindOfOperation(EModuleCall operation);

// Ends a wait whose stop signal came first.
class SourceStopped : public std::runtime_error
{
public:
    SourceStopped() : std::runtime_error("stopped") {}
};

} // namespace quorvel
