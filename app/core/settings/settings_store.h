#pragma once

#include "app/core/settings/app_settings.h"
#include "app/core/settings/module_setting.h"

#include <qcoro/qcorotask.h>

#include <QDateTime>
#include <QObject>
#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace quorvel {

class NoticeService;
class PreferencesAccess;

// The market tables take each market's language from the settings' "marketLanguages".
// The market tables come with the stores and markets; until then nothing takes them.
class MarketLanguageTarget
{
public:
    virtual ~MarketLanguageTarget() = default;
    virtual void applyMarketLanguages(const std::map<QString, QString> &languages) = 0;
};

// The one holder of the settings record in force. It loads the record once at
// construction, saves every new record as the settings document of the preferences,
// and tells the app after each save.
class SettingsStore : public QObject
{
    Q_OBJECT

public:
    // Switches the texts' language: "en" or "ru", anything else follows the system.
    using LanguageSwitch = std::function<QCoro::Task<void>(std::optional<QString> language)>;
    using Change = std::function<AppSettings(const AppSettings &current)>;

    SettingsStore(std::shared_ptr<PreferencesAccess> preferences, NoticeService *notices,
                  MarketLanguageTarget *markets = nullptr, LanguageSwitch languageSwitch = {});
    ~SettingsStore() override;

    // The record in force.
    const AppSettings &current() const { return m_current; }
    // When the AI part last changed in this run; the epoch until then.
    QDateTime aiChangedAt() const { return m_aiChangedAt; }
    // The document did not read at start and the defaults are in force.
    bool startedFromDefaults() const { return m_startedFromDefaults; }
    PreferencesAccess &preferences() const { return *m_preferences; }

    // Makes the record the one in force, writes it and then tells the listeners
    // (after the call, from the event loop). A record equal to the one in force writes
    // and tells nothing; of saves in a row only the last one's end tells, so listeners
    // never hear a record that a later save replaced. A failed write puts back the
    // record that is on disk, tells it when listeners heard another, and throws; a
    // later save that is already waiting still goes on.
    QCoro::Task<void> saveSettings(AppSettings next);

    // The settings screens' change: applies the language first when it changes, then
    // saves. Never throws: a failure becomes an error notice.
    QCoro::Task<void> applySettingsChange(Change change);

    QCoro::Task<void> applyUiLanguage(std::optional<QString> language);

    // Sets one non-secret module setting (a secret one is refused with
    // std::invalid_argument). No value, or one that does not fit, removes the entry.
    QCoro::Task<void> setModuleSetting(ModuleSetting setting, std::optional<ModuleSettingValue> value);

    // A module setting typed into a field. Gives false, and saves nothing, when a
    // number setting's text is not a number (the field is then marked invalid).
    QCoro::Task<bool> enterModuleSettingText(ModuleSetting setting, QString text);

    // Completes once every save asked for so far has ended.
    QCoro::Task<void> waitForSaves();

signals:
    // The `updated` change event: the new record in force.
    void settingsChanged(const quorvel::AppSettings &settings);

private:
    void load();
    void applyMarkets(const AppSettings &settings);
    // Tells the listeners the record in force, unless it is the one they heard last.
    void announceCurrent();

    std::shared_ptr<PreferencesAccess> m_preferences;
    NoticeService *m_notices;
    MarketLanguageTarget *m_markets;
    LanguageSwitch m_languageSwitch;
    AppSettings m_current;
    AppSettings m_onDisk; // the record the stored document holds (or the defaults)
    quint64 m_onDiskGeneration = 0; // the save that wrote it
    AppSettings m_announced; // the record the listeners heard last
    QDateTime m_aiChangedAt;
    quint64 m_saveGeneration = 0;
    bool m_startedFromDefaults = false;
};

} // namespace quorvel
