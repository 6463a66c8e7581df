/*
 * Turns a right click on keyword rows into a chosen action and the rows it applies to. The rows
 * are widened to the picks where that fits, the menu lines are built from them, and the picked
 * line's value is turned back into an action after the menu closes. What depends on the picks is
 * settled before the wait for the menu, so later changes to them do not alter the choice.
 */
#include "app/ui/keywords/keyword_row_menu.h"

#include "app/texts/translation_settings.h"
#include "app/texts/translations.h"
#include "app/ui/keywords/keyword_picks.h"

#include <QPointer>

#include <algorithm>

namespace quorvel {

std::vector<KeywordRow> keywordRowMenuRows(const std::vector<KeywordRow> &rows, const KeywordPicks &picks,
                                           const std::vector<KeywordRow> &currentRows)
{
    // all_of is true for an empty list, so without the emptiness test no rows would stand for
    // every picked row.
    const bool allPicked = !rows.empty() &&
        std::all_of(rows.begin(), rows.end(), [&](const KeywordRow &row) { return picks.isPicked(row.keyword.uid); });
    return allPicked ? picks.pickedKeywordRows(currentRows) : rows;
}

QList<MenuEntry> keywordRowMenuEntries(const std::vector<KeywordRow> &rows, const QList<TaskRecord> &scanTasks,
                                       bool canBring)
{
    const QList<KeywordRowAction> actions = keywordRowActionsFor(rows, canBring);
    QList<MenuEntry> entries;
    if (actions.isEmpty())
        return entries;
    if (rows.size() > 1)
        entries.append(
            {texts::currentTranslations().keywords().actions().picked({qint64(rows.size())}), QVariant(), false});
    const bool covered = scanTaskCoveringRows(rows, scanTasks).has_value();
    // The value is the action's number, which the choice is cast back from; scan alone can be
    // disabled here.
    for (const KeywordRowAction action : actions)
        entries.append({keywordRowActionLabel(action), QVariant::fromValue(int(action)),
                        !(action == KeywordRowAction::scan && covered)});
    return entries;
}

QCoro::Task<std::optional<KeywordRowMenuChoice>>
showKeywordRowMenu(QWidget *context, QPoint windowPosition, std::vector<KeywordRow> rows, const KeywordPicks &picks,
                   std::vector<KeywordRow> currentRows, QList<TaskRecord> scanTasks, bool canBring)
{
    std::vector<KeywordRow> acted = keywordRowMenuRows(rows, picks, currentRows);
    QList<MenuEntry> entries = keywordRowMenuEntries(acted, scanTasks, canBring);
    if (entries.isEmpty() || !context)
        co_return std::nullopt;
    QPointer<QWidget> page = context;
    // With a window of 1000 by 700 and the pointer at 300, 200, the anchor gets 300, 200, 700 and
    // 500.
    const QSize view = context->window()->size();
    // A point anchor: the menu opens at the pointer.
    const MenuAnchor anchor{windowPosition.x(), windowPosition.y(), view.width() - windowPosition.x(),
                            view.height() - windowPosition.y()};
    const std::optional<QVariant> picked = co_await showMenuAt(context, entries, anchor);
    // A line without a value, like the header, yields no choice; the page may also have been
    // destroyed or hidden meanwhile.
    if (!picked || !picked->isValid() || !page || !page->isVisible())
        co_return std::nullopt;
    co_return KeywordRowMenuChoice{KeywordRowAction(picked->toInt()), std::move(acted)};
}

} // namespace quorvel
