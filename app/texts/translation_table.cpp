/*
 * Answers text lookups for one language from static table data. A TextKey indexes keySchema, which
 * gives the section and the place in it; section() turns that section's UTF-8 data into strings at
 * the first read and keeps them. Plain keys go through text(), messages through format(), which
 * fills placeholders and picks a plural form. Dotted names are first resolved by keyOf(), and a
 * message found that way comes back as a MessageFunction that maps named arguments to positions
 * and calls format().
 */
#include "app/texts/translation_table.h"

#include "app/texts/plural_rules.h"
#include "platform/diagnostics/log.h"

#include <algorithm>
#include <array>
#include <optional>
#include <cstring>
#include <vector>

namespace quorvel::texts {

namespace {

// Stands before a single digit in a form and marks where the value at that position goes.
constexpr QChar placeholderMark(u'\x01');

// Position of the parameter named "count", which steers the plural choice, or -1. For parameters
// "name" and "count" it is 1.
int countParameter(const KeySchema &schema)
{
    for (int i = 0; i < schema.paramCount; ++i) {
        if (std::strcmp(schema.params[i], "count") == 0)
            return i;
    }
    return -1;
}

// Copies the stretches between marks and puts a value in place of each mark and its digit. With
// the values 3 and 7, mark-0 " of " mark-1 becomes "3 of 7". A mark that is the last character has
// no digit and stays as text.
QString fill(const QString &form, std::span<const MessageValue *const> values)
{
    QString out;
    out.reserve(form.size() + 16);
    qsizetype start = 0;
    for (qsizetype i = 0; i < form.size(); ++i) {
        if (form[i] != placeholderMark || i + 1 >= form.size())
            continue;
        out.append(QStringView(form).mid(start, i - start));
        const int index = form[i + 1].unicode() - u'0';
        // A position without a value adds nothing, yet the mark and its digit are still skipped.
        if (index >= 0 && static_cast<size_t>(index) < values.size() && values[index])
            out.append(values[index]->toText());
        ++i;
        start = i + 1;
    }
    out.append(QStringView(form).mid(start));
    return out;
}

} // namespace

struct TranslationTable::Section
{
    // Both vectors have the section's full key count, so indexInSection fits either one.
    std::vector<QString> texts; // one per key; empty for messages
    std::vector<std::array<QString, 6>> forms; // one per key; empty for texts
};

// Only the address of the data is kept, so the data must outlive the table.
TranslationTable::TranslationTable(AppLocale locale, const TableData &data) : m_locale(locale), m_data(&data) {}

// Defined here because destroying m_sections needs the complete Section type, which the header
// only declares.
TranslationTable::~TranslationTable() = default;

const TranslationTable::Section &TranslationTable::section(int index) const
{
    // Filled from a const method without a lock, so a table is to be read by one thread at a time.
    std::unique_ptr<Section> &slot = m_sections[index];
    if (!slot) {
        auto built = std::make_unique<Section>();
        const SectionSchema &schema = sectionSchema[index];
        const EntryData *entries = m_data->sections[index];
        built->texts.resize(schema.keyCount);
        built->forms.resize(schema.keyCount);
        for (int i = 0; i < schema.keyCount; ++i) {
            const EntryData &e = entries[i];
            if (e.text) {
                built->texts[i] = QString::fromUtf8(e.text);
            } else if (e.message) {
                for (int f = 0; f < 6; ++f) {
                    if (e.message->forms[f])
                        built->forms[i][f] = QString::fromUtf8(e.message->forms[f]);
                }
            }
        }
        // Stored once complete, so a slot that is not null always holds a whole section.
        slot = std::move(built);
    }
    return *slot;
}

int TranslationTable::builtSectionCount() const
{
    return static_cast<int>(
        std::count_if(std::begin(m_sections), std::end(m_sections), [](const auto &s) { return s != nullptr; }));
}

// A message key gives the empty text here; its words are in the forms.
QString TranslationTable::text(TextKey key) const
{
    const KeySchema &schema = keySchema[static_cast<int>(key)];
    return section(schema.section).texts[schema.indexInSection];
}

QString TranslationTable::format(TextKey key, std::span<const MessageValue *const> values) const
{
    const KeySchema &schema = keySchema[static_cast<int>(key)];
    const MessageData *message = m_data->sections[schema.section][schema.indexInSection].message;
    // A plain text key is accepted too, and its values are ignored.
    if (!message)
        return text(key);
    // A custom message builds its own text and gets this table along with the values; the section
    // is not built for it here.
    if (message->custom)
        return message->custom(MessageCall{values.data(), static_cast<int>(values.size()), this});
    const auto &forms = section(schema.section).forms[schema.indexInSection];
    // A message without plurals has its one form in the slot of the "other" category.
    if (!message->plural)
        return fill(forms[static_cast<int>(PluralCategory::other)], values);
    // Both forms are filled before the rule picks one, as a translator would expect
    // every form to be valid for the same values.
    QString filled[6];
    bool given[6];
    for (int f = 0; f < 6; ++f) {
        // Taken from the data pointer and not from the string, so a form that is present but empty
        // still counts as given.
        given[f] = message->forms[f] != nullptr;
        if (given[f])
            filled[f] = fill(forms[f], values);
    }
    const int countAt = countParameter(schema);
    // A missing count is treated as 0, so a form is chosen all the same.
    const double count = countAt >= 0 && static_cast<size_t>(countAt) < values.size() && values[countAt]
        ? values[countAt]->toCount()
        : 0.0;
    const PluralCategory category = choosePluralForm(languageCode(), count, given);
    return filled[static_cast<int>(category)];
}

bool TranslationTable::isPlural(TextKey key) const
{
    const KeySchema &schema = keySchema[static_cast<int>(key)];
    const MessageData *message = m_data->sections[schema.section][schema.indexInSection].message;
    return message && message->plural;
}

QStringList TranslationTable::textList(std::span<const TextKey> keys) const
{
    QStringList out;
    out.reserve(static_cast<qsizetype>(keys.size()));
    for (TextKey k : keys)
        out.append(text(k));
    return out;
}

OrderedTextMap TranslationTable::textMap(std::span<const TextKey> keys) const
{
    OrderedTextMap out;
    for (TextKey k : keys) {
        const char *name = keySchema[static_cast<int>(k)].key;
        // The map's names are the last segment of the key: "common.cancel" is entered as "cancel",
        // and a key without a dot under its whole name.
        const char *last = std::strrchr(name, '.');
        out.insert(QString::fromUtf8(last ? last + 1 : name), text(k));
    }
    return out;
}

std::optional<TextKey> TranslationTable::keyOf(QStringView dottedKey)
{
    if (dottedKey.isEmpty())
        return std::nullopt;
    const QByteArray wanted = dottedKey.toUtf8();
    const quint16 *first = std::begin(keysInByteOrder);
    const quint16 *last = std::end(keysInByteOrder);
    // Binary search with strcmp over key ids, so keysInByteOrder must be sorted by that same byte
    // order or existing keys would be missed. lower_bound may stop at a neighbour, hence the
    // equality test after it.
    const quint16 *it = std::lower_bound(first, last, wanted, [](quint16 id, const QByteArray &w) {
        return std::strcmp(keySchema[id].key, w.constData()) < 0;
    });
    if (it == last || std::strcmp(keySchema[*it].key, wanted.constData()) != 0)
        return std::nullopt;
    return static_cast<TextKey>(*it);
}

QString TranslationTable::keyName(TextKey key)
{
    return QString::fromUtf8(keySchema[static_cast<int>(key)].key);
}

TranslationEntry TranslationTable::translationByKey(QStringView key) const
{
    const std::optional<TextKey> id = keyOf(key);
    if (!id)
        return {};
    // The returned function points to this table and must not be used after the table is gone; a
    // text is handed out as a string of its own.
    if (keySchema[static_cast<int>(*id)].message)
        return TranslationEntry::ofMessage(MessageFunction(this, *id));
    return TranslationEntry::ofText(text(*id));
}

TranslationEntry TranslationEntry::ofText(QString text)
{
    TranslationEntry e;
    e.m_kind = Kind::text;
    e.m_text = std::move(text);
    return e;
}

TranslationEntry TranslationEntry::ofMessage(MessageFunction message)
{
    TranslationEntry e;
    e.m_kind = Kind::message;
    e.m_message = message;
    return e;
}

QStringList MessageFunction::parameters() const
{
    QStringList out;
    if (!m_table)
        return out;
    const KeySchema &schema = keySchema[static_cast<int>(m_key)];
    for (int i = 0; i < schema.paramCount; ++i)
        out.append(QString::fromUtf8(schema.params[i]));
    return out;
}

bool MessageFunction::isPlural() const
{
    if (!m_table)
        return false;
    return m_table->isPlural(m_key);
}

QString MessageFunction::operator()(const MessageArguments &arguments) const
{
    if (!m_table)
        return {};
    const KeySchema &schema = keySchema[static_cast<int>(m_key)];
    // Pointers into the caller's arguments, valid for this call. A parameter that was not passed
    // stays null, which format() treats as an empty value; arguments with unknown names are
    // ignored.
    const MessageValue *values[8] = {};
    for (int i = 0; i < schema.paramCount && i < 8; ++i) {
        const QLatin1String name(schema.params[i]);
        for (const auto &[argName, value] : arguments) {
            if (argName == name) {
                values[i] = &value;
                break;
            }
        }
        if (!values[i])
            logEvent("Texts", std::string("message ") + schema.key + " called without " + schema.params[i]);
    }
    return m_table->format(m_key, std::span<const MessageValue *const>(values, schema.paramCount));
}

} // namespace quorvel::texts
