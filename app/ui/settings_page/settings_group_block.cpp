/*
 * Builds the widgets of one settings group in a single pass of the constructor, top to bottom:
 * heading line, panel of rows, note. A part the group does not call for is not made, and its
 * member stays null or, for the row list, empty. The rows come from the group's own builders and
 * are handed to the panel together with the indents of the dividers between them.
 */
#include "app/ui/settings_page/settings_group_block.h"

#include "app/ui/core/wrapped_label.h"
#include "app/ui/settings_page/rows_panel.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace quorvel {

SettingsGroupBlock::SettingsGroupBlock(const SettingsGroup &group, QWidget *parent) : QWidget(parent)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    if (drawsHeadingRow(group)) {
        m_heading = new QWidget;
        m_heading->setMinimumHeight(headingMinHeight);
        auto *line = new QHBoxLayout(m_heading);
        line->setContentsMargins(0, 0, 0, 0);
        auto *title = new WrappedLabel(13, 600, PaletteRole::text);
        title->setRichText(group.heading.toHtmlEscaped());
        line->addWidget(title, 1);
        if (group.trailing)
            if (QWidget *trailing = group.trailing(m_heading))
                line->addWidget(trailing, 0, Qt::AlignVCenter);
        column->addWidget(m_heading);
    }
    if (!group.entries.empty()) {
        QList<int> dividerIndents;
        for (std::size_t i = 0; i < group.entries.size(); ++i) {
            // The indent is asked of the row above the divider, so three rows give two indents,
            // from entries 0 and 1.
            if (i > 0)
                dividerIndents.append(dividerInset(group, i - 1).value_or(RowsPanel::noDivider));
            QWidget *row = group.entries[i].row ? group.entries[i].row(nullptr) : nullptr;
            // An empty widget stands in where an entry has no builder or the builder gives null,
            // so rows and indents stay in step.
            if (!row)
                row = new QWidget;
            m_rowPieces.append(row);
        }
        m_panel = new RowsPanel(m_rowPieces, dividerIndents);
        column->addWidget(m_panel);
    }
    if (group.foot) {
        m_note = new WrappedLabel(12, 400, PaletteRole::textSecondary, 1.45);
        m_note->setRichText(group.foot->toHtmlEscaped());
        column->addWidget(m_note);
    }
}

} // namespace quorvel
