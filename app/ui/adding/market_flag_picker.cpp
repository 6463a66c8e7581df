/*
 * Builds the sorted list of market codes for a store and shows it as a dropdown button. Codes are
 * gathered and ordered first, then turned into menu entries that carry the bare code as their
 * value, so a choice comes back as a code and never as the shown text.
 */
#include "app/ui/adding/market_flag_picker.h"

#include "app/sources/markets/market_names.h"
#include "app/sources/markets/market_tables.h"
#include "app/ui/keywords/market_label.h"

#include <QCollator>

#include <algorithm>

namespace quorvel {

namespace {

QList<MenuEntry> entriesOf(const QStringList &codes)
{
    QList<MenuEntry> entries;
    for (const QString &code : codes)
        entries.append(MenuEntry{.text = marketFlagAndName(code),
                                 .value = code,
                                 .enabled = true,
                                 .hint = {},
                                 .dividerBefore = false,
                                 .icon = std::nullopt});
    return entries;
}

} // namespace

QStringList marketPickerCodes(EStore store, const QString &current)
{
    QStringList codes;
    for (const Market &market : marketsOfStore(store))
        codes.append(market.code);
    // An empty current adds no entry, and one the store already lists is not added twice.
    if (!current.isEmpty() && !codes.contains(current))
        codes.append(current);
    // By the country's name as the menu shows it, in the language of the interface.
    QCollator collator;
    // Stable, so codes whose names compare equal keep the order in which they were gathered.
    std::stable_sort(codes.begin(), codes.end(), [&collator](const QString &a, const QString &b) {
        return collator.compare(countryDisplayName(a), countryDisplayName(b)) < 0;
    });
    return codes;
}

// The code list is worked out twice from the same arguments: the base class needs the entries
// before m_codes exists, and offeredCodes() must match the menu.
MarketFlagPicker::MarketFlagPicker(EStore store, const QString &current, std::function<void(const QString &)> onChange,
                                   QWidget *parent)
    : DropdownPill(
          marketFlag(current) + QStringLiteral("  ") + marketShortText(current), current,
          entriesOf(marketPickerCodes(store, current)),
          [onChange = std::move(onChange)](const QVariant &chosen) {
              // Calling an empty std::function would throw, so a picker without a callback ignores
              // the choice.
              if (onChange)
                  onChange(chosen.toString());
          },
          QString(), 120, parent)
    , m_current(current)
    , m_codes(marketPickerCodes(store, current))
{
    setObjectName(QStringLiteral("marketFlagPicker"));
    setFixedHeight(pickerHeight);
}

QSize MarketFlagPicker::sizeHint() const
{
    return QSize(DropdownPill::sizeHint().width(), pickerHeight);
}

} // namespace quorvel
