#pragma once
// The market of a search as a 36-pixel button: the market's flag and short text and an
// expand mark; its menu lists the store's markets by country name, the current one kept
// even when the store no longer has it.
#include "app/core/util/enums.h"
#include "app/ui/controls/dropdown_pill.h"

namespace quorvel {

class MarketFlagPicker : public DropdownPill
{
    Q_OBJECT
public:
    static constexpr int pickerHeight = 36;

    MarketFlagPicker(EStore store, const QString &current, std::function<void(const QString &)> onChange,
                     QWidget *parent = nullptr);

    QString current() const { return m_current; }
    // The codes the menu offers, in its order.
    QStringList offeredCodes() const { return m_codes; }

    QSize sizeHint() const override;

private:
    QString m_current;
    QStringList m_codes;
};

// The store's market codes sorted by their menu text, with `current` added when missing.
QStringList marketPickerCodes(EStore store, const QString &current);

} // namespace quorvel
