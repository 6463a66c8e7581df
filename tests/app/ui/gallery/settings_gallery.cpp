/*
 * Builds the settings page's pieces for the gallery from a few made-up entries, without the real
 * settings page. A piece name selects the widgets, which are stacked in one column; the state
 * matters only to the search piece, where it picks the text searched for. Rows are described by
 * entries holding a function that makes the widget, so the same description serves the group block
 * and the search results.
 */
#include "tests/app/ui/gallery/settings_gallery.h"

#include "app/texts/translation_settings.h"
#include "app/texts/translations.h"
#include "app/ui/controls/toggle_switch.h"
#include "app/ui/settings_page/page_note.h"
#include "app/ui/settings_page/row_flash.h"
#include "app/ui/settings_page/settings_group_block.h"
#include "app/ui/settings_page/settings_nav_item.h"
#include "app/ui/settings_page/settings_entry_row.h"
#include "app/ui/settings_page/settings_search_field.h"
#include "app/ui/settings_page/settings_search_results.h"

#include <QVBoxLayout>

namespace quorvel {

namespace {
SettingsEntry switchRow(const QString &key, const QString &title, const QString &description, bool indented = false)
{
    SettingsEntry entry;
    entry.key = key;
    entry.title = title;
    entry.description = description;
    // Runs after switchRow has returned, so it captures copies. Each call makes a new row with a
    // new switch.
    entry.row = [title, description, indented](QWidget *) -> QWidget * {
        return new SettingsEntryRow(title, description, new ToggleSwitch(true, {}), indented);
    };
    return entry;
}

std::vector<SettingsSection> gallerySections()
{
    SettingsSection general;
    general.id = ESettingsSection::general;
    general.title = QStringLiteral("General");
    general.groups = [] {
        return std::vector<SettingsGroup>{{QStringLiteral("Look"),
                                           std::nullopt,
                                           {},
                                           {switchRow("look/theme", "Dark theme", "Dark, light or as the desktop is"),
                                            switchRow("look/glass", "Glass", "Frosted panels over a dark page")}}};
    };
    return {general};
}

// The holder takes the pieces as its children; it has no parent itself, so whoever receives it
// owns the whole column.
QWidget *column(const QList<QWidget *> &pieces)
{
    auto *holder = new QWidget;
    auto *layout = new QVBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    for (QWidget *piece : pieces)
        layout->addWidget(piece);
    // Takes up the spare height, so the pieces stay together at the top of the window.
    layout->addStretch(1);
    return holder;
}
} // namespace

QStringList settingsGalleryPieces()
{
    return {QStringLiteral("settings-nav"), QStringLiteral("settings-search"), QStringLiteral("settings-group"),
            QStringLiteral("settings-flash")};
}

QStringList settingsGalleryStates(const QString &piece)
{
    if (piece == QLatin1String("settings-search"))
        return {QStringLiteral("found"), QStringLiteral("empty"), QStringLiteral("nothing")};
    return {QStringLiteral("default")};
}

QSize settingsGallerySize(const QString &piece)
{
    return piece == QLatin1String("settings-search") ? QSize(360, 300) : QSize(360, 220);
}

QWidget *buildSettingsGalleryPiece(const QString &piece, const QString &state)
{
    const texts::Translations &texts = texts::currentTranslations();
    if (piece == QLatin1String("settings-nav"))
        return column(
            {new SettingsNavItem(AppIcon::settings, QStringLiteral("General"), true, [] {}),
             new SettingsNavItem(AppIcon::sparkle, QStringLiteral("Assistant"), false, [] {}),
             new SettingsNavItem(AppIcon::folder, QStringLiteral("Export, import and backup of the whole database"),
                                 false, [] {})});
    if (piece == QLatin1String("settings-search")) {
        // The word "dark" occurs in both rows of gallerySections and "zzz" in neither, so
        // rewording those rows can change what "found" and "nothing" show. Any other state
        // searches for an empty text.
        const QString text = state == QLatin1String("found") ? QStringLiteral("dark")
            : state == QLatin1String("nothing")              ? QStringLiteral("zzz")
                                                             : QString();
        auto *field = new SettingsSearchField(texts, {}, {});
        field->setText(text);
        // Nothing here connects the field to the results, so both are given the same text.
        return column({field, new SettingsSearchResults(texts, gallerySections(), text, {})});
    }
    if (piece == QLatin1String("settings-group")) {
        // Unlike the group in gallerySections, this one has a text where that has nullopt, and its
        // second row is indented, so the picture covers both forms.
        SettingsGroup group{QStringLiteral("Start"),
                            QStringLiteral("Changes apply at the next start."),
                            {},
                            {switchRow("start/open", "Open the last app", "At start"),
                             switchRow("start/scan", "Scan on open", "Only when a day has passed", true)}};
        return column({new SettingsGroupBlock(group), new PageNote(QStringLiteral("A note under the page."))});
    }
    // Reached by "settings-flash" and by any unknown name, so a new piece needs its own branch
    // above.
    return column({new RowFlash(
        new SettingsEntryRow(QStringLiteral("Glass"), QStringLiteral("Frosted panels"), new ToggleSwitch(false, {})))});
}

} // namespace quorvel
