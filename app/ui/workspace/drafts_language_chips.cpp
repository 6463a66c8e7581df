/*
 * Turns markets grouped by listing key into a wrapping row of chips. languageChipFace works out
 * what a chip shows from its group, the counts and the selection; the class keeps all three, so a
 * change to one can be combined with the other two. setMarkets makes the chips anew, while
 * setCounts and setSelected change them in place. m_groups and m_chips share their indexes, which
 * rebuild keeps in step.
 */
#include "app/ui/workspace/drafts_language_chips.h"

#include "app/keywords/drafts/chosen_export.h"
#include "app/texts/translation_settings.h"
#include "app/texts/translations.h"
#include "app/ui/keywords/market_label.h"
#include "app/ui/keywords/wrap_layout.h"

namespace quorvel {

LanguageChipFace languageChipFace(const QStringList &group, const std::map<QString, int> &counts,
                                  const std::optional<QString> &selectedMarket)
{
    LanguageChipFace face;
    // An empty group gets the default face, as front() below needs at least one market.
    if (group.isEmpty())
        return face;
    QString flags;
    for (const QString &code : group) {
        flags += marketFlag(code);
        const auto count = counts.find(code);
        // A market without a count adds nothing: counts of 3 and 4 and a missing one give 7.
        if (count != counts.end())
            face.count += count->second;
    }
    const QString language = marketLanguageLabel(group.front());
    face.label = flags + QStringLiteral("  ") + language;
    face.tooltip = texts::currentTranslations().drafts().languageChipHint(
        {.countries = countryNamesText(group), .language = language});
    face.selected = selectedMarket && group.contains(*selectedMarket);
    // With markets A and B in the group and B selected, a tap gives B again, not A.
    face.tapMarket = face.selected ? *selectedMarket : group.front();
    return face;
}

DraftsLanguageChips::DraftsLanguageChips(SelectionAction onSelect, QWidget *parent)
    : QWidget(parent)
    , m_onSelect(std::move(onSelect))
{
    auto *wrap = new WrapLayout(spacing, spacing, this);
    wrap->setContentsMargins(0, 0, 0, 0);
}

void DraftsLanguageChips::setMarkets(const QStringList &markets)
{
    m_groups.clear();
    for (const auto &[key, codes] : groupMarketsByListingKey(markets))
        m_groups.append(codes);
    // Counts and a selection set earlier are kept and go into the new chips, so the setters may be
    // called in any order.
    rebuild();
}

void DraftsLanguageChips::setCounts(const std::map<QString, int> &counts)
{
    m_counts = counts;
    for (int i = 0; i < m_chips.size(); ++i)
        m_chips[i]->setCount(languageChipFace(m_groups[i], m_counts, m_selected).count);
}

void DraftsLanguageChips::setSelected(const std::optional<QString> &marketCode)
{
    m_selected = marketCode;
    for (int i = 0; i < m_chips.size(); ++i)
        m_chips[i]->setSelected(languageChipFace(m_groups[i], m_counts, m_selected).selected);
}

void DraftsLanguageChips::rebuild()
{
    qDeleteAll(m_chips);
    m_chips.clear();
    for (int i = 0; i < m_groups.size(); ++i) {
        const LanguageChipFace face = languageChipFace(m_groups[i], m_counts, m_selected);
        // The tap asks the face again: the selection may have moved since the chip was made.
        auto *chip = new MarketChip(face.label, face.count, face.tooltip, face.selected, [this, i] {
            // The tap only reports the market; m_selected changes in setSelected alone.
            if (m_onSelect && i < m_groups.size())
                m_onSelect(languageChipFace(m_groups[i], m_counts, m_selected).tapMarket);
        });
        chip->setObjectName(QStringLiteral("languageChip"));
        layout()->addWidget(chip);
        m_chips.append(chip);
    }
}

} // namespace quorvel
