/*
 * Loads the settings record, keeps it in memory and writes each new one through the preferences.
 * Three records are held apart: the one in force, the one on disk and the one listeners heard
 * last. A save takes its record into force at once, waits for the write, then either announces it
 * or falls back to the disk's record. Save numbers decide which of several overlapping saves may
 * do so. Changes from the screens and single module settings all end in that same save.
 */
#include "app/core/settings/settings_store.h"

#include "app/core/prefs/preferences_access.h"
#include "app/core/settings/notice_service.h"
#include "app/core/settings/settings_json.h"
#include "app/core/util/clock.h"
#include "app/texts/translation_settings.h"
#include "platform/diagnostics/log.h"

#include <QPointer>

#include <stdexcept>

namespace quorvel {

namespace {

using Json = nlohmann::ordered_json;

QCoro::Task<void> switchTextsLanguage(std::optional<QString> language)
{
    QCoro::Task<texts::AppLocale> applied =
        texts::TranslationSettings::instance().applyLanguageSetting(std::move(language));
    co_await std::move(applied);
}

QByteArray settingsText(const AppSettings &settings)
{
    const Json json = settingsToJson(settings);
    // Invalid UTF-8 is replaced, since by default dump would throw on it. A throw here would miss
    // the rollback in saveSettings, which covers only the write.
    return QByteArray::fromStdString(json.dump(2, ' ', false, Json::error_handler_t::replace) + "\n");
}

// Why a stored settings text does not give a record, or nothing when it does.
std::optional<QString> readProblem(const QByteArray &bytes, AppSettings &settings)
{
    if (bytes.isEmpty())
        return QStringLiteral("the file is empty");
    // With exceptions off, malformed text gives a discarded value instead of a throw.
    const Json parsed = Json::parse(bytes.constBegin(), bytes.constEnd(), nullptr, false);
    if (parsed.is_discarded())
        return QStringLiteral("not JSON");
    if (!parsed.is_object())
        return QStringLiteral("not a JSON object");
    try {
        // The assignment happens only after the whole document has read, so a failure leaves the
        // caller's record as it was.
        settings = settingsFromJson(parsed);
    } catch (const std::exception &error) {
        return QString::fromUtf8(error.what());
    }
    return std::nullopt;
}

} // namespace

SettingsStore::SettingsStore(std::shared_ptr<PreferencesAccess> preferences, NoticeService *notices,
                             MarketLanguageTarget *markets, LanguageSwitch languageSwitch)
    : m_preferences(std::move(preferences))
    , m_notices(notices)
    , m_markets(markets)
    , m_languageSwitch(languageSwitch ? std::move(languageSwitch) : LanguageSwitch(&switchTextsLanguage))
    , m_aiChangedAt(QDateTime::fromMSecsSinceEpoch(0, Qt::UTC))
{
    // Checked first, because load() dereferences the preferences.
    if (!m_preferences)
        throw std::invalid_argument("The settings store needs the preferences");
    load();
    // The loaded record counts as heard, so listeners get a signal only once something differs
    // from it.
    m_announced = m_current;
    applyMarkets(m_current);
}

SettingsStore::~SettingsStore() = default;

void SettingsStore::load()
{
    const StoredDocument &document = m_preferences->settingsDocument();
    const QString path = document.path;
    std::optional<QString> problem;
    AppSettings loaded;
    switch (document.state) {
    case StoredDocument::State::absent:
        // No document is a normal start: nothing is set aside and startedFromDefaults() stays
        // false.
        m_current = m_onDisk = defaultSettings();
        return;
    case StoredDocument::State::tooLarge:
    case StoredDocument::State::unreadable:
        problem = document.problem;
        break;
    case StoredDocument::State::read:
        problem = readProblem(document.bytes, loaded);
        break;
    }
    if (!problem) {
        m_current = m_onDisk = loaded;
        return;
    }
    // The defaults are in force as a whole. The faulty file is renamed, so that the
    // next save cannot overwrite what the user had.
    m_current = m_onDisk = defaultSettings();
    m_startedFromDefaults = true;
    const std::optional<QString> kept = m_preferences->keepSettingsAside();
    logEvent("Settings",
             "The settings file " + path.toStdString() + " does not read (" + problem->toStdString() +
                 "); the defaults are in force" +
                 (kept ? ", the file is kept as " + kept->toStdString() : std::string()));
}

void SettingsStore::applyMarkets(const AppSettings &settings)
{
    if (m_markets)
        m_markets->applyMarketLanguages(settings.marketLanguages);
}

QCoro::Task<void> SettingsStore::saveSettings(AppSettings next)
{
    // Compared with the record in force, which may still be waiting for its write, not with the
    // one on disk.
    if (next == m_current)
        co_return;
    if (!aiPartEqual(next, m_current))
        m_aiChangedAt = appClock().now();
    m_current = next;
    // Numbers the saves. If save 2 begins while save 1 is being written, save 1 finds 2 here when
    // it ends and neither announces nor rolls back.
    const quint64 generation = ++m_saveGeneration;
    applyMarkets(next);

    // The store may be destroyed during the write: the guarded pointer shows that afterwards, and
    // the shared copy keeps the preferences alive until the write ends.
    QPointer<SettingsStore> self = this;
    std::shared_ptr<PreferencesAccess> preferences = m_preferences;
    QByteArray text = settingsText(next);
    try {
        co_await preferences->writeSettingsText(std::move(text));
    } catch (...) {
        // Only the latest save decides what is in force: when a later one waits, it
        // writes its own record after this one.
        if (self && generation == self->m_saveGeneration) {
            // Say A is on disk and heard, and saves of B and C overlap. B is written but not
            // announced, being overtaken; if C then fails, B comes back into force and is
            // announced. Had B failed alone, A would return and listeners would hear nothing.
            self->m_current = self->m_onDisk;
            self->applyMarkets(self->m_current);
            self->announceCurrent();
        }
        throw;
    }
    if (!self)
        co_return;
    // The writes run one at a time in the order asked, but their ends can reach this
    // loop in another order on a busy machine: the disk holds the latest one written.
    if (generation > m_onDiskGeneration) {
        // If save 2 ends first, the number is already 2 when save 1 arrives, so the older record
        // does not replace the newer one.
        m_onDisk = next;
        m_onDiskGeneration = generation;
    }
    // A save that a later one overtook tells nothing: its record is no longer in force.
    if (generation == m_saveGeneration)
        announceCurrent();
}

void SettingsStore::announceCurrent()
{
    if (m_current == m_announced)
        return;
    // Set before the signal is queued, so a second call with the same record queues nothing. The
    // queued call carries its own copy, whatever comes into force meanwhile.
    m_announced = m_current;
    // Listeners hear of the change from the event loop, never inside the saving call.
    QMetaObject::invokeMethod(
        this, [this, record = m_current]() { emit settingsChanged(record); }, Qt::QueuedConnection);
}

QCoro::Task<void> SettingsStore::applySettingsChange(Change change)
{
    QPointer<SettingsStore> self = this;
    try {
        const AppSettings before = m_current;
        AppSettings next = change(before);
        if (next.language != before.language) {
            std::optional<QString> language = next.language;
            // A switch that throws goes straight to the handler below, so the new language is not
            // saved.
            co_await applyUiLanguage(std::move(language));
        }
        if (!self)
            co_return;
        co_await saveSettings(std::move(next));
    } catch (const std::exception &error) {
        // The notices are reached through the store, so once it is gone the failure can only be
        // logged.
        if (self && self->m_notices)
            self->m_notices->showError(QString::fromUtf8(error.what()));
        else
            logEvent("Settings", std::string("A settings change failed: ") + error.what());
    }
}

QCoro::Task<void> SettingsStore::applyUiLanguage(std::optional<QString> language)
{
    // A local copy lives in this coroutine's frame, so the function and its captures outlast the
    // store if it is destroyed during the switch.
    LanguageSwitch languageSwitch = m_languageSwitch;
    co_await languageSwitch(std::move(language));
}

QCoro::Task<void> SettingsStore::setModuleSetting(ModuleSetting setting, std::optional<ModuleSettingValue> value)
{
    if (setting.secret)
        throw std::invalid_argument(("A secret setting is a key of its module: " + setting.key).toStdString());
    // Trimmed before the check, so the comparison with the stored value ignores outer spaces: "
    // abc " equals a stored "abc".
    if (value)
        if (auto *text = std::get_if<QString>(&*value))
            *text = text->trimmed();
    const std::optional<ModuleSettingValue> checked = checkedSettingValue(setting, value);
    const QString key = moduleSettingKey(setting);
    const ModuleSettingValue *stored = m_current.moduleSettings.find(key);
    if ((!checked && !stored) || (checked && stored && *stored == *checked))
        co_return;
    // Edited as a copy: a change made directly in m_current would look equal to saveSettings,
    // which would then write nothing.
    ModuleSettingsMap next = m_current.moduleSettings;
    next.remove(key);
    if (checked)
        next.set(key, *checked);
    SettingsPatch patch;
    patch.moduleSettings = std::move(next);
    AppSettings record = copySettings(m_current, patch);
    co_await saveSettings(std::move(record));
}

QCoro::Task<bool> SettingsStore::enterModuleSettingText(ModuleSetting setting, QString text)
{
    std::optional<ModuleSettingValue> value;
    // In a number field "abc" gives false and keeps the stored entry, while an empty text goes on
    // without a value and removes it.
    if (setting.type == ModuleSetting::Type::number && !text.trimmed().isEmpty()) {
        const std::optional<double> number = parseTypedNumber(text);
        if (!number)
            co_return false;
        value = *number;
    } else if (!text.isEmpty()) {
        value = text;
    }
    co_await setModuleSetting(std::move(setting), std::move(value));
    co_return true;
}

QCoro::Task<void> SettingsStore::waitForSaves()
{
    // Keeps the preferences alive for the whole wait, even if the store goes first.
    std::shared_ptr<PreferencesAccess> preferences = m_preferences;
    co_await preferences->store().waitForWrites();
}

} // namespace quorvel
