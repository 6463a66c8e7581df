/*
 * Puts keyword rows on the clipboard as a list of phrases or as a table. With no rows both copy
 * functions return before they touch the clipboard, so its content stays.
 */
#include "app/keywords/ops/keyword_clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QSet>

namespace quorvel {

QStringList distinctPhrases(const std::vector<KeywordRow> &rows)
{
    QStringList phrases;
    // The set makes the test for repeats quick, while the list keeps the order.
    QSet<QString> seen;
    for (const auto &row : rows) {
        if (seen.contains(row.keyword.phrase))
            continue;
        seen.insert(row.keyword.phrase);
        phrases << row.keyword.phrase;
    }
    return phrases;
}

QString phrasesText(const std::vector<KeywordRow> &rows, ECopySeparator separator)
{
    return distinctPhrases(rows).join(separatorText(separator));
}

int copyPhrases(const std::vector<KeywordRow> &rows, ECopySeparator separator)
{
    if (rows.empty())
        return 0;
    QGuiApplication::clipboard()->setText(phrasesText(rows, separator));
    // Counts phrases, not rows: one phrase in three markets gives 1, where copyTable gives 3.
    return int(distinctPhrases(rows).size());
}

int copyTable(const KeywordTableContext &context, const std::vector<KeywordRow> &rows)
{
    if (rows.empty())
        return 0;
    QGuiApplication::clipboard()->setText(keywordRowsAsTsv(context, rows));
    return int(rows.size());
}

} // namespace quorvel
