#pragma once

#include "app/core/settings/app_settings.h"
#include "app/core/settings/module_setting.h"
#include "app/core/util/enums.h"

#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <chrono>
#include <map>
#include <optional>
#include <set>
#include <stdexcept>
#include <vector>

namespace quorvel {

// The checked contents of a module's "quorvel-module.json".

using Micros = std::chrono::microseconds;

QUORVEL_ENUM(EModuleKind, dava, program, mcp)
QUORVEL_ENUM(CardsMode, all, mixed, ids)
QUORVEL_ENUM(SettingType, text, number, toggle, choice)

struct SettingOption
{
    QString value;
    QString title;
    bool operator==(const SettingOption &) const = default;
};

// A setting as the module declares it (the settings store keeps a smaller
// record of its own, see toStoredSetting).
struct ManifestSetting
{
    QString key;
    QString title;
    SettingType type = SettingType::text;
    std::vector<SettingOption> options;
    bool secret = false;
    bool required = false;
    std::optional<ModuleSettingValue> defaultValue;
    std::optional<QString> hint;
    bool operator==(const ManifestSetting &) const = default;
};

struct ModuleRun
{
    EModuleKind kind = EModuleKind::dava;
    QString scriptPath;
    QStringList command;
    std::map<QString, QString> environment;
    QString address;
    std::map<QString, QString> headers;
    bool operator==(const ModuleRun &) const = default;
};

struct StoreScope
{
    std::set<EStore> stores;
    std::optional<QStringList> markets; // none: every market of the stores
    bool operator==(const StoreScope &) const = default;
};

struct NumbersSection
{
    StoreScope scope;
    std::optional<NumberScale> volume;
    std::optional<NumberScale> difficulty;
    int perRequest = 100;
    int marketsPerRequest = 1;
    int fresh = 1;
    bool operator==(const NumbersSection &) const = default;
};

struct ModulePauses
{
    Micros every{0};
    std::map<DataKind, Micros> apart;
    bool operator==(const ModulePauses &) const = default;
};

struct ModuleMode
{
    QString id; // empty for the one mode of a top-level "limit"
    QString title;
    std::set<DataKind> operations;
    ModulePauses pauses;
    std::optional<QString> choiceSettingKey;
    std::map<QString, ModulePauses> pausesByChoice;
    bool operator==(const ModuleMode &) const = default;
};

struct ModuleManifest
{
    QString id;
    QString name;
    QString version;
    QString author;
    QString description;
    std::optional<QString> homepage;
    bool spends = false;
    ModuleRun run;
    Micros answerLimit{30'000'000};
    std::set<EStore> readsStores;
    std::optional<QStringList> readsMarkets;
    std::set<DataKind> operations;
    int resultsDepth = 0;
    CardsMode resultsCards = CardsMode::all;
    CardsMode chartCards = CardsMode::all;
    bool chartTogether = false;
    int chartPages = 1;
    int cardsPerRequest = 1;
    std::vector<ModuleMode> modes;
    std::vector<ManifestSetting> settings;
    std::optional<NumbersSection> numbers;
    std::optional<StoreScope> ideas;
    std::optional<StoreScope> formula;
    QStringList addresses;
    bool operator==(const ModuleManifest &) const = default;
};

// The first fault of a manifest: where (dotted path, "[i]" for items) and what.
class ManifestError : public std::runtime_error
{
public:
    ManifestError(QString path, QString message);
    const QString &path() const { return m_path; }
    const QString &message() const { return m_message; }
    // "path: message", or the message alone for the whole file.
    QString text() const;

private:
    QString m_path;
    QString m_message;
};

// Checks the decoded file; throws ManifestError at the first fault.
ModuleManifest readModuleManifest(const nlohmann::ordered_json &value);

// A JSON text, number or truth value as a setting value; nothing for anything else.
std::optional<ModuleSettingValue> settingValueFromJson(const nlohmann::ordered_json &value);
bool isUsableScale(const NumberScale &scale);
double scaleAxisValue(const NumberScale &scale, double value);
// The record the settings store keeps of a declared setting.
ModuleSetting toStoredSetting(const ManifestSetting &setting);
// The first of the manifest's settings with the key, or null.
const ManifestSetting *findModuleSetting(const ModuleManifest &manifest, const QString &key);

} // namespace quorvel
