/*
 * Turns a chosen source into the words shown for it. The kind of the lead picks the wording, and
 * names come from the list of choices, with the id itself as the last resort. Texts are read from
 * the current translations at each call, and fixed English words stand in when a key does not give
 * the expected form.
 */
#include "app/keywords/numbers/number_source_names.h"

#include "app/keywords/numbers/number_results.h"
#include "app/texts/translation_settings.h"
#include "app/texts/translations.h"

namespace quorvel {

namespace {

const QString builtInId = QStringLiteral("ours");

QString translatedText(const char *key, const QString &fallback)
{
    const auto entry = texts::currentTranslations().translationByKey(key);
    return entry.isText() ? entry.text() : fallback;
}

QString builtInLabel(std::optional<NumberKind> kind)
{
    // The order matters: kind is read only after the test that it is there.
    const char *key = !kind           ? "numbers.ours"
        : *kind == NumberKind::volume ? "numbers.oursVolume"
                                      : "numbers.oursDifficulty";
    return translatedText(key, QStringLiteral("Built-in"));
}

QString fallingBackLabel(const QString &name, std::optional<NumberKind> kind)
{
    const char *key = !kind           ? "numbers.orOurs"
        : *kind == NumberKind::volume ? "numbers.orOursVolume"
                                      : "numbers.orOursDifficulty";
    const auto entry = texts::currentTranslations().translationByKey(key);
    // This key must give a message that takes the name, not a plain text. Without one, a source
    // named Foo reads "Foo where it has one, else built-in".
    if (entry.isMessage())
        return entry.message()({{QStringLiteral("source"), name}});
    return name + QStringLiteral(" where it has one, else built-in");
}

} // namespace

// The result points into entries, so it holds only while that vector lives and is not changed.
const NumberSourceChoice *sourceEntryById(const std::vector<NumberSourceChoice> &entries, const QString &id)
{
    for (const NumberSourceChoice &entry : entries) {
        if (entry.id == id)
            return &entry;
    }
    return nullptr;
}

QString numberSourceName(const std::vector<NumberSourceChoice> &entries, const QString &id)
{
    if (const NumberSourceChoice *entry = sourceEntryById(entries, id))
        return entry->name;
    return id == builtInId ? builtInLabel(std::nullopt) : id;
}

QString numberSourceLabel(const NumberLead &source, const std::vector<NumberSourceChoice> &entries,
                          std::optional<NumberKind> kind)
{
    switch (source.kind) {
    case NumberLead::Kind::ours:
        return builtInLabel(kind);
    case NumberLead::Kind::source:
        return numberSourceName(entries, source.id);
    case NumberLead::Kind::sourceThenOurs:
        return fallingBackLabel(numberSourceName(entries, source.id), kind);
    case NumberLead::Kind::formula:
        // Goes on to the return below, which looks the formula up by its source id rather than its
        // bare one; a formula missing from entries shows as that source id.
        break;
    }
    return numberSourceName(entries, formulaNumberSourceId(source.id));
}

std::optional<QString> customNumberSourceLabel(const std::vector<NumberSourceChoice> &entries, const NumberLead &source,
                                               NumberKind kind)
{
    if (source.kind == NumberLead::Kind::ours)
        return std::nullopt;
    return numberSourceLabel(source, entries, kind);
}

} // namespace quorvel
