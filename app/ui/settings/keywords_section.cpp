/*
 * Builds the keywords section as three groups of rows from one snapshot of the settings: display
 * and copying, the verdict bars, and the rename margin. Values and labels are read when the
 * section is built; the widgets are made later by closures kept in the entries, so these capture
 * values rather than the context. A pick goes back through the function settingsChanger returns,
 * as an edit of one AppSettings field. Number rows share one path: a NumberRow goes to
 * numberEntry, numberChoiceItems makes its menu, and for the bars verdictBarsValid decides which
 * values that menu holds.
 */
#include "app/ui/settings/keywords_section.h"

#include "app/ai/clients/ai_gateway.h"
#include "app/keywords/prompts/prompt_blocks.h"
#include "app/sources/markets/market_names.h"
#include "app/texts/translations.h"
#include "app/ui/controls/pill_button.h"
#include "app/ui/settings/settings_changes.h"
#include "app/ui/settings/verdict_bands_scale.h"
#include "app/ui/settings_page/settings_entry_row.h"
#include "app/ui/settings_page/settings_row.h"

#include <QHBoxLayout>

#include <algorithm>

namespace quorvel {

namespace {

// The order here is the order of the menu, and the code itself is what a pick stores. A stored
// code outside this list is still shown in the box by name, but the menu has no entry for it.
const QStringList &meaningLanguages()
{
    static const QStringList codes{"en", "ru", "es", "de", "fr", "it", "pt", "tr", "uk", "pl", "ja", "ko", "zh"};
    return codes;
}

QString meaningLanguageName(const QString &code)
{
    return languageDisplayName(code, languageName(code));
}

// A number row: its menu from the choice, its box showing the current value's plain label.
struct NumberRow
{
    QString id;
    QString title;
    QString description;
    QString tooltip;
    QString objectName;
    NumberChoice choice;
    // Must write the same setting that choice.current was read from, or the box and the stored
    // value drift apart.
    std::function<void(int)> store;
};

// Menu and label are worked out here, once, and the closure carries the results, so making the box
// calls neither choice.label nor choice.offered. The current value's label is asked for directly:
// the box has a text even when the menu leaves that value out.
SettingsEntry numberEntry(const NumberRow &row, const texts::Translations &texts)
{
    const QList<MenuEntry> items = numberChoiceItems(row.choice, texts);
    const QString shown = row.choice.label(row.choice.current);
    const int current = row.choice.current;
    return settingsEntryOf(row.id, row.title, row.description, [row, items, shown, current] {
        auto *box = new SettingsRow(
            current, shown, items, [store = row.store](const QVariant &value) { store(value.toInt()); }, row.tooltip);
        box->setObjectName(row.objectName);
        return box;
    });
}

using BarField = int VerdictBars::*;

SettingsGroup displayGroup(const SettingsPageContext &context)
{
    const auto &keywords = context.texts->settings().keywords();
    const AppSettings &settings = context.settings;
    const auto change = settingsChanger(context);
    SettingsGroup group;
    group.heading = keywords.showTitle();

    QList<MenuEntry> languages;
    for (const QString &code : meaningLanguages())
        languages.append(MenuEntry{.text = meaningLanguageName(code), .value = code});
    const QString stored = settings.meaningLanguage;
    const QString shown = meaningLanguageName(stored);
    const QString tooltip = context.texts->settings().look().chooseLanguage();
    // Without a connection for the smart purpose the row stays usable; only the note under its
    // title differs.
    const bool withAi = aiConnectionFor(settings, AiPurpose::smart).has_value();
    group.entries.push_back(settingsEntryOf(QStringLiteral("keywords.explainIn"), keywords.explainIn(),
                                            withAi ? keywords.explainNote() : keywords.explainNoteNoAi(), [=] {
                                                auto *box = new SettingsRow(
                                                    stored, shown, languages,
                                                    [change](const QVariant &value) {
                                                        const QString code = value.toString();
                                                        change(
                                                            [code](AppSettings &next) { next.meaningLanguage = code; });
                                                    },
                                                    tooltip);
                                                box->setObjectName(QStringLiteral("explainInBox"));
                                                return box;
                                            }));

    const auto &names = keywords.separators();
    // One list feeds both the menu and the shown label. The enum travels through the menu as an
    // int and is cast back when picked, so each menu value has to come from ECopySeparator.
    const QList<std::pair<ECopySeparator, QString>> separators{{ECopySeparator::comma, names.comma()},
                                                               {ECopySeparator::commaSpace, names.commaSpace()},
                                                               {ECopySeparator::newline, names.newline()},
                                                               {ECopySeparator::semicolon, names.semicolon()},
                                                               {ECopySeparator::tab, names.tab()}};
    QList<MenuEntry> items;
    // Stays empty when the stored separator is none of those listed.
    QString separatorShown;
    for (const auto &[separator, label] : separators) {
        items.append(MenuEntry{.text = label, .value = int(separator)});
        if (separator == settings.copySeparator)
            separatorShown = label;
    }
    const int separator = int(settings.copySeparator);
    const QString separatorTip = keywords.chooseCopySeparator();
    group.entries.push_back(settingsEntryOf(
        QStringLiteral("keywords.copySeparator"), keywords.copySeparator(), keywords.copySeparatorNote(), [=] {
            auto *box = new SettingsRow(
                separator, separatorShown, items,
                [change](const QVariant &value) {
                    const auto picked = ECopySeparator(value.toInt());
                    change([picked](AppSettings &next) { next.copySeparator = picked; });
                },
                separatorTip);
            box->setObjectName(QStringLiteral("copySeparatorBox"));
            return box;
        }));
    return group;
}

SettingsGroup barsGroup(const SettingsPageContext &context)
{
    const texts::Translations &texts = *context.texts;
    const auto &keywords = texts.settings().keywords();
    const VerdictBars bars = context.settings.verdictBars;
    const auto change = settingsChanger(context);
    SettingsGroup group;
    group.heading = keywords.bars();
    group.foot = keywords.barsFoot();

    // Compared with a default-constructed VerdictBars, so the defaults are kept in that type
    // alone. With the defaults stored there is nothing to reset and the button is disabled.
    const bool changed = bars != VerdictBars{};
    const QString reset = keywords.barsReset();
    group.trailing = [reset, changed, change](QWidget *parent) -> QWidget * {
        auto *button = new PillButton(
            reset, [change] { change([](AppSettings &next) { next.verdictBars = VerdictBars{}; }); }, {}, parent);
        button->setObjectName(QStringLiteral("barsReset"));
        button->setEnabled(changed);
        return button;
    };

    SettingsEntry scale;
    scale.key = QStringLiteral("keywords.scale");
    // The picture has no title or box, so the entry supplies its whole row itself, with the
    // paddings SettingsEntryRow declares.
    scale.row = [bars, texts = context.texts](QWidget *parent) -> QWidget * {
        auto *holder = new QWidget(parent);
        auto *layout = new QHBoxLayout(holder);
        layout->setContentsMargins(SettingsEntryRow::sidePadding, SettingsEntryRow::verticalPadding,
                                   SettingsEntryRow::sidePadding, SettingsEntryRow::verticalPadding);
        // Adding the scale to the layout makes holder its parent, so it is deleted together with
        // holder.
        layout->addWidget(new VerdictBandsScale(bars, *texts));
        return holder;
    };
    group.entries.push_back(std::move(scale));

    // Captures by reference because it runs only inside this function; the test and store closures
    // it puts in the row outlive the call and copy bars, field and change. The member pointer ties
    // a row together: with &VerdictBars::lowDemand the default, the current value, the tested
    // value and the stored value all concern lowDemand.
    const auto barRow = [&](QString id, BarField field, QString title, QString description, QString tooltip,
                            QList<int> presets, std::function<QString(int)> label, QString objectName) {
        NumberRow row;
        row.id = std::move(id);
        row.title = std::move(title);
        row.description = std::move(description);
        row.tooltip = std::move(tooltip);
        row.objectName = std::move(objectName);
        row.choice.presets = std::move(presets);
        row.choice.defaultValue = VerdictBars{}.*field;
        row.choice.current = bars.*field;
        row.choice.label = std::move(label);
        // A value is offered only when the bars with it in place still give verdicts.
        row.choice.offered = [bars, field](int value) {
            // The value is tried in a copy and the whole set tested, since a bar is bounded by its
            // neighbours. With noDemand 4 and solidDemand 20 the lowDemand row keeps 5 to 15 and
            // drops 20, as 20 < 20 fails. A set broken elsewhere empties the other menus: with
            // holdRank 5 and topRank 5 no demand value passes, while the topRank row still offers
            // 10, 15 and 20.
            VerdictBars next = bars;
            next.*field = value;
            return verdictBarsValid(next);
        };
        row.store = [change, field](int value) {
            // Edits a single bar inside next, so the other bars stay as next holds them and not as
            // they were when the row was built.
            change([field, value](AppSettings &next) { next.verdictBars.*field = value; });
        };
        group.entries.push_back(numberEntry(row, texts));
    };
    const auto below = [&keywords](int value) { return keywords.below({.value = value}); };
    const auto places = [&keywords](int value) { return keywords.places({.limit = value}); };
    const QString chooseBar = keywords.chooseBar();
    barRow(
        QStringLiteral("keywords.minDemand"), &VerdictBars::solidDemand, keywords.minDemand(), keywords.minDemandNote(),
        keywords.chooseMinDemand(), {10, 15, 20, 25, 30, 35, 40, 50, 60},
        [&keywords](int value) { return keywords.minDemandValue({.value = value}); }, QStringLiteral("minDemandBox"));
    barRow(QStringLiteral("keywords.noDemand"), &VerdictBars::noDemand, keywords.noDemand(), keywords.noDemandNote(),
           chooseBar, {1, 2, 3, 4, 5, 6, 8}, below, QStringLiteral("noDemandBox"));
    barRow(QStringLiteral("keywords.lowDemand"), &VerdictBars::lowDemand, keywords.lowDemand(),
           keywords.lowDemandNote(), chooseBar, {5, 6, 8, 9, 10, 12, 15, 20}, below, QStringLiteral("lowDemandBox"));
    barRow(
        QStringLiteral("keywords.hardDifficulty"), &VerdictBars::hardDifficulty, keywords.hardDifficulty(),
        keywords.hardDifficultyNote(), chooseBar, {40, 45, 50, 55, 57, 60, 65, 70, 75, 80},
        [&keywords](int value) { return keywords.above({.value = value}); }, QStringLiteral("hardDifficultyBox"));
    barRow(QStringLiteral("keywords.holdRank"), &VerdictBars::holdRank, keywords.holdRank(), keywords.holdRankNote(),
           chooseBar, {1, 2, 3, 5}, places, QStringLiteral("holdRankBox"));
    barRow(QStringLiteral("keywords.topRank"), &VerdictBars::topRank, keywords.topRank(), keywords.topRankNote(),
           chooseBar, {3, 5, 10, 15, 20}, places, QStringLiteral("topRankBox"));
    return group;
}

SettingsGroup draftsGroup(const SettingsPageContext &context)
{
    const texts::Translations &texts = *context.texts;
    const auto &keywords = texts.settings().keywords();
    const auto change = settingsChanger(context);
    SettingsGroup group;
    group.heading = keywords.draftsTitle();
    NumberRow row;
    row.id = QStringLiteral("keywords.renameMargin");
    row.title = keywords.renameMargin();
    row.description = keywords.renameMarginNote();
    row.tooltip = keywords.chooseBar();
    row.objectName = QStringLiteral("renameMarginBox");
    // With no offered test set, the whole list reaches the menu. A stored 25 joins it in order: 0,
    // 10, 20, 25, 30, 50, 100.
    row.choice.presets = {0, 10, 20, 30, 50, 100};
    // Read from a fresh AppSettings, so the label that marks the default follows the initial value
    // declared there.
    row.choice.defaultValue = AppSettings{}.renameMargin;
    row.choice.current = context.settings.renameMargin;
    row.choice.label = [&keywords](int value) { return keywords.renameMarginValue({.percent = value}); };
    row.store = [change](int value) { change([value](AppSettings &next) { next.renameMargin = value; }); };
    group.entries.push_back(numberEntry(row, texts));
    return group;
}

} // namespace

// Neighbours are compared strictly, so equal bars are refused: demand bars 5, 10, 30 pass, 10, 10,
// 30 do not, and the lowest set that passes is 0, 1, 2. Difficulty is tested by itself, and
// topRank has no upper limit.
bool verdictBarsValid(const VerdictBars &bars)
{
    return 0 <= bars.noDemand && bars.noDemand < bars.lowDemand && bars.lowDemand < bars.solidDemand &&
        bars.solidDemand <= 100 && 0 <= bars.hardDifficulty && bars.hardDifficulty <= 100 && 1 <= bars.holdRank &&
        bars.holdRank < bars.topRank;
}

QList<MenuEntry> numberChoiceItems(const NumberChoice &choice, const texts::Translations &texts)
{
    // The current value is added before the sort so that it lands among the presets: 22 comes
    // between 20 and 25. Sorting does not drop repeats, so the presets themselves must be
    // distinct.
    QList<int> values = choice.presets;
    if (!values.contains(choice.current))
        values.append(choice.current);
    std::sort(values.begin(), values.end());
    QList<MenuEntry> items;
    for (const int value : values) {
        // An empty function means no test, and calling one would throw, hence the check first. The
        // current value meets the same test as the presets and is left out if it fails.
        if (choice.offered && !choice.offered(value))
            continue;
        QString label = choice.label(value);
        // The default is marked where it occurs but never added: one missing from the presets is
        // listed only while it is the current value.
        if (value == choice.defaultValue)
            label = texts.settings().keywords().byDefault({.value = label});
        items.append(MenuEntry{.text = label, .value = value});
    }
    return items;
}

SettingsSection keywordsSection(const SettingsPageContext &context)
{
    const texts::Translations &texts = *context.texts;
    SettingsSection section;
    section.id = ESettingsSection::keywords;
    section.title = texts.settings().sections().keywords();
    section.icon = settingsSectionIconName(ESettingsSection::keywords);
    section.intro = texts.settings().intros().keywords();
    std::vector<SettingsGroup> groups{displayGroup(context), barsGroup(context), draftsGroup(context)};
    // Each call returns a copy of the groups built above, so the rows keep the settings of this
    // build; showing a changed value takes a new section.
    section.groups = [groups] { return groups; };
    return section;
}

} // namespace quorvel
