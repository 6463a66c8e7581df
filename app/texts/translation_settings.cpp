/*
 * Keeps the language the app shows and the text tables loaded so far, in one object shared by the
 * whole process. Requests for a language end in setLocaleAsync, which waits for loadTable, records
 * the language, signals a change and then awaits the followers in turn. A locale change reported
 * by the platform enters through eventFilter and takes the same path while the device is followed.
 * currentTranslations can be called while a table is still being made, because English is built in
 * the constructor and stands in for it.
 */
#include "app/texts/translation_settings.h"

#include "app/texts/table_data.h"
#include "app/texts/english_translations.h"
#include "app/texts/translations.h"

#include <QCoreApplication>
#include <QCoroTimer>
#include <QEvent>

#include <chrono>

namespace quorvel::texts {

std::unique_ptr<Translations> makeTranslationTable(AppLocale locale)
{
    if (locale == AppLocale::en)
        return std::make_unique<EnglishTranslations>();
    const TableData *data = generatedTableData(locale);
    if (!data)
        return nullptr;
    return std::make_unique<Translations>(locale, *data);
}

QCoro::Task<std::unique_ptr<Translations>> makeTranslationTableAsync(AppLocale locale)
{
    // English skips the wait, so its task is already complete when the caller receives it.
    if (locale != AppLocale::en) {
        // Other languages are made off the current event, as a screen switching language
        // should repaint its waiting state first.
        co_await QCoro::sleepFor(std::chrono::milliseconds(0));
    }
    co_return makeTranslationTable(locale);
}

TranslationSettings &TranslationSettings::instance()
{
    // Allocated once and never deleted, so the tables it owns are not torn down by static
    // destruction at exit.
    static TranslationSettings *settings = new TranslationSettings();
    return *settings;
}

// An application object has to exist before the first call of instance(). Without one, neither the
// thread move nor the event filter takes place, and this constructor does not run a second time.
TranslationSettings::TranslationSettings()
    : m_english(makeTranslationTable(AppLocale::en))
    , m_factory(&makeTranslationTableAsync)
    , m_deviceLocale([] { return QLocale::system(); })
{
    // The language state belongs to the event loop of the app, whoever asks first.
    if (QCoreApplication *app = QCoreApplication::instance()) {
        moveToThread(app->thread());
        app->installEventFilter(this);
    }
}

TranslationSettings::~TranslationSettings() = default;

const Translations *TranslationSettings::table(AppLocale locale) const
{
    // English is held outside m_tables, so loadTable(AppLocale::en) finds it here and returns at
    // once.
    if (locale == AppLocale::en)
        return m_english.get();
    const auto it = m_tables.find(locale);
    return it == m_tables.end() ? nullptr : it->second.get();
}

QCoro::Task<> TranslationSettings::loadTable(AppLocale locale)
{
    if (table(locale) || isLoading(locale))
        co_return;
    // Marked before the wait, so a second call during it returns early instead of making the table
    // twice. That second caller goes on without the table, and English is shown until tableLoaded.
    m_loading.insert(locale);
    std::unique_ptr<Translations> made = co_await m_factory(locale);
    m_loading.erase(locale);
    // A null table is not stored and sends no signal; the loading mark is gone by now, so a later
    // call tries again.
    if (made) {
        m_tables[locale] = std::move(made);
        emit tableLoaded(locale);
    }
}

QCoro::Task<AppLocale> TranslationSettings::setLocaleAsync(AppLocale locale, bool followDevice)
{
    co_await loadTable(locale);
    // currentLanguage() says English even when nothing was applied, so the empty m_current is
    // tested too: the first setAppLanguage(en) still emits languageChanged, a second one does not.
    const bool changed = currentLanguage() != locale || !m_current;
    m_current = locale;
    if (changed)
        emit languageChanged(locale);
    // Followers are told one after another; each loads and rebuilds on its own.
    const std::vector<Follower> followers = m_followers;
    // The loop walks a copy, as a follower may add or remove entries while it is awaited. The
    // owner is checked just before its turn, since it can die during an earlier wait.
    for (const Follower &follower : followers) {
        if (follower.owner)
            co_await follower.follow(locale);
    }
    m_followDevice = followDevice;
    co_return locale;
}

QCoro::Task<AppLocale> TranslationSettings::setAppLanguage(AppLocale locale)
{
    return setLocaleAsync(locale, false);
}

QCoro::Task<AppLocale> TranslationSettings::useDeviceLanguage()
{
    return setLocaleAsync(deviceAppLanguage(), true);
}

QCoro::Task<AppLocale> TranslationSettings::setLanguageFromTag(QString tag)
{
    return setLocaleAsync(localeFromTag(tag), true);
}

QCoro::Task<AppLocale> TranslationSettings::applyLanguageSetting(std::optional<QString> value)
{
    // Just these two exact values pin a language; null or another text, such as "de", follows the
    // device.
    if (value && (*value == u"en" || *value == u"ru"))
        return setAppLanguage(localeFromTag(*value));
    return useDeviceLanguage();
}

QCoro::Task<> TranslationSettings::platformLocalesChanged(QList<QLocale> locales)
{
    if (!m_followDevice)
        co_return;
    if (locales.isEmpty())
        co_await setLocaleAsync(AppLocale::en, true);
    else
        co_await setLanguageFromTag(localeTag(locales.first()));
}

AppLocale TranslationSettings::deviceAppLanguage() const
{
    return localeFromPlatformLocale(m_deviceLocale());
}

void TranslationSettings::addLanguageFollower(QObject *owner, LanguageFollower follow)
{
    // Removing first leaves one entry per owner: adding again replaces the old callback.
    removeLanguageFollower(owner);
    m_followers.push_back({owner, std::move(follow)});
}

void TranslationSettings::removeLanguageFollower(QObject *owner)
{
    // Entries whose owner has died are dropped on the way.
    std::erase_if(m_followers, [owner](const Follower &f) { return !f.owner || f.owner.data() == owner; });
}

void TranslationSettings::setTableFactory(TableFactory factory)
{
    m_factory = factory ? std::move(factory) : TableFactory(&makeTranslationTableAsync);
}

void TranslationSettings::setDeviceLocale(DeviceLocale deviceLocale)
{
    m_deviceLocale = deviceLocale ? std::move(deviceLocale) : DeviceLocale([] { return QLocale::system(); });
}

void TranslationSettings::reset()
{
    // References to tables other than English end here; m_english stays, and no signal is sent.
    m_tables.clear();
    m_loading.clear();
    m_current.reset();
    m_followDevice = false;
    m_followers.clear();
    setTableFactory({});
    setDeviceLocale({});
}

bool TranslationSettings::eventFilter(QObject *watched, QEvent *event)
{
    // The platform's locale changed: follow it when the user asked for that.
    if (watched == QCoreApplication::instance() && event->type() == QEvent::LocaleChange && m_followDevice) {
        QList<QLocale> locales;
        for (const QString &tag : QLocale::system().uiLanguages())
            locales.append(QLocale(tag));
        // The returned task is not awaited: it has already started and carries on by itself.
        platformLocalesChanged(locales);
    }
    return QObject::eventFilter(watched, event);
}

QString localeTag(const QLocale &locale)
{
    // Parts that are unset are left out: ru, Cyrl and RU give "ru-Cyrl-RU", and a language alone
    // gives "ru".
    QStringList parts;
    const QString language = QLocale::languageToCode(locale.language());
    if (!language.isEmpty())
        parts.append(language);
    if (locale.script() != QLocale::AnyScript)
        parts.append(QLocale::scriptToCode(locale.script()));
    if (locale.territory() != QLocale::AnyTerritory)
        parts.append(QLocale::territoryToCode(locale.territory()));
    return parts.join(u'-');
}

AppLocale localeFromPlatformLocale(const QLocale &locale)
{
    const QString language = QLocale::languageToCode(locale.language());
    std::optional<QString> script;
    std::optional<QString> country;
    if (locale.script() != QLocale::AnyScript)
        script = QLocale::scriptToCode(locale.script());
    if (locale.territory() != QLocale::AnyTerritory)
        country = QLocale::territoryToCode(locale.territory());
    // The views point into the local script and country strings, which therefore have to live
    // until the call returns.
    return matchLocaleParts(language, script ? std::optional<QStringView>(*script) : std::nullopt,
                            country ? std::optional<QStringView>(*country) : std::nullopt);
}

AppLocale deviceAppLanguage()
{
    return TranslationSettings::instance().deviceAppLanguage();
}

const Translations &currentTranslations()
{
    TranslationSettings &settings = TranslationSettings::instance();
    const Translations *t = settings.table(settings.currentLanguage());
    return t ? *t : settings.englishTable();
}

AppLocale currentAppLanguage()
{
    return TranslationSettings::instance().currentLanguage();
}

} // namespace quorvel::texts
