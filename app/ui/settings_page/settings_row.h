#pragma once

// The choice box most settings rows hold: a button showing the chosen value's text (one
// line, cut with an ellipsis at the greatest width) and an arrow; a click opens the menu
// of the items at the current value, and a pick runs the change with the picked value.

#include "app/ui/controls/dropdown_pill.h"

namespace quorvel {

class SettingsRow : public DropdownPill
{
    Q_OBJECT

public:
    static constexpr int defaultMaxWidth = 280;

    SettingsRow(QVariant value, QString shownText, QList<MenuEntry> items, ChoiceHandler onChanged,
                const QString &tooltip = QString(), int maxWidth = defaultMaxWidth, QWidget *parent = nullptr);

    QVariant value() const { return m_value; }
    const QList<MenuEntry> &items() const { return m_items; }
    // Picks as a click on the item of the value would (a value not among the enabled
    // items changes nothing).
    bool pick(const QVariant &value);

private:
    QVariant m_value;
    QList<MenuEntry> m_items;
    ChoiceHandler m_onChanged;
};

} // namespace quorvel
