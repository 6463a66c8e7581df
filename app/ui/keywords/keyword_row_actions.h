#pragma once
// The actions offered on keyword rows, in their order, and the scan task that already
// covers a set of rows.
#include "app/core/tasks/task_record.h"
#include "app/core/util/enums.h"
#include "app/keywords/numbers/keyword_row.h"

#include <QList>

#include <optional>
#include <vector>

namespace quorvel {

// `export` and `delete` are words of C++: their members carry a trailing "_".
enum class KeywordRowAction {
    star,
    unstar,
    hide,
    unhide,
    scan,
    bring,
    addTo,
    copyPhrases,
    copyTable,
    export_,
    delete_
};

QString keywordRowActionLabel(KeywordRowAction action);

// `canBring`: the app has more than one market and some of the rows' keywords can go to
// another, with the markets an AI or a shared language opens.
QList<KeywordRowAction> keywordRowActionsFor(const std::vector<KeywordRow> &rows, bool canBring);

// The first scan task holding the first row's keyword, provided every row's keyword is
// in some task; keywords are matched by uid.
std::optional<TaskRecord> scanTaskCoveringRows(const std::vector<KeywordRow> &rows, const QList<TaskRecord> &scanTasks);

} // namespace quorvel
