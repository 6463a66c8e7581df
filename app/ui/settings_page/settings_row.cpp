#include "app/ui/settings_page/settings_row.h"

namespace quorvel {

SettingsRow::SettingsRow(QVariant value, QString shownText, QList<MenuEntry> items, ChoiceHandler onChanged,
                         const QString &tooltip, int maxWidth, QWidget *parent)
    : DropdownPill(std::move(shownText), value, items, onChanged, tooltip, maxWidth, parent)
    , m_value(std::move(value))
    , m_items(std::move(items))
    , m_onChanged(std::move(onChanged))
{
    // A narrow page gives the box less than its greatest width: it cuts its text there.
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
}

bool SettingsRow::pick(const QVariant &value)
{
    for (const MenuEntry &item : std::as_const(m_items))
        if (item.enabled && !item.header && item.value == value) {
            if (m_onChanged)
                m_onChanged(value);
            return true;
        }
    return false;
}

} // namespace quorvel
