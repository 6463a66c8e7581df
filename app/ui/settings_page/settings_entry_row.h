#pragma once

// A settings row: the heading of its title and description filling the row, then its
// control 14 apart; padded 18 at the sides, 44 at the left for a sub-option.

#include "app/ai/settings/settings_records.h"

#include <QWidget>

#include <functional>

namespace quorvel {

class SectionHeading;

class SettingsEntryRow : public QWidget
{
    Q_OBJECT

public:
    static constexpr int sidePadding = 18;
    static constexpr int indentedPadding = 44;
    static constexpr int verticalPadding = 12;
    static constexpr int controlGap = 14;

    SettingsEntryRow(const QString &title, const QString &description, QWidget *control, bool indented = false,
                     QWidget *parent = nullptr);

    SectionHeading *heading() const { return m_heading; }
    QWidget *control() const { return m_control; }

private:
    SectionHeading *m_heading;
    QWidget *m_control;
};

// One entry whose row is a SettingsEntryRow over a control made at each build.
SettingsEntry settingsEntryOf(QString id, QString title, QString description, std::function<QWidget *()> control,
                              bool indented = false);

} // namespace quorvel
