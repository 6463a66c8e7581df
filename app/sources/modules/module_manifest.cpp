/*
 * Turns the parsed JSON of a manifest into a ModuleManifest and throws a ManifestError at the
 * first fault it meets. readModuleManifest drives the work and hands a ManifestReader to helpers
 * that read a section each. The order matters: settings come first, because the run section may
 * refer to them and the pauses may depend on a choice among them, and the operations are collected
 * before the modes divide them up. The public helpers for scales and setting values hold rules
 * that the reading itself also relies on.
 */
#include "app/sources/modules/module_manifest.h"

#include "app/sources/markets/market_tables.h"
#include "app/sources/modules/manifest_reader.h"
#include "app/sources/modules/public_suffixes.h"

#include <QHostAddress>
#include <QRegularExpression>
#include <QUrl>

#include <cmath>

namespace quorvel {

namespace {

// The cache is keyed by the address of the text, not by its characters, so the argument must be a
// constant that lives as long as the program; a reused buffer would get the expression compiled
// for its earlier contents. Each thread has its own map, so no lock is needed, and the returned
// reference stays good because std::map does not move its entries when others are added.
const QRegularExpression &pattern(const char *text)
{
    // Callers pass literals; each gets one compiled expression.
    static thread_local std::map<const char *, QRegularExpression> compiled;
    auto found = compiled.find(text);
    if (found == compiled.end())
        found = compiled.emplace(text, QRegularExpression(QString::fromLatin1(text))).first;
    return found->second;
}

bool matches(const char *expression, const QString &text)
{
    return pattern(expression).match(text).hasMatch();
}

// One to 40 characters: a letter or digit at each end and up to 38 between them that may also be
// dashes. “a” and “my-module” match, “-a” and “a-” do not.
constexpr const char *idPattern = "^[a-z0-9](?:[a-z0-9-]{0,38}[a-z0-9])?$";
// The same shape with 18 in the middle, which gives the limit of 20 that readModes states in its
// message.
constexpr const char *modeIdPattern = "^[a-z0-9](?:[a-z0-9-]{0,18}[a-z0-9])?$";
constexpr const char *settingKeyPattern = "^[A-Za-z_][A-Za-z0-9_]{0,63}$";
constexpr const char *optionPattern = "^[A-Za-z0-9_.-]{1,64}$";
// Captures what stands between “${” and the next “}”: “Bearer ${token}” gives “token”. A bare
// “$token” is not a reference.
constexpr const char *referencePattern = "\\$\\{([^}]*)\\}";
// An optional “*.” and then labels that neither begin nor end with a dash. Capitals do not match,
// so the text has to be lowercased first. A scheme, port or path fails too, as in
// “api.example.com:8080”.
constexpr const char *hostPattern = "^(\\*\\.)?[a-z0-9]([a-z0-9-]*[a-z0-9])?(\\.[a-z0-9]([a-z0-9-]*[a-z0-9])?)*$";

bool isHttpAddress(const QString &text)
{
    const QUrl url(text, QUrl::StrictMode);
    return url.isValid() && (url.scheme() == QLatin1String("https") || url.scheme() == QLatin1String("http")) &&
        !url.host().isEmpty();
}

// Plain http would carry the module's headers, keys among them, in the clear
// over the network; on this computer nobody else sees them.
bool isSafeServerAddress(const QString &text)
{
    if (!isHttpAddress(text))
        return false;
    const QUrl url(text, QUrl::StrictMode);
    if (url.scheme() == QLatin1String("https"))
        return true;
    // The names are compared whole, so “localhost.example.com” does not count as this computer.
    // QUrl gives an IPv6 host without its brackets, hence the bare “::1”.
    const QString host = url.host().toLower();
    if (host == QLatin1String("localhost") || host == QLatin1String("::1"))
        return true;
    QHostAddress address;
    return address.setAddress(host) && address.protocol() == QAbstractSocket::IPv4Protocol &&
        (address.toIPv4Address() >> 24) == 127;
}

// "*." over a single label or a public suffix would open every site under it.
bool isTooWideWildcard(const QString &host)
{
    if (!host.startsWith(QLatin1String("*.")))
        return false;
    // “*.com” leaves “com”, which has no dot and is refused at once. “*.example.com” leaves
    // “example.com”, so the answer comes from isPublicSuffix.
    const QString rest = host.mid(2);
    return !rest.contains(QLatin1Char('.')) || isPublicSuffix(rest);
}

std::optional<DataKind> dataKindNamed(const QString &name)
{
    return tryEnumFromName<DataKind>(name);
}

// The fallback goes through the same check as a given value, so a fallback of 0 fails unless the
// key is present. Large values are capped instead of refused, to fit an int: 5,000,000,000 becomes
// 1,000,000,000.
int atLeastOne(const ManifestReader &reader, const QString &key, long long fallback, const QString &message)
{
    const long long value = reader.has(key) ? reader.wholeNumber(key) : fallback;
    if (value < 1)
        reader.fail(key, message);
    return int(std::min<long long>(value, 1'000'000'000));
}

// Stores are required and must not be empty; markets are optional. The stores have to be read
// first, because each market is checked against them.
StoreScope readScope(const ManifestReader &reader)
{
    StoreScope scope;
    const QStringList stores = reader.textList(QStringLiteral("stores"));
    for (qsizetype i = 0; i < stores.size(); ++i) {
        auto store = tryEnumFromName<EStore>(stores[i]);
        if (!store)
            throw ManifestError(reader.itemPath(QStringLiteral("stores"), i),
                                QStringLiteral("no store ") + quoted(stores[i]));
        scope.stores.insert(*store);
    }
    if (scope.stores.empty())
        reader.fail(QStringLiteral("stores"), QStringLiteral("empty"));
    if (reader.has(QStringLiteral("markets"))) {
        const QStringList markets = reader.textList(QStringLiteral("markets"));
        QStringList codes;
        for (qsizetype i = 0; i < markets.size(); ++i) {
            // A known market is still refused when its store is not in this scope. What is kept is
            // the code from the market found, not the text of the manifest.
            auto market = marketByCode(markets[i]);
            if (!market || !scope.stores.contains(market->store))
                throw ManifestError(reader.itemPath(QStringLiteral("markets"), i),
                                    QStringLiteral("no market ") + quoted(markets[i]) +
                                        QStringLiteral(" in its stores"));
            codes.append(market->code);
        }
        if (codes.isEmpty())
            reader.fail(QStringLiteral("markets"), QStringLiteral("empty"));
        // Set only when the manifest names markets, so an unset value stays distinct from a list;
        // an empty list has already been refused above.
        scope.markets = codes;
    }
    return scope;
}

NumberScale readScale(const ManifestReader &reader)
{
    NumberScale scale{reader.number(QStringLiteral("from")), reader.number(QStringLiteral("to")),
                      reader.boolean(QStringLiteral("log"))};
    // A scale whose ends coincide would give no range to place a number in. The fault is reported
    // at “to” whichever end causes it.
    if (!isUsableScale(scale))
        reader.fail(QStringLiteral("to"),
                    QStringLiteral("not the same as \u201cfrom\u201d; on a \u201clog\u201d scale, "
                                   "both 1 or more"));
    return scale;
}

CardsMode readCardsMode(const ManifestReader &reader)
{
    auto mode = tryEnumFromName<CardsMode>(reader.text(QStringLiteral("cards")));
    if (!mode)
        reader.fail(QStringLiteral("cards"), QStringLiteral("\u201call\u201d, \u201cmixed\u201d or \u201cids\u201d"));
    return *mode;
}

// “every” is required wherever pauses are given, also inside “when”. “apart” adds a pause of its
// own for single operations.
ModulePauses readPausesOnly(const ManifestReader &reader)
{
    ModulePauses pauses;
    pauses.every = reader.seconds(QStringLiteral("every"));
    if (reader.has(QStringLiteral("apart"))) {
        const ManifestReader apart = reader.child(QStringLiteral("apart"));
        // The name is checked before the value, so a misspelt operation is a fault even when it is
        // set to null; a known one set to null is skipped.
        for (const QString &key : apart.keys()) {
            auto kind = dataKindNamed(key);
            if (!kind)
                apart.fail(key, QStringLiteral("no operation ") + quoted(key));
            if (apart.has(key))
                pauses.apart[*kind] = apart.seconds(key);
        }
    }
    return pauses;
}

// Reads the base pauses and, with “when”, others that depend on the value of one choice setting.
// For example “every”: 2 with “when”: {“plan”: {“pro”: {“every”: 0.5}}} gives a base of 2,000,000
// microseconds, the setting key “plan”, and 500,000 for “pro”. The settings must have been read
// already, as the key and its values are checked against them.
void readPauses(const ManifestReader &reader, const std::vector<ManifestSetting> &settings, ModuleMode &mode)
{
    mode.pauses = readPausesOnly(reader);
    if (!reader.has(QStringLiteral("when")))
        return;
    const ManifestReader when = reader.child(QStringLiteral("when"));
    // Keys set to null count here as well, so a second key is refused even if it holds nothing.
    const QStringList keys = when.keys();
    if (keys.size() != 1)
        reader.fail(QStringLiteral("when"), QStringLiteral("one setting, a choice"));
    const QString &key = keys.front();
    const ManifestSetting *choice = nullptr;
    for (const ManifestSetting &setting : settings) {
        if (setting.key == key && setting.type == SettingType::choice)
            choice = &setting;
    }
    if (!choice)
        when.fail(key, QStringLiteral("no choice ") + quoted(key) + QStringLiteral(" among the settings"));
    const ManifestReader values = when.child(key);
    for (const QString &value : values.keys()) {
        const bool known = std::any_of(choice->options.begin(), choice->options.end(),
                                       [&](const SettingOption &option) { return option.value == value; });
        if (!known)
            values.fail(value, QStringLiteral("no value ") + quoted(value) + QStringLiteral(" of ") + quoted(key));
        // Not every option needs an entry: an option left out or set to null simply gets none in
        // pausesByChoice.
        if (values.has(value))
            mode.pausesByChoice[value] = readPausesOnly(values.child(value));
    }
    mode.choiceSettingKey = key;
}

// The type is settled first, since the rules for “secret”, “options” and “default” depend on it.
// The key comes from the caller, which has already checked its form and that it is not used twice.
ManifestSetting readSetting(const ManifestReader &reader, const QString &key)
{
    ManifestSetting setting;
    setting.key = key;
    const QString type = reader.textOr(QStringLiteral("type"), QStringLiteral("text"));
    if (type == QLatin1String("text"))
        setting.type = SettingType::text;
    else if (type == QLatin1String("number"))
        setting.type = SettingType::number;
    else if (type == QLatin1String("bool"))
        setting.type = SettingType::toggle;
    else if (type == QLatin1String("choice"))
        setting.type = SettingType::choice;
    else
        reader.fail(QStringLiteral("type"),
                    QStringLiteral("\u201ctext\u201d, \u201cnumber\u201d, \u201cbool\u201d or \u201cchoice\u201d"));
    setting.secret = reader.boolean(QStringLiteral("secret"));
    if (setting.secret && setting.type != SettingType::text)
        reader.fail(QStringLiteral("secret"), QStringLiteral("a secret is a text"));
    if (setting.type == SettingType::choice) {
        for (const ManifestReader &option : reader.objectList(QStringLiteral("options"))) {
            const QString value = option.text(QStringLiteral("value"));
            if (!matches(optionPattern, value))
                option.fail(QStringLiteral("value"),
                            QStringLiteral("letters, digits, \u201c_\u201d, \u201c.\u201d and "
                                           "\u201c-\u201d"));
            // Option values identify the choice, both for the default and for the keys under
            // “when”, so two equal ones could not be told apart.
            for (const SettingOption &earlier : setting.options) {
                if (earlier.value == value)
                    option.fail(QStringLiteral("value"), QStringLiteral("twice"));
            }
            setting.options.push_back({value, option.textOr(QStringLiteral("title"), value)});
        }
        if (setting.options.empty())
            reader.fail(QStringLiteral("options"), QStringLiteral("what the choice may be set to"));
    } else if (reader.has(QStringLiteral("options"))) {
        reader.fail(QStringLiteral("options"), QStringLiteral("only a \u201cchoice\u201d has them"));
    }
    setting.title = reader.textOr(QStringLiteral("title"), key);
    // Must come after the options, because the default of a choice is checked against them through
    // the stored form of the setting. A null default counts as none.
    if (const auto *value = reader.valueAt(QStringLiteral("default"))) {
        setting.defaultValue = checkedSettingValue(toStoredSetting(setting), settingValueFromJson(*value));
        if (!setting.defaultValue) {
            // Indexed by the number of the setting type, so the order here has to follow
            // SettingType: text, number, toggle, choice. A new type needs its message in the same
            // place.
            static const char *messages[] = {"not a text", "not a number", "not true or false",
                                             "not one of the \u201coptions\u201d"};
            reader.fail(QStringLiteral("default"), QString::fromUtf8(messages[int(setting.type)]));
        }
    } else if (setting.type == SettingType::toggle) {
        // A toggle without a default starts as off; the other types keep an empty default.
        setting.defaultValue = false;
    }
    setting.required = reader.boolean(QStringLiteral("required"));
    setting.hint = reader.optionalText(QStringLiteral("hint"));
    return setting;
}

QStringList readCommand(const ManifestReader &reader)
{
    const QStringList command = reader.textList(QStringLiteral("command"));
    if (command.isEmpty() || command.front().trimmed().isEmpty())
        reader.fail(QStringLiteral("command"), QStringLiteral("empty"));
    // Any “${…}” is refused, whether or not it names a setting. Values from settings belong in
    // “env” or “headers”, which go through readReferencingMap.
    for (qsizetype i = 0; i < command.size(); ++i) {
        if (pattern(referencePattern).match(command[i]).hasMatch())
            throw ManifestError(reader.itemPath(QStringLiteral("command"), i),
                                QStringLiteral("a setting in the command: every user of the computer sees it"));
    }
    return command;
}

// Checks the references but does not fill them in: “Bearer ${token}” is returned as written once
// “token” is known to be a setting. An absent key gives an empty map.
std::map<QString, QString> readReferencingMap(const ManifestReader &parent, const QString &key,
                                              const QSet<QString> &settingKeys)
{
    if (!parent.has(key))
        return {};
    const ManifestReader reader = parent.child(key);
    auto map = reader.textMap();
    for (const auto &[name, value] : map) {
        // A value may hold several references, and each has to name a setting; the fault is
        // reported at the entry that holds it.
        auto references = pattern(referencePattern).globalMatch(value);
        while (references.hasNext()) {
            const QString referenced = references.next().captured(1);
            if (!settingKeys.contains(referenced))
                reader.fail(name, QStringLiteral("no setting ") + quoted(referenced));
        }
    }
    return map;
}

ModuleRun readRun(const ManifestReader &root, const QSet<QString> &settingKeys)
{
    const ManifestReader run = root.child(QStringLiteral("run"));
    // Counting the keys refuses both none and more than one with a single test. A key set to null
    // counts as absent.
    const int present = int(run.has(QStringLiteral("dava"))) + int(run.has(QStringLiteral("command"))) +
        int(run.has(QStringLiteral("mcp")));
    if (present != 1)
        root.fail(QStringLiteral("run"),
                  QStringLiteral("one of \u201cdava\u201d, \u201ccommand\u201d, \u201cmcp\u201d"));
    ModuleRun result;
    if (run.has(QStringLiteral("dava"))) {
        const QString path = run.text(QStringLiteral("dava"));
        if (!path.endsWith(QLatin1String(".ht")) || path.startsWith(QLatin1Char('/')) ||
            path.split(QLatin1Char('/')).contains(QStringLiteral("..")))
            run.fail(QStringLiteral("dava"), QStringLiteral("a \u201c.ht\u201d file in the folder of the module"));
        result.kind = EModuleKind::dava;
        result.scriptPath = path;
    } else if (run.has(QStringLiteral("command"))) {
        result.kind = EModuleKind::program;
        result.command = readCommand(run);
    } else {
        const ManifestReader mcp = run.child(QStringLiteral("mcp"));
        result.kind = EModuleKind::mcp;
        const bool hasUrl = mcp.has(QStringLiteral("url"));
        // Equal answers mean that both keys are there or neither is; exactly one is wanted. A
        // local server then takes “env”, one reached by address takes “headers”.
        if (hasUrl == mcp.has(QStringLiteral("command")))
            run.fail(QStringLiteral("mcp"), QStringLiteral("either \u201ccommand\u201d or \u201curl\u201d"));
        if (!hasUrl) {
            result.command = readCommand(mcp);
            result.environment = readReferencingMap(mcp, QStringLiteral("env"), settingKeys);
        } else {
            result.address = mcp.text(QStringLiteral("url"));
            if (!isHttpAddress(result.address))
                mcp.fail(QStringLiteral("url"), QStringLiteral("an http(s) address"));
            if (!isSafeServerAddress(result.address))
                mcp.fail(QStringLiteral("url"), QStringLiteral("an https address; plain http only on this computer"));
            result.headers = readReferencingMap(mcp, QStringLiteral("headers"), settingKeys);
        }
    }
    return result;
}

// Expects manifest.operations and manifest.settings to be filled. Afterwards there is at least one
// mode, and each operation belongs to exactly one.
void readModes(const ManifestReader &root, ModuleManifest &manifest)
{
    // Without “modes” a single mode takes all operations and its pauses come from the “limit” at
    // the root, which is then required, even for a module that has no operations.
    if (!root.has(QStringLiteral("modes"))) {
        ModuleMode mode;
        mode.operations = manifest.operations;
        readPauses(root.child(QStringLiteral("limit")), manifest.settings, mode);
        manifest.modes.push_back(std::move(mode));
        return;
    }
    if (root.has(QStringLiteral("limit")))
        root.fail(QStringLiteral("limit"), QStringLiteral("the pauses are in each of the \u201cmodes\u201d"));
    const ManifestReader modes = root.child(QStringLiteral("modes"));
    // Holds the operations no mode has taken yet. Each mode removes its own, so whatever is left
    // at the end belongs to none and is a fault.
    std::set<DataKind> remaining = manifest.operations;
    for (const QString &id : modes.keys()) {
        // keys() also lists entries set to null, and child would report those as “missing”; this
        // gives the clearer message.
        if (!modes.has(id))
            modes.fail(id, QStringLiteral("not an object"));
        const ManifestReader reader = modes.child(id);
        if (!matches(modeIdPattern, id))
            modes.fail(id, QStringLiteral("lowercase letters, digits and dashes, up to 20"));
        ModuleMode mode;
        mode.id = id;
        const QStringList operations = reader.textList(QStringLiteral("operations"));
        for (qsizetype i = 0; i < operations.size(); ++i) {
            auto kind = dataKindNamed(operations[i]);
            const QString at = reader.itemPath(QStringLiteral("operations"), i);
            // erase tells how many it removed, so it both tests and claims. With “reads” giving
            // results and chart, the first listing of chart takes it out; a second finds it gone
            // but still in manifest.operations and throws.
            if (kind && remaining.erase(*kind)) {
                mode.operations.insert(*kind);
            } else if (kind && manifest.operations.contains(*kind)) {
                throw ManifestError(at, QStringLiteral("in another mode"));
            } else {
                throw ManifestError(at, QStringLiteral("not an operation of \u201creads\u201d"));
            }
        }
        // A mode must have an operation, so a module without “reads” cannot use “modes” and has to
        // give its pauses in the root “limit”.
        if (mode.operations.empty())
            reader.fail(QStringLiteral("operations"), QStringLiteral("empty"));
        readPauses(reader.child(QStringLiteral("limit")), manifest.settings, mode);
        mode.title = reader.textOr(QStringLiteral("title"), id);
        manifest.modes.push_back(std::move(mode));
    }
    if (manifest.modes.empty())
        root.fail(QStringLiteral("modes"), QStringLiteral("empty"));
    if (!remaining.empty())
        root.fail(QStringLiteral("modes"), QStringLiteral("no mode does ") + quoted(enumName(*remaining.begin())));
}

} // namespace

// The base class is built first, so it reads path and message before the members move them away.
// An empty path leaves the message without a “: ” in front.
ManifestError::ManifestError(QString path, QString message)
    : std::runtime_error((path.isEmpty() ? message : path + QStringLiteral(": ") + message).toStdString())
    , m_path(std::move(path))
    , m_message(std::move(message))
{}

QString ManifestError::text() const
{
    return m_path.isEmpty() ? m_message : m_path + QStringLiteral(": ") + m_message;
}

// Integers and fractions both become a double, so 5 is kept as 5.0. Null, lists and objects have
// no setting value and give nothing.
std::optional<ModuleSettingValue> settingValueFromJson(const nlohmann::ordered_json &value)
{
    if (value.is_string())
        return QString::fromStdString(value.get<std::string>());
    if (value.is_boolean())
        return value.get<bool>();
    if (value.is_number())
        return value.get<double>();
    return std::nullopt;
}

// The ends are compared as axis values, so the test matches how the scale is used. The scale may
// run downwards: from 100 to 0 is usable, from 5 to 5 is not.
bool isUsableScale(const NumberScale &scale)
{
    if (!std::isfinite(scale.from) || !std::isfinite(scale.to))
        return false;
    if (scale.logarithmic && (scale.from < 1 || scale.to < 1))
        return false;
    return scaleAxisValue(scale, scale.from) != scaleAxisValue(scale, scale.to);
}

// On a logarithmic scale 1 gives 0 and 1000 gives 3. Values below 1 are raised to 1, so a 0 gives
// 0 instead of minus infinity.
double scaleAxisValue(const NumberScale &scale, double value)
{
    return scale.logarithmic ? std::log10(std::max(value, 1.0)) : value;
}

// The pointer leads into manifest.settings and is good only while that list stays unchanged; an
// unknown key gives null.
const ManifestSetting *findModuleSetting(const ModuleManifest &manifest, const QString &key)
{
    for (const ManifestSetting &setting : manifest.settings)
        if (setting.key == key)
            return &setting;
    return nullptr;
}

// Keeps the key, type, option values and secret mark; titles, hint, default and “required” stay
// with the manifest. readSetting calls it on a setting still being read, so those four must be
// filled by then.
ModuleSetting toStoredSetting(const ManifestSetting &setting)
{
    ModuleSetting stored;
    stored.key = setting.key;
    // Also indexed by the setting type, so it has to keep the same order as the messages in
    // readSetting.
    static const ModuleSetting::Type types[] = {ModuleSetting::Type::text, ModuleSetting::Type::number,
                                                ModuleSetting::Type::boolean, ModuleSetting::Type::choice};
    stored.type = types[int(setting.type)];
    for (const SettingOption &option : setting.options)
        stored.options.append(option.value);
    stored.secret = setting.secret;
    return stored;
}

ModuleManifest readModuleManifest(const nlohmann::ordered_json &value)
{
    // The root has an empty path, so faults read “module.id: …” with nothing in front.
    const ManifestReader root(QString(), value);
    ModuleManifest manifest;

    // Format and version are checked before anything else, so a manifest of another version is
    // told just that, not some fault in a key that changed its meaning.
    if (root.text(QStringLiteral("format")) != QLatin1String("quorvel-module"))
        root.fail(QStringLiteral("format"), QStringLiteral("not \u201cquorvel-module\u201d"));
    const long long version = root.wholeNumber(QStringLiteral("version"));
    if (version != 1)
        root.fail(QStringLiteral("version"),
                  QStringLiteral("version %1; this app reads version %2").arg(version).arg(1));

    const ManifestReader module = root.child(QStringLiteral("module"));
    manifest.id = module.text(QStringLiteral("id"));
    if (!matches(idPattern, manifest.id))
        module.fail(QStringLiteral("id"), QStringLiteral("lowercase letters, digits and dashes, up to 40"));
    manifest.name = module.text(QStringLiteral("name")).trimmed();
    if (manifest.name.isEmpty())
        module.fail(QStringLiteral("name"), QStringLiteral("empty"));

    // Collected on the side so that a repeated key is caught here and readRun can look up the
    // names that “env” and “headers” refer to.
    QSet<QString> settingKeys;
    for (const ManifestReader &item : root.objectList(QStringLiteral("settings"))) {
        const QString key = item.text(QStringLiteral("key"));
        if (!matches(settingKeyPattern, key))
            item.fail(QStringLiteral("key"), QStringLiteral("letters, digits and \u201c_\u201d"));
        if (settingKeys.contains(key))
            item.fail(QStringLiteral("key"), QStringLiteral("twice"));
        settingKeys.insert(key);
        manifest.settings.push_back(readSetting(item, key));
    }

    manifest.run = readRun(root, settingKeys);
    if (root.has(QStringLiteral("answerLimit")))
        manifest.answerLimit = root.seconds(QStringLiteral("answerLimit"));

    if (root.has(QStringLiteral("reads"))) {
        const ManifestReader reads = root.child(QStringLiteral("reads"));
        const StoreScope scope = readScope(reads);
        manifest.readsStores = scope.stores;
        manifest.readsMarkets = scope.markets;
        const QStringList operations = reads.textList(QStringLiteral("operations"));
        for (qsizetype i = 0; i < operations.size(); ++i) {
            auto kind = dataKindNamed(operations[i]);
            if (!kind)
                throw ManifestError(reads.itemPath(QStringLiteral("operations"), i),
                                    QStringLiteral("no operation ") + quoted(operations[i]));
            manifest.operations.insert(*kind);
        }
        if (manifest.operations.empty())
            reads.fail(QStringLiteral("operations"), QStringLiteral("empty"));
    }

    if (root.has(QStringLiteral("numbers"))) {
        const ManifestReader numbers = root.child(QStringLiteral("numbers"));
        NumbersSection section;
        if (numbers.has(QStringLiteral("volume")))
            section.volume = readScale(numbers.child(QStringLiteral("volume")));
        if (numbers.has(QStringLiteral("difficulty")))
            section.difficulty = readScale(numbers.child(QStringLiteral("difficulty")));
        // The section needs at least one scale; the counts alone do not make it valid.
        if (!section.volume && !section.difficulty)
            root.fail(QStringLiteral("numbers"),
                      QStringLiteral("the scale of \u201cvolume\u201d, of \u201cdifficulty\u201d or of both"));
        // Left out, these counts become 100 keys' worth per request, one market per request and
        // one day.
        section.perRequest = atLeastOne(numbers, QStringLiteral("perRequest"), 100, QStringLiteral("at least 1"));
        section.marketsPerRequest =
            atLeastOne(numbers, QStringLiteral("marketsPerRequest"), 1, QStringLiteral("at least 1"));
        section.fresh = atLeastOne(numbers, QStringLiteral("fresh"), 1, QStringLiteral("days, at least 1"));
        section.scope = readScope(numbers);
        manifest.numbers = section;
    }
    if (root.has(QStringLiteral("ideas")))
        manifest.ideas = readScope(root.child(QStringLiteral("ideas")));
    if (root.has(QStringLiteral("formula")))
        manifest.formula = readScope(root.child(QStringLiteral("formula")));

    // An empty key reports the fault on the manifest as a whole, since no single key is to blame.
    if (manifest.operations.empty() && !manifest.numbers && !manifest.ideas && !manifest.formula)
        root.fail(QString(),
                  QStringLiteral("what the module does: \u201creads\u201d, \u201cnumbers\u201d, "
                                 "\u201cideas\u201d or \u201cformula\u201d"));
    if (manifest.numbers && manifest.formula)
        root.fail(QStringLiteral("formula"),
                  QStringLiteral("a module gives \u201cnumbers\u201d or works out a \u201cformula\u201d, not both"));

    // The sections for results, chart and cards are read only when “reads” lists that operation,
    // and are then required. Without the operation they are not looked at.
    if (manifest.operations.contains(DataKind::results)) {
        const ManifestReader results = root.child(QStringLiteral("results"));
        // Asked for first so that an absent depth is reported as “missing”; the fallback of 0
        // below would otherwise give “at least 1”. “perRequest” of the cards is handled the same
        // way.
        results.required(QStringLiteral("depth"));
        manifest.resultsDepth = atLeastOne(results, QStringLiteral("depth"), 0, QStringLiteral("at least 1"));
        manifest.resultsCards = readCardsMode(results);
    }
    if (manifest.operations.contains(DataKind::chart)) {
        const ManifestReader chart = root.child(QStringLiteral("chart"));
        manifest.chartCards = readCardsMode(chart);
        manifest.chartTogether = chart.boolean(QStringLiteral("together"));
        manifest.chartPages = atLeastOne(chart, QStringLiteral("pages"), 1, QStringLiteral("at least 1"));
    }
    if (manifest.operations.contains(DataKind::cards)) {
        const ManifestReader cards = root.child(QStringLiteral("cards"));
        cards.required(QStringLiteral("perRequest"));
        manifest.cardsPerRequest = atLeastOne(cards, QStringLiteral("perRequest"), 0, QStringLiteral("at least 1"));
    }

    readModes(root, manifest);

    if (root.has(QStringLiteral("addresses"))) {
        const QStringList addresses = root.textList(QStringLiteral("addresses"));
        for (qsizetype i = 0; i < addresses.size(); ++i) {
            // Trimmed and lowercased before the check, and kept in that form: “ API.Example.com”
            // is stored as “api.example.com”.
            const QString host = addresses[i].trimmed().toLower();
            if (!matches(hostPattern, host) || isTooWideWildcard(host))
                throw ManifestError(root.itemPath(QStringLiteral("addresses"), i),
                                    QStringLiteral("a host: ") + quoted(QStringLiteral("api.example.com")));
            manifest.addresses.append(host);
        }
    }

    if (module.has(QStringLiteral("homepage"))) {
        const QString homepage = module.text(QStringLiteral("homepage"));
        if (!isHttpAddress(homepage))
            module.fail(QStringLiteral("homepage"), QStringLiteral("an http(s) address"));
        manifest.homepage = homepage;
    }
    // This is the module's own version, a free text under “module”, not the format number at the
    // root that was checked above. Left out, it and the next two become empty texts, while
    // homepage stays unset.
    manifest.version = module.textOr(QStringLiteral("version"), QString());
    manifest.author = module.textOr(QStringLiteral("author"), QString());
    manifest.description = module.textOr(QStringLiteral("description"), QString());
    manifest.spends = module.boolean(QStringLiteral("spends"));
    return manifest;
}

} // namespace quorvel
