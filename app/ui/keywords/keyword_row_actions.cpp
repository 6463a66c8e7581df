/*
 * Decides which actions a set of keyword rows gets, what each is called in the current language,
 * and whether scan tasks already hold the rows' keywords. The list of actions follows from two
 * facts that must be true of every row, hidden and starred, plus the caller's word on whether
 * keywords can be brought elsewhere. The functions keep no state of their own.
 */
#include "app/ui/keywords/keyword_row_actions.h"

#include "app/texts/translation_settings.h"
#include "app/texts/translations.h"

#include <algorithm>

namespace quorvel {

QString keywordRowActionLabel(KeywordRowAction action)
{
    const auto &keywords = texts::currentTranslations().keywords();
    const auto &actions = keywords.actions();
    switch (action) {
    case KeywordRowAction::star:
        return keywords.favorites().star();
    case KeywordRowAction::unstar:
        return keywords.favorites().unstar();
    case KeywordRowAction::hide:
        return actions.hide();
    case KeywordRowAction::unhide:
        return keywords.hidden().targetAgain();
    case KeywordRowAction::scan:
        return actions.scan();
    case KeywordRowAction::bring:
        return actions.bring();
    case KeywordRowAction::addTo:
        return actions.addTo();
    case KeywordRowAction::copyPhrases:
        return actions.copyPhrases();
    case KeywordRowAction::copyTable:
        return actions.copyTable();
    case KeywordRowAction::export_:
        return actions.export_();
    case KeywordRowAction::delete_:
        return actions.delete_();
    }
    return {};
}

QList<KeywordRowAction> keywordRowActionsFor(const std::vector<KeywordRow> &rows, bool canBring)
{
    if (rows.empty())
        return {};
    // True for an empty list as well, which is why empty rows return above.
    const bool allHidden =
        std::all_of(rows.begin(), rows.end(), [](const KeywordRow &row) { return row.keyword.muted; });
    // One unstarred row among several is enough to offer star instead of unstar.
    const bool allStarred =
        std::all_of(rows.begin(), rows.end(), [](const KeywordRow &row) { return row.keyword.favorite; });
    QList<KeywordRowAction> actions;
    // Star, unstar and bring are left out when every row is hidden; a mix of hidden and shown rows
    // can still get them and offers hide.
    if (!allHidden)
        actions.append(allStarred ? KeywordRowAction::unstar : KeywordRowAction::star);
    actions.append(allHidden ? KeywordRowAction::unhide : KeywordRowAction::hide);
    actions.append(KeywordRowAction::scan);
    if (!allHidden && canBring)
        actions.append(KeywordRowAction::bring);
    actions.append({KeywordRowAction::addTo, KeywordRowAction::copyPhrases, KeywordRowAction::copyTable,
                    KeywordRowAction::export_, KeywordRowAction::delete_});
    return actions;
}

std::optional<TaskRecord> scanTaskCoveringRows(const std::vector<KeywordRow> &rows, const QList<TaskRecord> &scanTasks)
{
    std::optional<TaskRecord> first;
    for (const KeywordRow &row : rows) {
        const auto found = std::find_if(scanTasks.begin(), scanTasks.end(), [&](const TaskRecord &task) {
            return task.keywordIds.contains(row.keyword.uid);
        });
        // One uncovered row makes the whole answer empty, even after earlier rows were found.
        if (found == scanTasks.end())
            return std::nullopt;
        // Rows may be covered by different tasks: A in task 1 and B in task 2 gives task 1.
        if (!first)
            first = *found;
    }
    return first;
}

} // namespace quorvel
