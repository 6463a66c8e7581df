/*
 * Holds the value logic of the settings record: applying a patch, comparing parts of a record, and
 * turning a few settings into fixed text forms. A change goes through copySettings, which copies
 * the old record and lays the patch over it, so the record passed in stays as it was. The lead
 * texts are made and parsed here as a pair, because the JSON code stores a lead as that text.
 * NumberLeads and ModuleSettingsMap define their own equality, so that two records with the same
 * meaning compare equal even when their containers differ.
 */
#include "app/core/settings/app_settings.h"

#include <algorithm>

namespace quorvel {

namespace {

// Shared by the writer and the parser below. The texts end up in saved records, so a changed
// prefix or suffix makes leads that are already stored unreadable.
const QString oursText = QStringLiteral("ours");
const QString formulaPrefix = QStringLiteral("formula:");
const QString sourcePrefix = QStringLiteral("source:");
const QString oursSuffix = QStringLiteral("|ours");

template <typename T>
void take(T &field, const std::optional<T> &replacement)
{
    if (replacement)
        field = *replacement;
}

// An empty replacement already means "keep the old value", so it can't also ask for "no value".
// The separate flag does that, and it is tested first so that it wins when both are given.
template <typename T>
void takeOptional(std::optional<T> &field, const std::optional<T> &replacement, bool clear)
{
    if (clear)
        field.reset();
    else if (replacement)
        field = replacement;
}

} // namespace

QString numberLeadText(const NumberLead &lead)
{
    switch (lead.kind) {
    case NumberLead::Kind::ours:
        return oursText;
    case NumberLead::Kind::formula:
        return formulaPrefix + lead.id;
    case NumberLead::Kind::source:
        return sourcePrefix + lead.id;
    case NumberLead::Kind::sourceThenOurs:
        return sourcePrefix + lead.id + oursSuffix;
    }
    // Reached only when kind holds a value outside the enum; the app's own numbers are the
    // fallback.
    return oursText;
}

// Undoes numberLeadText. "source:abc|ours" loses its prefix, then the suffix, and gives the source
// "abc" with the app's numbers behind it. A prefix without an id is refused: "formula:" fails the
// size test and then the source test, and "source:|ours" is empty after the chop.
std::optional<NumberLead> numberLeadFromText(const QString &text)
{
    if (text == oursText)
        return NumberLead::ours();
    if (text.startsWith(formulaPrefix) && text.size() > formulaPrefix.size())
        return NumberLead::formula(text.mid(formulaPrefix.size()));
    if (!text.startsWith(sourcePrefix))
        return std::nullopt;
    QString rest = text.mid(sourcePrefix.size());
    const bool oursBehind = rest.endsWith(oursSuffix);
    if (oursBehind)
        rest.chop(oursSuffix.size());
    if (rest.isEmpty())
        return std::nullopt;
    return NumberLead::source(rest, oursBehind);
}

NumberLeadPair NumberLeads::of(EStore store) const
{
    // A lookup with find leaves byStore unchanged; a missing store yields a default pair, in which
    // both leads are "ours".
    const auto found = byStore.find(store);
    return found == byStore.end() ? NumberLeadPair{} : found->second;
}

bool NumberLeads::operator==(const NumberLeads &other) const
{
    // Compares through of() instead of comparing the maps, so a stored pair of "ours" and a
    // missing entry count as the same.
    for (EStore store : enumMembers<EStore>()) {
        if (!(of(store) == other.of(store)))
            return false;
    }
    return true;
}

ModuleSettingsMap::ModuleSettingsMap(std::initializer_list<Entry> entries)
{
    // Going through set keeps the keys unique: a key listed twice keeps its first position and
    // takes the last value.
    for (const Entry &entry : entries)
        set(entry.first, entry.second);
}

const ModuleSettingValue *ModuleSettingsMap::find(const QString &key) const
{
    for (const Entry &entry : m_entries) {
        if (entry.first == key)
            return &entry.second;
    }
    return nullptr;
}

void ModuleSettingsMap::set(const QString &key, ModuleSettingValue value)
{
    for (Entry &entry : m_entries) {
        if (entry.first == key) {
            entry.second = std::move(value);
            return;
        }
    }
    m_entries.emplace_back(key, std::move(value));
}

void ModuleSettingsMap::remove(const QString &key)
{
    m_entries.erase(
        std::remove_if(m_entries.begin(), m_entries.end(), [&](const Entry &entry) { return entry.first == key; }),
        m_entries.end());
}

// Keys are unique because entries are added only through set. With equal sizes, finding each entry
// of one side in the other is therefore enough, and the order plays no part.
bool ModuleSettingsMap::operator==(const ModuleSettingsMap &other) const
{
    if (m_entries.size() != other.m_entries.size())
        return false;
    for (const Entry &entry : m_entries) {
        const ModuleSettingValue *theirs = other.find(entry.first);
        if (!theirs || !(*theirs == entry.second))
            return false;
    }
    return true;
}

const AppSettings &defaultSettings()
{
    // Built on the first call and kept until the program ends, so callers may hold the reference.
    static const AppSettings defaults;
    return defaults;
}

// A field added to AppSettings and SettingsPatch also needs its line here, or its patch has no
// effect. Lists and maps are replaced whole, not merged: a patch that adds one module must carry
// the full new list.
AppSettings copySettings(const AppSettings &settings, const SettingsPatch &patch)
{
    AppSettings next = settings;
    take(next.themeMode, patch.themeMode);
    takeOptional(next.look, patch.look, patch.clearLook);
    take(next.autoScan, patch.autoScan);
    take(next.autoScanHour, patch.autoScanHour);
    take(next.scanAfterQuit, patch.scanAfterQuit);
    take(next.notifyRanks, patch.notifyRanks);
    take(next.notifyTop3, patch.notifyTop3);
    // Clearing leaves no value at all; it does not bring back the default of 10.
    takeOptional(next.notifyShift, patch.notifyShift, patch.clearNotifyShift);
    take(next.notifyShiftWithin, patch.notifyShiftWithin);
    takeOptional(next.dayStartUtcHour, patch.dayStartUtcHour, patch.clearDayStartUtcHour);
    take(next.cardDays, patch.cardDays);
    take(next.renameMargin, patch.renameMargin);
    takeOptional(next.language, patch.language, patch.clearLanguage);
    take(next.meaningLanguage, patch.meaningLanguage);
    take(next.starterMarkets, patch.starterMarkets);
    take(next.verdictBars, patch.verdictBars);
    take(next.copySeparator, patch.copySeparator);
    take(next.marketLanguages, patch.marketLanguages);
    take(next.aiMode, patch.aiMode);
    take(next.aiConnections, patch.aiConnections);
    takeOptional(next.aiSmart, patch.aiSmart, patch.clearAiSmart);
    takeOptional(next.aiTranslation, patch.aiTranslation, patch.clearAiTranslation);
    takeOptional(next.aiFallback, patch.aiFallback, patch.clearAiFallback);
    take(next.modules, patch.modules);
    take(next.sourceRoles, patch.sourceRoles);
    take(next.remindUnconnectedStores, patch.remindUnconnectedStores);
    take(next.moduleSettings, patch.moduleSettings);
    take(next.leads, patch.leads);
    take(next.formulas, patch.formulas);
    take(next.numberFiles, patch.numberFiles);
    take(next.numberLayouts, patch.numberLayouts);
    take(next.trustedRepos, patch.trustedRepos);
    take(next.numbersShown, patch.numbersShown);
    return next;
}

bool aiPartEqual(const AppSettings &a, const AppSettings &b)
{
    return a.aiMode == b.aiMode && a.aiSmart == b.aiSmart && a.aiTranslation == b.aiTranslation &&
        a.aiFallback == b.aiFallback && a.aiConnections == b.aiConnections;
}

QString moduleSecretName(const QString &moduleId, const QString &settingKey)
{
    return QStringLiteral("module/") + moduleId + QLatin1Char('/') + settingKey;
}

// Sorting makes the result independent of column order: "Volume", " Key  Word " and "key word",
// "volume" both give "key word|volume". Lower-casing comes before the sort, so case can't affect
// the order either.
QString layoutSignature(const QStringList &headerCells)
{
    QStringList cells;
    cells.reserve(headerCells.size());
    for (const QString &cell : headerCells)
        cells.append(cell.simplified().toLower());
    cells.sort();
    return cells.join(QLatin1Char('|'));
}

std::vector<EStore> storesWithSources(const SourceRouteTable &routes)
{
    std::vector<EStore> stores;
    // The written list fixes the order of the result, whatever the order in the map. A new store
    // has to be added here to be reported. A store whose inner map is empty counts as having no
    // source.
    for (const EStore store : {EStore::appStore, EStore::googlePlay, EStore::ruStore}) {
        const auto found = routes.find(store);
        if (found != routes.end() && !found->second.empty())
            stores.push_back(store);
    }
    return stores;
}

} // namespace quorvel
