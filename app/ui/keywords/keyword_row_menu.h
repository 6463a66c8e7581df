#pragma once
// The menu of keyword rows, opened with a right click at the pointer: a header with the
// count when it acts on more than one row, then the actions that fit the rows. A click on
// a picked row acts on every picked row; on another row on that row alone.
#include "app/ui/controls/app_menu.h"
#include "app/ui/keywords/keyword_row_actions.h"

#include <qcoro/qcorotask.h>

namespace quorvel {

class KeywordPicks;

struct KeywordRowMenuChoice
{
    KeywordRowAction action;
    std::vector<KeywordRow> rows;
};

// What the menu acts on: the rows given, or every picked row (in the current rows' order)
// when each given row is picked.
std::vector<KeywordRow> keywordRowMenuRows(const std::vector<KeywordRow> &rows, const KeywordPicks &picks,
                                           const std::vector<KeywordRow> &currentRows);

// The menu's lines for the rows: the header (disabled, no value) when there are two or
// more, then one per action; `scan` disabled while a task already covers the rows,
// `export` disabled until its dialog exists.
QList<MenuEntry> keywordRowMenuEntries(const std::vector<KeywordRow> &rows, const QList<TaskRecord> &scanTasks,
                                       bool canBring);

// Opens the menu at the point of the context's window; gives the action picked with its
// rows, or nothing when dismissed, when no action fits, or when the context went away.
QCoro::Task<std::optional<KeywordRowMenuChoice>>
showKeywordRowMenu(QWidget *context, QPoint windowPosition, std::vector<KeywordRow> rows, const KeywordPicks &picks,
                   std::vector<KeywordRow> currentRows, QList<TaskRecord> scanTasks, bool canBring);

} // namespace quorvel
