#pragma once
// The note asked when keywords are hidden: one keyword's own note to edit, or one empty
// note for several. Gives the text as typed, or nothing when cancelled; the caller trims
// it and keeps each keyword's note for an empty note of several.
#include "app/core/records/row_records.h"

#include <qcoro/qcorotask.h>

#include <QString>

#include <optional>
#include <vector>

class QWidget;

namespace quorvel {

class AppDialog;
class DialogLayer;

// The dialog's panel and its layer over the context's window, not yet shown.
DialogLayer *buildKeywordNoteDialog(QWidget *context, const std::vector<DBKeywordItem> &keywords);

QCoro::Task<std::optional<QString>> showKeywordNoteDialog(QWidget *context, std::vector<DBKeywordItem> keywords);

} // namespace quorvel
