/*
 * Builds the scans section from a snapshot of the settings and the last known state of the daily
 * job. Its groups cover the daily scan, the start of the day, the stores' cards and starter
 * countries, and, where some market has several languages, the language choice. Boxes and toggles
 * write settings through the function settingsChanger returns, while the buttons start the
 * coroutines of scans_actions. Entries hold closures that make their widgets later, so whatever a
 * widget needs is captured by value or as a pointer that is tested on click.
 */
#include "app/ui/settings/scans_section.h"

#include "app/core/controllers/settings_page_controller.h"
#include "app/core/lifecycle/desktop_shell.h"
#include "app/core/services/service_container.h"
#include "app/texts/translations.h"
#include "app/ui/controls/pill_button.h"
#include "app/ui/controls/toggle_switch.h"
#include "app/ui/keywords/market_label.h"
#include "app/ui/settings/scans_actions.h"
#include "app/ui/settings/settings_changes.h"
#include "app/ui/settings_page/settings_entry_row.h"
#include "app/ui/settings_page/settings_row.h"
#include "app/ui/store_widgets/market_language_dialog.h"
#include "app/sources/markets/market_names.h"

#include <QPointer>
#include <QTimeZone>

namespace quorvel {

namespace {

// Stands in the menu for an unset dayStartUtcHour, since menu values are plain ints. It must stay
// outside 0..23, the real hours.
constexpr int localMidnight = -1;

// Pads to two digits: 7 gives "07:00". The hour is not checked for range.
QString hourText(int hour)
{
    return QStringLiteral("%1:00").arg(hour, 2, 10, QLatin1Char('0'));
}

// The box over whole numbers: a stored value off the menu is shown, not offered again.
QWidget *numberBox(int value, const QString &shown, const QList<std::pair<int, QString>> &choices,
                   std::function<void(int)> store, const QString &tooltip, const QString &name)
{
    QList<MenuEntry> items;
    for (const auto &[choice, label] : choices)
        items.append(MenuEntry{.text = label, .value = choice});
    auto *box = new SettingsRow(
        value, shown, items, [store](const QVariant &picked) { store(picked.toInt()); }, tooltip);
    box->setObjectName(name);
    return box;
}

// Falls back to the given text for a value that is not among the choices, so the box is not left
// blank.
QString shownOf(int value, const QList<std::pair<int, QString>> &choices, const QString &otherwise)
{
    for (const auto &[choice, label] : choices)
        if (choice == value)
            return label;
    return otherwise;
}

// The detail of the scan after quitting: what the runner last said of the daily job.
QString afterQuitDetail(const texts::SettingsScansTexts &scans, const AppSettings &settings,
                        const std::optional<ScanJobShown> &job)
{
    // The checks run from the most specific cause to the plain note, and the first match wins. A
    // denied job that also carries an error text is told as denied, without the text.
    const std::optional<QString> error = job ? job->detail : std::nullopt;
    // Off because the system's scheduler refused the job: say why.
    if (job && job->refused)
        return error ? scans.afterQuitErrorLinux({.error = *error}) : scans.afterQuitFailed();
    // Comes after the refused case on purpose: a refused job leaves the scan off too, and testing
    // the setting first would hide the reason.
    if (!settings.scanAfterQuit)
        return scans.afterQuitOff();
    // With no job known the state is empty and matches none of the cases below, so the text ends
    // at the note with the scan hour.
    const std::optional<EScanJobState> state = job ? job->state : std::nullopt;
    if (state == EScanJobState::denied)
        return scans.afterQuitDeniedLinux();
    if (state == EScanJobState::missing)
        return scans.afterQuitMissing();
    if (state == EScanJobState::failed)
        return error ? scans.afterQuitErrorLinux({.error = *error}) : scans.afterQuitFailed();
    // A job in some other state may still carry an error, which is shown in place of the note.
    if (error)
        return scans.afterQuitErrorLinux({.error = *error});
    return scans.afterQuitNoteLinux({.time = hourText(settings.autoScanHour)});
}

// Rows appear in steps, each return cutting off those that depend on what is missing: the switch
// alone while the daily scan is off, then the hour, then the scan after quitting if there is a
// desktop shell, and last the allow button if the job was denied.
SettingsGroup dailyGroup(const SettingsPageContext &context)
{
    const auto &scans = context.texts->settings().scans();
    const AppSettings &settings = context.settings;
    const auto change = settingsChanger(context);
    const bool runner = desktopShell() != nullptr;
    SettingsGroup group;
    group.heading = scans.dailyTitle();
    QString foot = scans.dailyFoot();
    // The sentence about scanning after quitting is added only where such a scan is switched on
    // and there is a shell to run it.
    if (settings.autoScan && runner && settings.scanAfterQuit)
        foot += QLatin1Char(' ') + scans.afterQuitFootLinux();
    group.foot = foot;

    const bool daily = settings.autoScan;
    group.entries.push_back(settingsEntryOf(QStringLiteral("scans.daily"), scans.daily(),
                                            runner ? scans.dailyNoteWindows() : scans.dailyNoteOpen(), [daily, change] {
                                                auto *toggle = new ToggleSwitch(daily, [change](bool on) {
                                                    change([on](AppSettings &next) { next.autoScan = on; });
                                                });
                                                toggle->setObjectName(QStringLiteral("dailyToggle"));
                                                return toggle;
                                            }));
    if (!daily)
        return group;

    QList<std::pair<int, QString>> hours;
    // Covers the whole day, so a stored hour in 0..23 is found in the menu.
    for (int hour = 0; hour < 24; ++hour)
        hours.append({hour, hourText(hour)});
    const int hour = settings.autoScanHour;
    const QString hourShown = hourText(hour);
    const QString hourTip = scans.chooseHour();
    group.entries.push_back(settingsEntryOf(
        QStringLiteral("scans.notBefore"), scans.notBefore(), scans.notBeforeNote(),
        [=] {
            return numberBox(
                hour, hourShown, hours,
                [change](int picked) { change([picked](AppSettings &next) { next.autoScanHour = picked; }); }, hourTip,
                QStringLiteral("notBeforeBox"));
        },
        true));
    if (!runner)
        return group;

    // The state is read once, while the group is built; a later change of it shows only in a newly
    // built group. Without a controller the job counts as unknown.
    const std::optional<ScanJobShown> job =
        context.controller ? context.controller->scanJobState.value() : std::optional<ScanJobShown>();
    // A job the scheduler refused is off, whatever the settings say until they are stored.
    const bool afterQuit = settings.scanAfterQuit && !(job && job->refused);
    group.entries.push_back(settingsEntryOf(
        QStringLiteral("scans.afterQuit"), scans.afterQuit(), afterQuitDetail(scans, settings, job),
        [afterQuit, change] {
            auto *toggle = new ToggleSwitch(
                afterQuit, [change](bool on) { change([on](AppSettings &next) { next.scanAfterQuit = on; }); });
            toggle->setObjectName(QStringLiteral("afterQuitToggle"));
            return toggle;
        },
        true));
    // afterQuit is already false for a refused job, so the button is offered only for a scan that
    // is switched on and denied.
    if (!afterQuit || !job || job->state != EScanJobState::denied)
        return group;
    const QString allow = scans.afterQuitAllowLinux();
    ServiceContainer *services = context.services;
    group.entries.push_back(settingsEntryOf(
        QStringLiteral("scans.afterQuitAllow"), allow, scans.afterQuitAllowNoteLinux(),
        [allow, services] {
            auto *button = new PillButton(allow, [services] {
                // Tested at the click, not when the button is made, as the container may have been
                // disposed in between. The task is not awaited: a QCoro task starts at once, and
                // this one reports its own failures.
                if (services && !services->isDisposed())
                    openTaskScheduler(*services);
            });
            button->setObjectName(QStringLiteral("afterQuitAllow"));
            return button;
        },
        true));
    return group;
}

SettingsGroup dayGroup(const SettingsPageContext &context)
{
    const auto &scans = context.texts->settings().scans();
    const auto change = settingsChanger(context);
    SettingsGroup group;
    group.heading = scans.dayTitle();
    // An unset day start becomes -1 here and is turned back into an empty optional when that entry
    // is picked.
    const int value = context.settings.dayStartUtcHour.value_or(localMidnight);
    const QString tooltip = scans.chooseHour();
    const texts::Translations *texts = context.texts;
    group.entries.push_back(
        settingsEntryOf(QStringLiteral("scans.dayStart"), scans.dayStart(), scans.dayStartNote(), [=] {
            // Made with the box, not with the page's entries: each choice's local time is a
            // time-zone look-up, and the box shows only with its section.
            QList<std::pair<int, QString>> choices = dayStartChoices(QDateTime::currentDateTime());
            // Relies on dayStartChoices putting the local midnight entry first. It is relabelled
            // before the shown text is looked up, so the box and the menu both call it the
            // default.
            choices.front().second = texts->settings().scans().dayStartDefault({.value = choices.front().second});
            // The fallback serves a stored value outside the menu: 25 would read "25:00 UTC".
            const QString shown = shownOf(value, choices, hourText(value) + QStringLiteral(" UTC"));
            return numberBox(
                value, shown, choices,
                [change](int picked) {
                    change([picked](AppSettings &next) {
                        next.dayStartUtcHour = picked == localMidnight ? std::nullopt : std::optional<int>(picked);
                    });
                },
                tooltip, QStringLiteral("dayStartBox"));
        }));
    return group;
}

SettingsGroup storesGroup(const SettingsPageContext &context)
{
    const auto &scans = context.texts->settings().scans();
    const AppSettings &settings = context.settings;
    const auto change = settingsChanger(context);
    ServiceContainer *services = context.services;
    // Becomes null when the page's widget is deleted, which the click below tests before using it
    // as the dialog's parent.
    QPointer<QWidget> screen(context.screen);
    SettingsGroup group;
    group.heading = scans.storesTitle();
    group.foot = scans.storesFoot();

    QList<std::pair<int, QString>> days;
    for (int count : {1, 2, 3, 5, 7})
        days.append({count, scans.cardDays({.count = count})});
    const int cardDays = settings.cardDays;
    // Made from the stored number itself, so a stored 4 is still named although the menu goes from
    // 3 to 5.
    const QString daysShown = scans.cardDays({.count = cardDays});
    const QString daysTip = scans.chooseDays();
    group.entries.push_back(settingsEntryOf(QStringLiteral("scans.cards"), scans.cards(), scans.cardsNote(), [=] {
        return numberBox(
            cardDays, daysShown, days,
            [change](int picked) { change([picked](AppSettings &next) { next.cardDays = picked; }); }, daysTip,
            QStringLiteral("cardDaysBox"));
    }));

    QStringList flags;
    // The flags stand as the row's description and the count as the button's text; with no starter
    // countries the description is empty.
    for (const QString &code : settings.starterMarkets)
        flags.append(marketFlag(code));
    const QString countries = scans.countriesCount({.count = int(settings.starterMarkets.size())});
    group.entries.push_back(settingsEntryOf(QStringLiteral("scans.newAppCountries"), scans.newAppCountries(),
                                            flags.join(QLatin1Char(' ')), [=] {
                                                auto *button = new PillButton(countries, [screen, services] {
                                                    if (screen && services && !services->isDisposed())
                                                        pickStarterCountries(screen, *services);
                                                });
                                                button->setObjectName(QStringLiteral("starterCountries"));
                                                return button;
                                            }));

    const QString clear = scans.clearCache();
    group.entries.push_back(settingsEntryOf(QStringLiteral("scans.cache"), scans.cache(), scans.cacheNote(), [=] {
        auto *button = new PillButton(clear, [services] {
            // Not awaited: the action tells its own success or failure in a notice.
            if (services && !services->isDisposed())
                clearCardCache(*services);
        });
        button->setObjectName(QStringLiteral("clearCardCache"));
        return button;
    }));
    return group;
}

// One row per store with a market of two or more languages; none: no group.
std::optional<SettingsGroup> languagesGroup(const SettingsPageContext &context)
{
    const auto &languages = context.texts->settings().countryLanguages();
    ServiceContainer *services = context.services;
    QPointer<QWidget> screen(context.screen);
    SettingsGroup group;
    group.heading = languages.title();
    group.foot = languages.note();
    const QString change = context.texts->common().change();
    // Fixes the order of the rows. A store without a multi-language market is skipped, so it gets
    // no row and no button.
    for (const EStore store : {EStore::appStore, EStore::googlePlay, EStore::ruStore}) {
        const std::vector<Market> markets = multiLanguageMarkets(store);
        if (markets.empty())
            continue;
        QStringList changed;
        for (const Market &market : markets) {
            const MarketLanguage &main = mainLanguageOfMarket(market);
            // The first language in a market's list counts as its default; only markets whose main
            // language is another one are listed. Taking front needs a list that is not empty,
            // which a market with two or more languages has.
            if (main.locale != market.languages.front().locale)
                changed.append(marketFlag(market.code) + QLatin1Char(' ') +
                               languageDisplayName(main.locale, main.name));
        }
        // Either the text for defaults or the deviating markets, each as flag and language name,
        // joined by dots.
        const QString detail = changed.isEmpty() ? languages.defaults() : changed.join(QStringLiteral(" · "));
        // Used in both the entry's key and the button's object name, which keeps the rows of
        // different stores apart.
        const QString name = enumName(store);
        group.entries.push_back(settingsEntryOf(QStringLiteral("countryLanguages.") + name, storeDisplayName(store),
                                                detail, [change, name, store, screen, services] {
                                                    auto *button = new PillButton(change, [store, screen, services] {
                                                        if (screen && services && !services->isDisposed())
                                                            chooseMarketLanguages(screen, *services, store);
                                                    });
                                                    button->setObjectName(QStringLiteral("languages-") + name);
                                                    return button;
                                                }));
    }
    if (group.entries.empty())
        return std::nullopt;
    return group;
}

} // namespace

// Returns 25 entries: local midnight first, which dayGroup depends on, then the UTC hours 0 to 23.
// In a zone at UTC+5:30 the first reads "18:30 UTC (00:00)" and hour 0 reads "00:00 UTC (05:30)".
QList<std::pair<int, QString>> dayStartChoices(const QDateTime &now)
{
    // Both times come from the same moment, so the offset is the one in force at that moment and
    // follows daylight saving time.
    const auto label = [](const QDateTime &moment) {
        return moment.toUTC().toString(QStringLiteral("HH:mm")) + QStringLiteral(" UTC (") +
            moment.toLocalTime().toString(QStringLiteral("HH:mm")) + QLatin1Char(')');
    };
    QList<std::pair<int, QString>> choices;
    choices.append({localMidnight, label(QDateTime(now.toLocalTime().date(), QTime(0, 0)))});
    // The UTC date, not the local one: the two differ for part of the day in zones away from UTC,
    // and these hours are counted in UTC.
    const QDate utcDay = now.toUTC().date();
    for (int hour = 0; hour < 24; ++hour)
        choices.append({hour, label(QDateTime(utcDay, QTime(hour, 0), QTimeZone::utc()))});
    return choices;
}

SettingsSection scansSection(const SettingsPageContext &context)
{
    const texts::Translations &texts = *context.texts;
    SettingsSection section;
    section.id = ESettingsSection::scans;
    section.title = texts.settings().sections().scans();
    section.icon = settingsSectionIconName(ESettingsSection::scans);
    section.intro = texts.settings().intros().scans();
    std::vector<SettingsGroup> groups{dailyGroup(context), dayGroup(context), storesGroup(context)};
    // The optional group has to be added before the closure below copies the list, or it would not
    // be shown.
    if (std::optional<SettingsGroup> languages = languagesGroup(context))
        groups.push_back(std::move(*languages));
    // Hands out copies of the entries built above. The choices for the day's start are still
    // worked out anew each time their box is made.
    section.groups = [groups] { return groups; };
    return section;
}

} // namespace quorvel
