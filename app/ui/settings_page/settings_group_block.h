#pragma once

// The block of one group of a settings section: a heading line of its title and trailing
// piece, its rows in a panel with dividers between them, and its note.

#include "app/ai/settings/settings_records.h"

#include <QWidget>

namespace quorvel {

class WrappedLabel;
class RowsPanel;

class SettingsGroupBlock : public QWidget
{
    Q_OBJECT

public:
    static constexpr int headingMinHeight = 28;

    explicit SettingsGroupBlock(const SettingsGroup &group, QWidget *parent = nullptr);

    // Null when the group draws none.
    QWidget *headingLine() const { return m_heading; }
    RowsPanel *rowsPanel() const { return m_panel; }
    QList<QWidget *> rowPieces() const { return m_rowPieces; }
    WrappedLabel *note() const { return m_note; }

private:
    QWidget *m_heading = nullptr;
    RowsPanel *m_panel = nullptr;
    QList<QWidget *> m_rowPieces;
    WrappedLabel *m_note = nullptr;
};

} // namespace quorvel
