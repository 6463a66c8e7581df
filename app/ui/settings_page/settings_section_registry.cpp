/*
 * Maps section ids to builder functions and turns them into the section records the settings page
 * shows. An id with no usable builder gets a placeholder record, made from the title, icon and
 * note helpers below. Records aren't cached: each build calls the builder again with the context
 * it is given, so the result follows that context's texts and settings. Registration has to come
 * before the build that should use it, as a build reads only what the map holds at that moment.
 */
#include "app/ui/settings_page/settings_section_registry.h"

#include "app/texts/translations.h"
#include "app/ui/settings_page/page_note.h"

namespace quorvel {

void SettingsSectionRegistry::registerSection(ESettingsSection id, SettingsSectionBuilder builder)
{
    m_builders[id] = std::move(builder);
}

bool SettingsSectionRegistry::hasBuilder(ESettingsSection id) const
{
    return m_builders.contains(id);
}

SettingsSection SettingsSectionRegistry::buildSection(const SettingsPageContext &context, ESettingsSection id) const
{
    const auto found = m_builders.find(id);
    // An empty std::function counts as no builder, since calling one would throw
    // std::bad_function_call. Only this branch reads context.texts, so it must not be null when an
    // id may lack a builder.
    if (found == m_builders.end() || !found->second)
        return comingSettingsSection(*context.texts, id);
    SettingsSection section = found->second(context);
    // The registry's id wins over whatever the builder set, so a record can't come back under
    // another section's id.
    section.id = id;
    return section;
}

std::vector<SettingsSection> SettingsSectionRegistry::buildSections(const SettingsPageContext &context) const
{
    std::vector<SettingsSection> sections;
    // The order comes from settingsSections(), not from the map, which sorts by enum value. Ids
    // without a builder still yield a record, so the result has one per offered id.
    for (const ESettingsSection id : settingsSections())
        sections.push_back(buildSection(context, id));
    return sections;
}

SettingsSectionRegistry &settingsSectionRegistry()
{
    // Made at the first call, so code that registers during static initialisation finds it ready
    // whichever source file runs first. The language makes this construction thread-safe, but the
    // map itself has no lock.
    static SettingsSectionRegistry registry;
    return registry;
}

QString settingsSectionTitle(const texts::Translations &texts, ESettingsSection id)
{
    const auto &sections = texts.settings().sections();
    switch (id) {
    case ESettingsSection::general:
        return sections.general();
    case ESettingsSection::scans:
        return sections.scans();
    case ESettingsSection::keywords:
        return sections.keywords();
    case ESettingsSection::sources:
        return sections.sources();
    case ESettingsSection::numbers:
        return sections.numbers();
    case ESettingsSection::ai:
        return sections.ai();
    case ESettingsSection::agents:
        return sections.agents();
    case ESettingsSection::data:
        return sections.data();
    case ESettingsSection::development:
        return sections.development();
    }
    // Reached only by a value outside the enumerators above, which gets a null string. With no
    // default case, compilers can warn when a new enumerator is left out.
    return {};
}

QString settingsSectionIconName(ESettingsSection id)
{
    switch (id) {
    case ESettingsSection::general:
        return QStringLiteral("tune");
    case ESettingsSection::scans:
        return QStringLiteral("schedule");
    case ESettingsSection::keywords:
        return QStringLiteral("search");
    case ESettingsSection::sources:
        return QStringLiteral("storefront");
    case ESettingsSection::numbers:
        return QStringLiteral("show_chart");
    case ESettingsSection::ai:
        return QStringLiteral("auto_awesome");
    case ESettingsSection::agents:
        return QStringLiteral("terminal");
    case ESettingsSection::data:
        return QStringLiteral("folder");
    case ESettingsSection::development:
        return QStringLiteral("build");
    }
    return {};
}

namespace {

QString comingHolds(const texts::Translations &texts, ESettingsSection id)
{
    const auto &holds = texts.settings().coming().holds();
    switch (id) {
    case ESettingsSection::general:
        return holds.general();
    case ESettingsSection::scans:
        return holds.scans();
    case ESettingsSection::keywords:
        return holds.keywords();
    case ESettingsSection::sources:
        return holds.sources();
    case ESettingsSection::numbers:
        return holds.numbers();
    case ESettingsSection::ai:
        return holds.ai();
    case ESettingsSection::agents:
        return holds.agents();
    case ESettingsSection::data:
        return holds.data();
    case ESettingsSection::development:
        return holds.development();
    }
    return {};
}

} // namespace

SettingsSection comingSettingsSection(const texts::Translations &texts, ESettingsSection id)
{
    SettingsSection section;
    section.id = id;
    section.title = settingsSectionTitle(texts, id);
    section.icon = settingsSectionIconName(id);
    const QString note = texts.settings().coming().note();
    const QString holds = comingHolds(texts, id);
    // One untitled entry: the note is read, never found by the search.
    section.groups = [id, note, holds] {
        SettingsGroup group;
        SettingsEntry entry;
        // The key joins the prefix with the enumerator's name, so each section's placeholder entry
        // has its own key.
        entry.key = QStringLiteral("coming.") + enumName(id);
        // Both closures hold copies of the strings, so they can run after this function has
        // returned and don't need the translations object to live on. The texts stay as they were
        // when the record was made; another language needs a new record.
        entry.row = [note, holds](QWidget *parent) -> QWidget * {
            auto *piece = new PageNote(note + QLatin1Char('\n') + holds, parent);
            piece->setObjectName(QStringLiteral("comingNote"));
            return piece;
        };
        group.entries.push_back(std::move(entry));
        return std::vector<SettingsGroup>{std::move(group)};
    };
    return section;
}

} // namespace quorvel
