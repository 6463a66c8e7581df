/*
 * Turns picked variants of an export plan into output: text files laid out in folders per locale,
 * or one table with a row per market. Both take pairs of a localization group and the variant
 * picked for it. The table also looks back into the plan's ready items for reach and remarks.
 * Nothing is written to disk here; the results are handed back to the caller.
 */
#include "app/keywords/drafts/chosen_export_files.h"

#include "app/core/util/enum_names.h"
#include "app/core/util/operation_error.h"
#include "app/keywords/drafts/draft_labels.h"
#include "app/keywords/listings/listing_check.h"
#include "app/sources/markets/market_names.h"
#include "app/sources/markets/market_tables.h"
#include "app/texts/translation_settings.h"
#include "app/texts/translations.h"

#include <cmath>

namespace quorvel {

namespace {

// The machine form keeps the raw key. The other form turns it into camel case for the translation
// lookup: short_description_length becomes shortDescriptionLength under exchange.columns.
QString columnHead(const QString &key, ExportTableForm form)
{
    if (form == ExportTableForm::machine)
        return key;
    QString member;
    bool upper = false;
    for (const QChar c : key) {
        if (c == QLatin1Char('_')) {
            upper = true;
            continue;
        }
        member += upper ? c.toUpper() : c;
        upper = false;
    }
    const auto entry =
        texts::currentTranslations().translationByKey(QStringView(QStringLiteral("exchange.columns.") + member));
    // A key without a translated text heads its column itself, so a new column still gets a
    // heading.
    return entry.isText() ? entry.text() : key;
}

// The item of the market when it took the same texts, else the first item that did:
// a picked variant of another language brings its remarks but no reach of this market.
const ExportMarketItem *itemFor(const ChosenExportPlan &plan, const QString &market, const DraftVariant &variant,
                                bool *ownMarket)
{
    // The search goes on past the first match with equal texts, as the market's own item may come
    // later. The result points into the plan's ready items, or is null when none has these texts,
    // and ownMarket is set on each way out.
    const ExportMarketItem *other = nullptr;
    for (const ExportMarketItem &item : plan.readyItems) {
        if (!haveSameTexts(item.variant, variant))
            continue;
        if (item.marketCode == market) {
            *ownMarket = true;
            return &item;
        }
        if (!other)
            other = &item;
    }
    *ownMarket = false;
    return other;
}

} // namespace

bool hasMetadataFolder(EStore store)
{
    return store == EStore::appStore || store == EStore::googlePlay;
}

// A store without a metadata folder gives an empty list, not an error. Paths are relative, with
// forward slashes, for the caller to place.
std::vector<TextFile> metadataFolderFiles(EStore store, const std::vector<ExportPair> &pairs)
{
    std::vector<TextFile> files;
    if (!hasMetadataFolder(store))
        return files;
    // The locale becomes a folder name in the paths. All pairs are checked before the first file
    // is made, so one bad name fails the export as a whole instead of leaving part of it.
    for (const ExportPair &pair : pairs) {
        if (!isPlainFileName(pair.group.locale)) {
            throw OperationError(
                EActionFailure::invalid,
                texts::currentTranslations().drafts().exportDialog().badName({.name = pair.group.locale}));
        }
    }
    for (const ExportPair &pair : pairs) {
        const DraftVariant &v = pair.variant;
        if (store == EStore::appStore) {
            const QString base = pair.group.locale + QLatin1Char('/');
            // These three files are made even when their text is empty, while the description gets
            // a file only when it is set; one set to an empty text still gets its file.
            files.push_back({base + QStringLiteral("name.txt"), v.name});
            files.push_back({base + QStringLiteral("subtitle.txt"), v.subtitle});
            files.push_back({base + QStringLiteral("keywords.txt"), v.keywords});
            if (v.description)
                files.push_back({base + QStringLiteral("description.txt"), *v.description});
        } else {
            // Same variant, other file names: the name becomes the title and the subtitle the
            // short description. The keywords field has no file here.
            const QString base = QStringLiteral("android/") + pair.group.locale + QLatin1Char('/');
            files.push_back({base + QStringLiteral("title.txt"), v.name});
            files.push_back({base + QStringLiteral("short_description.txt"), v.subtitle});
            if (v.description)
                files.push_back({base + QStringLiteral("full_description.txt"), *v.description});
        }
    }
    return files;
}

SheetTable draftExportTable(const ChosenExportPlan &plan, const std::vector<ExportPair> &pairs, ExportTableForm form)
{
    const bool appStore = plan.store == EStore::appStore;
    const bool machine = form == ExportTableForm::machine;
    // The keys fix the order of the columns, and the cells of a row are appended by position
    // further down. A column added, moved or dropped here needs the same change there, in the
    // matching store branch, or the values slip under wrong headings.
    QStringList keys{QStringLiteral("country"), QStringLiteral("locale"), QStringLiteral("goal")};
    if (appStore) {
        keys << QStringLiteral("name") << QStringLiteral("name_length") << QStringLiteral("subtitle")
             << QStringLiteral("subtitle_length") << QStringLiteral("keywords") << QStringLiteral("keywords_length");
    } else {
        keys << QStringLiteral("title") << QStringLiteral("title_length") << QStringLiteral("short_description")
             << QStringLiteral("short_description_length") << QStringLiteral("description_phrases");
    }
    keys << QStringLiteral("description") << QStringLiteral("description_length") << QStringLiteral("reach")
         << QStringLiteral("issues");

    SheetTable table;
    table.name = machine ? QStringLiteral("drafts") : texts::currentTranslations().exchange().sheets().drafts();
    for (const QString &key : keys)
        table.heads << columnHead(key, form);
    for (const ExportPair &pair : pairs) {
        const DraftVariant &v = pair.variant;
        // A pair gives one row per market of its group, so a variant shared by three markets
        // appears three times, with reach and remarks looked up for each.
        for (const QString &market : groupMarkets(pair.group)) {
            std::vector<SheetValue> row;
            row.reserve(size_t(keys.size()));
            const std::optional<Market> known = marketByCode(market);
            // The machine form gives the country held in the market table, the other form a
            // display name; a market the table does not know shows its code in both.
            row.emplace_back(machine ? (known ? known->country : market)
                                     : (known ? countryDisplayName(market) : market));
            row.emplace_back(pair.group.locale);
            row.emplace_back(machine ? enumName(v.goal) : draftGoalLabel(v.goal, plan.isIdea));
            row.emplace_back(v.name);
            row.emplace_back(qint64(codePointLength(v.name)));
            row.emplace_back(v.subtitle);
            row.emplace_back(qint64(codePointLength(v.subtitle)));
            if (appStore) {
                row.emplace_back(v.keywords);
                row.emplace_back(qint64(codePointLength(v.keywords)));
            } else {
                // Takes the single place that keywords and their length fill for the App Store,
                // which is why the two kinds of table differ by one column.
                row.emplace_back(v.descriptionPhrases.join(QStringLiteral(", ")));
            }
            // A description that is not set becomes an empty text, and its length is counted from
            // that same empty text.
            row.emplace_back(v.description.value_or(QString()));
            row.emplace_back(qint64(codePointLength(v.description.value_or(QString()))));
            bool own = false;
            const ExportMarketItem *item = itemFor(plan, market, v, &own);
            // Reach is shown only when the item is this market's own and has coverage, rounded to
            // a whole number: 1234.5 gives 1235. Otherwise the cell stays empty, since a 0 would
            // read as a measured reach of nothing.
            if (item && own && item->coverage)
                row.emplace_back(qint64(std::llround(item->coverage->reach)));
            else
                row.emplace_back(std::monostate{});
            QStringList remarks;
            // Remarks, unlike reach, are also taken from another market's item, as they come with
            // the texts. With no item the cell is an empty text.
            if (item) {
                for (const ListingFinding &finding : item->findings)
                    remarks << findingText(finding, plan.store);
            }
            row.emplace_back(remarks.join(QStringLiteral("; ")));
            table.rows.push_back(std::move(row));
        }
    }
    return table;
}

} // namespace quorvel
