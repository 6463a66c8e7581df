#pragma once

// The user's settings: one immutable record, saved as one JSON document by the
// settings store and written into backups as their settings section. Secrets never
// enter it: AI keys and secret module settings live in the credential store, the
// record keeps only when a key was saved and which secret keys a module has stored.

#include "app/core/util/enums.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <map>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

namespace quorvel {

using DataKind = ESourceOperation;
using NumberKind = EFormulaField;
using NumberSourceKind = ENumbersKind;

struct VerdictBars
{
    int noDemand = 4;
    int lowDemand = 10;
    int solidDemand = 20;
    int hardDifficulty = 60;
    int holdRank = 3;
    int topRank = 10;
    bool operator==(const VerdictBars &) const = default;
};

struct AiConnection
{
    QString id;
    EAiService service = EAiService::openAi;
    QString name;
    QString address;
    int context = 0;
    std::optional<QDateTime> keySavedAt; // local time, as held
    bool ignoreUserConfig = false;
    bool operator==(const AiConnection &) const = default;
};

struct AiRoleChoice
{
    QString connectionId;
    QString model;
    EAiEffort effort = EAiEffort::auto_;
    bool operator==(const AiRoleChoice &) const = default;
};

struct GithubModuleSource
{
    qint64 repoId = 0;
    QString repo;
    QString page; // the repository's page, as a link text
    QString commit;
    QDateTime installedAt;
    std::optional<ECodeRisk> risk;
    std::optional<QDateTime> checkedAt;
    bool operator==(const GithubModuleSource &) const = default;
};

struct InstalledModule
{
    QString id;
    QString path;
    QStringList keys; // the module's secret settings whose values are stored
    std::optional<GithubModuleSource> origin; // none for a module added from a folder
    bool operator==(const InstalledModule &) const = default;
};

struct SourceRoute
{
    QString source;
    QString since; // day key
    bool operator==(const SourceRoute &) const = default;
};

using SourceRouteTable = std::map<EStore, std::map<DataKind, SourceRoute>>;

// The stores with at least one routed data source, App Store, Google Play, RuStore.
std::vector<EStore> storesWithSources(const SourceRouteTable &routes);

// Which numbers lead in a store: the app's own, a formula's, or a source's (optionally
// with the app's own numbers behind it).
struct NumberLead
{
    enum class Kind { ours, formula, source, sourceThenOurs };
    Kind kind = Kind::ours;
    QString id; // formula or source id; empty for ours

    static NumberLead ours() { return {}; }
    static NumberLead formula(QString formulaId) { return {Kind::formula, std::move(formulaId)}; }
    static NumberLead source(QString sourceId, bool oursBehind = false)
    {
        return {oursBehind ? Kind::sourceThenOurs : Kind::source, std::move(sourceId)};
    }
    bool operator==(const NumberLead &) const = default;
};

// "ours", "formula:<id>", "source:<id>" or "source:<id>|ours".
QString numberLeadText(const NumberLead &lead);
// Nothing when the text is not a lead.
std::optional<NumberLead> numberLeadFromText(const QString &text);

struct NumberLeadPair
{
    NumberLead volume;
    NumberLead difficulty;
    bool operator==(const NumberLeadPair &) const = default;
};

// A store without an entry leads with the app's own numbers; an explicit pair of
// "ours" equals no entry.
struct NumberLeads
{
    std::map<EStore, NumberLeadPair> byStore;
    NumberLeadPair of(EStore store) const;
    bool operator==(const NumberLeads &other) const;
};

struct Formula
{
    QString id;
    QString name;
    bool script = false;
    QString volume;
    QString difficulty;
    QString code;
    bool operator==(const Formula &) const = default;
};

struct NumberSourceEntry
{
    QString id;
    QString name;
    NumberSourceKind kind = NumberSourceKind::module;
    bool operator==(const NumberSourceEntry &) const = default;
};

struct NumberScale
{
    double from = 0;
    double to = 0;
    bool logarithmic = false;
    bool operator==(const NumberScale &) const = default;
};

struct NumberFileLayout
{
    QString source;
    QString phrase;
    std::optional<QString> country;
    std::optional<QString> volume;
    std::optional<QString> difficulty;
    NumberScale volumeScale;
    NumberScale difficultyScale;
    QString signature;
    bool operator==(const NumberFileLayout &) const = default;
};

struct TrustedRepo
{
    qint64 id = 0;
    QString name;
    bool operator==(const TrustedRepo &) const = default;
};

using ShownNumbers = std::map<QString, std::map<NumberKind, bool>>;

using ModuleSettingValue = std::variant<QString, double, bool>;

// A module's non-secret setting values by setting key, in insertion order (the order
// they are written in). Two maps are equal when they hold the same entries.
class ModuleSettingsMap
{
public:
    using Entry = std::pair<QString, ModuleSettingValue>;

    ModuleSettingsMap() = default;
    ModuleSettingsMap(std::initializer_list<Entry> entries);

    const std::vector<Entry> &entries() const { return m_entries; }
    std::size_t size() const { return m_entries.size(); }
    bool isEmpty() const { return m_entries.empty(); }
    const ModuleSettingValue *find(const QString &key) const;
    // Replaces an existing entry in place, or appends.
    void set(const QString &key, ModuleSettingValue value);
    void remove(const QString &key);

    bool operator==(const ModuleSettingsMap &other) const;

private:
    std::vector<Entry> m_entries;
};

struct AppSettings
{
    EThemeMode themeMode = EThemeMode::dark;
    std::optional<ELook> look;
    bool autoScan = true;
    int autoScanHour = 9;
    bool scanAfterQuit = true;
    bool notifyRanks = true;
    bool notifyTop3 = true;
    std::optional<int> notifyShift = 10;
    int notifyShiftWithin = 30;
    std::optional<int> dayStartUtcHour;
    int cardDays = 2;
    int renameMargin = 10;
    std::optional<QString> language;
    QString meaningLanguage = QStringLiteral("en");
    QStringList starterMarkets{QStringLiteral("ru"), QStringLiteral("us"), QStringLiteral("kz"), QStringLiteral("by")};
    VerdictBars verdictBars;
    ECopySeparator copySeparator = ECopySeparator::comma;
    std::map<QString, QString> marketLanguages;
    EAiMode aiMode = EAiMode::manual;
    std::vector<AiConnection> aiConnections;
    std::optional<AiRoleChoice> aiSmart;
    std::optional<AiRoleChoice> aiTranslation;
    std::optional<AiRoleChoice> aiFallback;
    std::vector<InstalledModule> modules;
    SourceRouteTable sourceRoles;
    bool remindUnconnectedStores = true;
    ModuleSettingsMap moduleSettings;
    NumberLeads leads;
    std::vector<Formula> formulas;
    std::vector<NumberSourceEntry> numberFiles;
    std::vector<NumberFileLayout> numberLayouts;
    std::vector<TrustedRepo> trustedRepos;
    ShownNumbers numbersShown;

    bool operator==(const AppSettings &) const = default;
};

// The record of the built-in defaults.
const AppSettings &defaultSettings();

// The replacements of one copy: a field left empty keeps its old value. The seven
// optional fields also take a clear flag, which wins over a replacement.
struct SettingsPatch
{
    std::optional<EThemeMode> themeMode;
    std::optional<ELook> look;
    bool clearLook = false;
    std::optional<bool> autoScan;
    std::optional<int> autoScanHour;
    std::optional<bool> scanAfterQuit;
    std::optional<bool> notifyRanks;
    std::optional<bool> notifyTop3;
    std::optional<int> notifyShift;
    bool clearNotifyShift = false;
    std::optional<int> notifyShiftWithin;
    std::optional<int> dayStartUtcHour;
    bool clearDayStartUtcHour = false;
    std::optional<int> cardDays;
    std::optional<int> renameMargin;
    std::optional<QString> language;
    bool clearLanguage = false;
    std::optional<QString> meaningLanguage;
    std::optional<QStringList> starterMarkets;
    std::optional<VerdictBars> verdictBars;
    std::optional<ECopySeparator> copySeparator;
    std::optional<std::map<QString, QString>> marketLanguages;
    std::optional<EAiMode> aiMode;
    std::optional<std::vector<AiConnection>> aiConnections;
    std::optional<AiRoleChoice> aiSmart;
    bool clearAiSmart = false;
    std::optional<AiRoleChoice> aiTranslation;
    bool clearAiTranslation = false;
    std::optional<AiRoleChoice> aiFallback;
    bool clearAiFallback = false;
    std::optional<std::vector<InstalledModule>> modules;
    std::optional<SourceRouteTable> sourceRoles;
    std::optional<bool> remindUnconnectedStores;
    std::optional<ModuleSettingsMap> moduleSettings;
    std::optional<NumberLeads> leads;
    std::optional<std::vector<Formula>> formulas;
    std::optional<std::vector<NumberSourceEntry>> numberFiles;
    std::optional<std::vector<NumberFileLayout>> numberLayouts;
    std::optional<std::vector<TrustedRepo>> trustedRepos;
    std::optional<ShownNumbers> numbersShown;
};

AppSettings copySettings(const AppSettings &settings, const SettingsPatch &patch);

// The AI part: the mode, the three role choices and the connections.
bool aiPartEqual(const AppSettings &a, const AppSettings &b);

// "module/<module id>/<setting key>": where a module's secret setting lives in the
// credential store.
QString moduleSecretName(const QString &moduleId, const QString &settingKey);

// The header cells trimmed and lower-cased (inner white space collapsed), empty cells
// kept, sorted and joined with "|".
QString layoutSignature(const QStringList &headerCells);

} // namespace quorvel
