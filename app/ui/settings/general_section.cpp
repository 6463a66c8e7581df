/*
 * Builds the general section from the settings in the context: a group for the look and, where
 * notifications exist, one for the notices. The functions here read the settings once and copy the
 * values into builders, which make the controls later. A control does not keep the new value in
 * the section; it hands settingsChanger's function an edit of one field. Which notice rows appear
 * depends on the stored settings, so a fresh set of rows needs generalSection to run again.
 */
#include "app/ui/settings/general_section.h"

#include "app/core/controllers/settings_page_controller.h"
#include "app/texts/translations.h"
#include "app/ui/controls/segmented_choice.h"
#include "app/ui/controls/toggle_switch.h"
#include "app/ui/settings/settings_changes.h"
#include "app/ui/settings_page/settings_entry_row.h"
#include "app/ui/settings_page/settings_row.h"

namespace quorvel {

namespace {

// One list serves both the menu and uiLanguageShown, so a language added here appears in both, in
// this order. The names are not translated: each language is written in its own words.
const QList<std::pair<QString, QString>> &uiLanguages()
{
    static const QList<std::pair<QString, QString>> languages{{QStringLiteral("en"), QStringLiteral("English")},
                                                              {QStringLiteral("ru"), QStringLiteral("Русский")}};
    return languages;
}

// Stands in the menu for an empty notifyShift, since the entries carry plain ints. It must differ
// from the real shifts offered.
constexpr int shiftOff = -1;

// The items of a number box: the presets offered, a stored value off them only shown.
QList<MenuEntry> numberItems(const QList<int> &presets, const std::function<QString(int)> &label)
{
    // A stored value is not added to the list: with 15 stored and 5, 10 and 20 offered, the box
    // shows the text for 15 while the menu has no entry for it.
    QList<MenuEntry> items;
    for (int value : presets)
        items.append(MenuEntry{.text = label(value), .value = value});
    return items;
}

SettingsGroup lookGroup(const SettingsPageContext &context)
{
    const texts::Translations &texts = *context.texts;
    const auto &look = texts.settings().look();
    const AppSettings &settings = context.settings;
    // The controls pass an edit of a single field and not a whole AppSettings, so the copy read
    // here is never written back over other changes.
    const auto change = settingsChanger(context);
    SettingsGroup group;
    group.heading = look.title();

    const QList<SegmentOption> themes{{int(EThemeMode::dark), look.dark(), std::nullopt},
                                      {int(EThemeMode::light), look.light(), std::nullopt},
                                      {int(EThemeMode::system), look.system(), std::nullopt}};
    // The enums travel through the choice as ints inside a QVariant and are cast back when picked,
    // so the options and the current value must use the same cast.
    const int theme = int(settings.themeMode);
    group.entries.push_back(
        settingsEntryOf(QStringLiteral("look.theme"), look.theme(), QString(), [themes, theme, change] {
            auto *choice = new SegmentedChoice(themes, QVariant(theme), [change](const QVariant &value) {
                change([value](AppSettings &next) { next.themeMode = EThemeMode(value.toInt()); });
            });
            choice->setObjectName(QStringLiteral("themeChoice"));
            return choice;
        }));

    // Stands for "no style stored" among the ints of ELook, so no ELook value may be -1.
    constexpr int styleAuto = -1;
    const QList<SegmentOption> styles{{styleAuto, look.styleAuto(), std::nullopt},
                                      {int(ELook::glass), look.styleGlass(), std::nullopt},
                                      {int(ELook::plain), look.stylePlain(), std::nullopt}};
    const int style = settings.look ? int(*settings.look) : styleAuto;
    group.entries.push_back(
        settingsEntryOf(QStringLiteral("look.style"), look.style(), look.styleNoteLinux(), [styles, style, change] {
            auto *choice = new SegmentedChoice(styles, QVariant(style), [change](const QVariant &value) {
                const int picked = value.toInt();
                change([picked](AppSettings &next) {
                    // The test comes before the cast, so -1 never becomes an ELook: picking the
                    // automatic style empties the field, picking glass stores ELook::glass.
                    next.look = picked == styleAuto ? std::nullopt : std::optional<ELook>(ELook(picked));
                });
            });
            choice->setObjectName(QStringLiteral("styleChoice"));
            return choice;
        }));

    // The entry for the system's language carries an empty code, which the handler below turns
    // into an empty optional. The other entries carry the code that is stored.
    QList<MenuEntry> languages{MenuEntry{.text = look.languageSystem(), .value = QString()}};
    for (const auto &[code, name] : uiLanguages())
        languages.append(MenuEntry{.text = name, .value = code});
    // The box gets the stored code and the text to show separately: "ru" is shown as "Русский",
    // and no stored language as the system entry.
    const QString shown = uiLanguageShown(texts, settings.language);
    const QString stored = settings.language.value_or(QString());
    const QString tooltip = look.chooseLanguage();
    group.entries.push_back(settingsEntryOf(QStringLiteral("look.language"), look.language(), look.languageNote(), [=] {
        auto *box = new SettingsRow(
            stored, shown, languages,
            [change](const QVariant &value) {
                const QString code = value.toString();
                change([code](AppSettings &next) {
                    next.language = code.isEmpty() ? std::nullopt : std::optional<QString>(code);
                });
            },
            tooltip);
        box->setObjectName(QStringLiteral("languageBox"));
        return box;
    }));
    return group;
}

// The rows build on one another: with ranks off the switch for them stands alone, and the limit
// appears only while a shift is stored. Hiding a row leaves its setting untouched, so it comes
// back with its former value.
SettingsGroup noticesGroup(const SettingsPageContext &context)
{
    const auto &notices = context.texts->settings().notices();
    const AppSettings &settings = context.settings;
    const auto change = settingsChanger(context);
    // The toggle's handler runs later, when the controller may be gone; the QPointer is then null
    // and the permission is not refreshed.
    QPointer<SettingsPageController> controller(context.controller);
    SettingsGroup group;
    group.heading = notices.title();
    group.foot = notices.note();

    const bool ranks = settings.notifyRanks;
    group.entries.push_back(settingsEntryOf(QStringLiteral("notices.ranks"), notices.ranks(), notices.ranksNote(),
                                            [ranks, change, controller] {
                                                auto *toggle = new ToggleSwitch(ranks, [change, controller](bool on) {
                                                    change([on](AppSettings &next) { next.notifyRanks = on; });
                                                    // Turning them on asks the system, which answers at once under the runner.
                                                    if (on && controller)
                                                        controller->refreshNotificationPermission();
                                                });
                                                toggle->setObjectName(QStringLiteral("ranksToggle"));
                                                return toggle;
                                            }));
    // The remaining rows refine the rank notices and are left out while these are off.
    if (!ranks)
        return group;

    const bool top3 = settings.notifyTop3;
    group.entries.push_back(settingsEntryOf(
        QStringLiteral("notices.top3"), notices.top3(), notices.top3Note(),
        [top3, change] {
            auto *toggle = new ToggleSwitch(
                top3, [change](bool on) { change([on](AppSettings &next) { next.notifyTop3 = on; }); });
            toggle->setObjectName(QStringLiteral("top3Toggle"));
            return toggle;
        },
        true));

    // Holds the texts by reference, so it is called within this function alone; the builder below
    // takes the finished strings instead.
    const auto shiftLabel = [&notices](int value) {
        return value == shiftOff ? notices.shiftOff() : notices.shiftBy({.count = value});
    };
    const QList<MenuEntry> shifts = numberItems({shiftOff, 5, 10, 20}, shiftLabel);
    // An empty setting becomes -1 and is shown as off; a stored 10 is shown as a shift by 10.
    const int shift = settings.notifyShift.value_or(shiftOff);
    const QString shiftShown = shiftLabel(shift);
    const QString shiftTip = notices.chooseShift();
    group.entries.push_back(settingsEntryOf(
        QStringLiteral("notices.shift"), notices.shift(), notices.shiftNote(),
        [=] {
            auto *box = new SettingsRow(
                shift, shiftShown, shifts,
                [change](const QVariant &value) {
                    const int picked = value.toInt();
                    change([picked](AppSettings &next) {
                        // The way back: -1 empties the setting, which also removes the limit's row
                        // at the next build, and 5, 10 or 20 is stored as it is.
                        next.notifyShift = picked == shiftOff ? std::nullopt : std::optional<int>(picked);
                    });
                },
                shiftTip);
            box->setObjectName(QStringLiteral("shiftBox"));
            return box;
        },
        true));
    // The limit narrows the shift notices, so without a shift there is nothing for it to act on.
    if (!settings.notifyShift)
        return group;

    const auto withinLabel = [&notices](int value) { return notices.withinTop({.limit = value}); };
    const QList<MenuEntry> limits = numberItems({10, 30, 50, 100}, withinLabel);
    // A plain int with no "off" value, unlike the shift, so the picked number is stored without a
    // translation.
    const int within = settings.notifyShiftWithin;
    const QString withinShown = withinLabel(within);
    const QString withinTip = notices.chooseWithin();
    group.entries.push_back(settingsEntryOf(
        QStringLiteral("notices.within"), notices.within(), notices.withinNote(),
        [=] {
            auto *box = new SettingsRow(
                within, withinShown, limits,
                [change](const QVariant &value) {
                    const int picked = value.toInt();
                    change([picked](AppSettings &next) { next.notifyShiftWithin = picked; });
                },
                withinTip);
            box->setObjectName(QStringLiteral("withinBox"));
            return box;
        },
        true));
    return group;
}

} // namespace

QString uiLanguageShown(const texts::Translations &texts, const std::optional<QString> &language)
{
    // An empty optional equals no code, so a missing language passes through the loop to the
    // system's text, and so does a stored code that is not in the list.
    for (const auto &[code, name] : uiLanguages())
        if (language == code)
            return name;
    return texts.settings().look().languageSystem();
}

SettingsSection generalSection(const SettingsPageContext &context)
{
    // The context's texts must be set, as they are used without a check; the controller may be
    // null, which leaves the notices out.
    const texts::Translations &texts = *context.texts;
    // The notices group stands where the system shows notifications at all.
    const bool notices = context.controller && context.controller->noticePermission.value().has_value();
    SettingsSection section;
    section.id = ESettingsSection::general;
    section.title = texts.settings().sections().general();
    section.icon = settingsSectionIconName(ESettingsSection::general);
    // The introduction follows the same condition as the groups, so it does not speak of notices
    // when their rows are missing.
    section.intro = notices ? texts.settings().intros().general() : texts.settings().intros().generalLook();
    SettingsGroup look = lookGroup(context);
    // The group is built only when it will be shown; an empty optional marks its absence for the
    // function below.
    std::optional<SettingsGroup> noticeRows = notices ? std::optional(noticesGroup(context)) : std::nullopt;
    // The groups are captured by value, so the section can outlive the context. Calling this again
    // returns the same rows with the values read at this build.
    section.groups = [look, noticeRows] {
        std::vector<SettingsGroup> groups{look};
        if (noticeRows)
            groups.push_back(*noticeRows);
        return groups;
    };
    return section;
}

} // namespace quorvel
