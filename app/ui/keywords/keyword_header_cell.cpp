/*
 * Builds header cells whose sort state lives in the workspace, not in the cell. A press asks the
 * workspace to sort; the cell takes its new state when shownRowsChanged arrives, so a change made
 * elsewhere reaches it the same way. The column and source variants differ in how they decide that
 * they are the active one, and share the sizing and the connection.
 */
#include "app/ui/keywords/keyword_header_cell.h"

#include "app/keywords/table/keyword_workspace.h"
#include "app/texts/translation_settings.h"
#include "app/texts/translations.h"
#include "app/ui/controls/sortable_header.h"
#include "app/ui/marks/hover_hint.h"

#include <QPointer>

namespace quorvel {

namespace {

// Sizes the cell and keeps its sort state on the workspace's order.
SortableHeader *followOrder(SortableHeader *cell, KeywordWorkspace &workspace, std::function<bool()> active,
                            const QString &tooltip, std::optional<int> width)
{
    if (!tooltip.isEmpty())
        new HoverHint(cell, tooltip);
    if (width)
        cell->setFixedWidth(*width);
    else
        cell->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // The guarded pointer turns null once the workspace is destroyed. With the cell as the
    // connection's context, the lambda also stops running when the cell goes.
    QPointer<KeywordWorkspace> source = &workspace;
    QObject::connect(&workspace, &KeywordWorkspace::shownRowsChanged, cell, [cell, source, active] {
        if (source)
            cell->setSort(active(), source->sort().sortAscending);
    });
    return cell;
}

} // namespace

QString numberColumnLabel(NumberKind kind, const std::optional<QString> &leadShortLabel)
{
    const auto &columns = texts::currentTranslations().keywords().columns();
    // Any kind other than difficulty gets the volume label.
    const QString label = kind == NumberKind::difficulty ? columns.difficulty() : columns.volume();
    if (!leadShortLabel)
        return label;
    return label + QStringLiteral(" · ") + *leadShortLabel;
}

SortableHeader *keywordHeaderCell(KeywordWorkspace &workspace, const QString &label, KeywordColumn column,
                                  const QString &tooltip, bool endAligned, std::optional<int> width)
{
    QPointer<KeywordWorkspace> source = &workspace;
    const auto active = [source, column] { return source && source->sort().sortKey == column; };
    // The cell is made without a parent, so the caller has to put it into a layout or give it one.
    // It gets the current order here, as the signal reports only later changes.
    auto *cell = new SortableHeader(
        label, active(), workspace.sort().sortAscending,
        [source, column] {
            if (source)
                source->setKeywordSort(column);
        },
        endAligned);
    return followOrder(cell, workspace, active, tooltip, width);
}

SortableHeader *sourceHeaderCell(KeywordWorkspace &workspace, const QString &label, const QString &sourceId,
                                 NumberKind kind, const QString &tooltip, std::optional<int> width)
{
    QPointer<KeywordWorkspace> source = &workspace;
    // All source columns share the key KeywordColumn::source, so the key alone would mark every
    // one of them active; kind and id together pick one. The id is captured by value because the
    // lambdas outlive this call.
    const auto active = [source, sourceId, kind] {
        return source && source->sort().sortKey == KeywordColumn::source &&
            source->sort().sortSource == SourcePick{kind, sourceId};
    };
    auto *cell = new SortableHeader(
        label, active(), workspace.sort().sortAscending,
        [source, sourceId, kind] {
            if (source)
                source->setSourceSort(sourceId, kind);
        },
        true);
    return followOrder(cell, workspace, active, tooltip, width);
}

SortableHeader *keywordTableHeaderCell(KeywordWorkspace &workspace, KeywordHeaderColumn column, const QString &label)
{
    // Every column but market sorts by keyword. Without a width these cells stretch, and their
    // labels are not end-aligned as the number columns' are.
    const KeywordColumn sorted = column == KeywordHeaderColumn::market ? KeywordColumn::market : KeywordColumn::keyword;
    return keywordHeaderCell(workspace, label, sorted, {}, false);
}

} // namespace quorvel
