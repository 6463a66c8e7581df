#pragma once

#include "app/texts/app_locale.h"

#include <QCoroTask>
#include <QLocale>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace quorvel::texts {

class Translations;

// The tables of one language: the English one at once, others from the generated data
// of that language, or nullptr when the app holds no such table.
std::unique_ptr<Translations> makeTranslationTable(AppLocale locale);
QCoro::Task<std::unique_ptr<Translations>> makeTranslationTableAsync(AppLocale locale);

// The process's language state: the loaded tables, the current language and whether it
// follows the platform. It lives for the whole run and is made at the first text request.
class TranslationSettings : public QObject
{
    Q_OBJECT

public:
    using TableFactory = std::function<QCoro::Task<std::unique_ptr<Translations>>(AppLocale)>;
    using DeviceLocale = std::function<QLocale()>;

    static TranslationSettings &instance();

    const Translations &englishTable() const { return *m_english; }
    // The loaded table of a language, or nullptr.
    const Translations *table(AppLocale locale) const;
    bool isLoading(AppLocale locale) const { return m_loading.count(locale) > 0; }

    // The current language; English while none has been applied.
    AppLocale currentLanguage() const { return m_current.value_or(AppLocale::en); }
    bool isLanguageApplied() const { return m_current.has_value(); }
    bool followsDevice() const { return m_followDevice; }

    // Loads the language's table when needed, makes the language current and tells every
    // mounted provider. Completes with the language.
    QCoro::Task<AppLocale> setLocaleAsync(AppLocale locale, bool followDevice);
    QCoro::Task<AppLocale> setAppLanguage(AppLocale locale);
    QCoro::Task<AppLocale> useDeviceLanguage();
    QCoro::Task<AppLocale> setLanguageFromTag(QString tag);
    // The user's "language" setting: "en", "ru", or nothing to follow the platform.
    QCoro::Task<AppLocale> applyLanguageSetting(std::optional<QString> value);
    // The platform reported the user's preferred locales anew.
    QCoro::Task<> platformLocalesChanged(QList<QLocale> locales);

    // Step 5.1 of a switch: loads the table unless it is there or already loading.
    QCoro::Task<> loadTable(AppLocale locale);

    AppLocale deviceAppLanguage() const;

    // Screens that rebuild in the new language once its table is in force; each is told
    // in turn and awaited, for as long as its owner lives.
    using LanguageFollower = std::function<QCoro::Task<>(AppLocale language)>;
    void addLanguageFollower(QObject *owner, LanguageFollower follow);
    void removeLanguageFollower(QObject *owner);

    // Tests swap in their own tables and platform locale, and start from scratch.
    void setTableFactory(TableFactory factory);
    void setDeviceLocale(DeviceLocale deviceLocale);
    void reset();

signals:
    void languageChanged(quorvel::texts::AppLocale language);
    void tableLoaded(quorvel::texts::AppLocale language);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    TranslationSettings();
    ~TranslationSettings() override;

    std::unique_ptr<Translations> m_english;
    std::map<AppLocale, std::unique_ptr<Translations>> m_tables;
    std::set<AppLocale> m_loading;
    std::optional<AppLocale> m_current;
    bool m_followDevice = false;
    struct Follower
    {
        QPointer<QObject> owner;
        LanguageFollower follow;
    };
    std::vector<Follower> m_followers;
    TableFactory m_factory;
    DeviceLocale m_deviceLocale;
};

// A platform locale as a tag: language, script and country joined with "-".
QString localeTag(const QLocale &locale);
AppLocale localeFromPlatformLocale(const QLocale &locale);
inline AppLocale localeFromPlatformLocale(AppLocale locale)
{
    return locale;
}
AppLocale deviceAppLanguage();

// The table of the current language, English while that one is still loading. Never fails.
const Translations &currentTranslations();
AppLocale currentAppLanguage();

} // namespace quorvel::texts
