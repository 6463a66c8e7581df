#include "app/ui/settings_page/settings_entry_row.h"

#include "app/ui/settings_page/section_heading.h"

#include <QHBoxLayout>

namespace quorvel {

SettingsEntryRow::SettingsEntryRow(const QString &title, const QString &description, QWidget *control, bool indented,
                                   QWidget *parent)
    : QWidget(parent)
    , m_heading(new SectionHeading(title, {.description = description}))
    , m_control(control)
{
    auto *line = new QHBoxLayout(this);
    line->setContentsMargins(indented ? indentedPadding : sidePadding, verticalPadding, sidePadding, verticalPadding);
    line->setSpacing(controlGap);
    line->addWidget(m_heading, 1);
    if (control)
        line->addWidget(control, 0, Qt::AlignVCenter);
}

SettingsEntry settingsEntryOf(QString id, QString title, QString description, std::function<QWidget *()> control,
                              bool indented)
{
    SettingsEntry entry;
    entry.key = std::move(id);
    entry.title = title;
    entry.description = description;
    entry.row = [title, description, control, indented](QWidget *parent) -> QWidget * {
        return new SettingsEntryRow(title, description, control(), indented, parent);
    };
    return entry;
}

} // namespace quorvel
