#pragma once
// Carries out the actions on keyword rows over the keyword services: each asks what it
// must first (a note, a confirmation, a dialog), changes only the keywords of the rows,
// and ends every failure in a notice. Hiding and deleting drop the selection first when
// it is among the keywords.
#include "app/ui/keywords/keyword_row_actions.h"
#include "app/ui/keywords/keyword_row_services.h"

#include <QPoint>

class QWidget;

namespace quorvel {

class KeywordPicks;

// Runs one action for the rows; nothing for no rows or without an open app.
QCoro::Task<void> runKeywordRowAction(QWidget *context, KeywordRowServices services, KeywordRowAction action,
                                      std::vector<KeywordRow> rows);

// Opens the row menu at the point of the context's window and runs the action picked,
// while the context is still shown.
QCoro::Task<void> runKeywordRowMenu(QWidget *context, KeywordRowServices services, QPoint windowPosition,
                                    std::vector<KeywordRow> rows, const KeywordPicks &picks,
                                    QList<TaskRecord> scanTasks, bool canBring);

// Stars (or unstars) the keywords whose mark differs; nothing when none does.
QCoro::Task<void> setKeywordsStarred(KeywordRowServices services, std::vector<TrackedKeyword> keywords, bool starred);
// Stars all when any is not starred, else takes every star away.
QCoro::Task<void> toggleKeywordsStarred(KeywordRowServices services, std::vector<TrackedKeyword> keywords);
QCoro::Task<void> hideKeywordRows(KeywordRowServices services, std::vector<TrackedKeyword> keywords, bool hidden,
                                  std::optional<QString> note);
QCoro::Task<void> deleteKeywordRows(KeywordRowServices services, std::vector<TrackedKeyword> keywords);
void scanKeywordRows(const KeywordRowServices &services, const std::vector<TrackedKeyword> &keywords);
// Asks before deleting: true only for the confirm button.
QCoro::Task<bool> confirmDeleteKeywords(QWidget *context, std::vector<TrackedKeyword> keywords);
// Gives the keyword the phrase; false, with a notice, when its market tracks that
// phrase already.
QCoro::Task<bool> rephraseKeywordRow(KeywordRowServices services, TrackedKeyword keyword, QString text);
// Opens the store's search page of the keyword's phrase in its market.
void openKeywordInStore(const KeywordRowServices &services, const TrackedKeyword &keyword);

} // namespace quorvel
