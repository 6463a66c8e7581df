#pragma once
// The reference side of the keyword pages' benchmarks: an app's rows read from the file with
// plain sqlite3 calls and built by the app's row builder (reference_keyword_rows), put in a
// QStandardItemModel (phrase to verdict, seven columns) and shown in a QTableView over a
// QSortFilterProxyModel sorted by volume.
#include "app/keywords/numbers/keyword_row.h"
#include "app/keywords/numbers/verdict_rules.h"

#include <QString>

#include <vector>

class QSortFilterProxyModel;
class QStandardItemModel;
class QTableView;
class QWidget;

namespace quorvel::bench {

struct ReferenceKeywordPage
{
    std::vector<KeywordRow> rows;
    QStandardItemModel *model = nullptr;
    QSortFilterProxyModel *proxy = nullptr;
    QTableView *view = nullptr;

    // Deletes the view, the proxy and the model and lets the rows go.
    void close();
};

// Reads the app's rows from `file` and shows them in a view added to `window`'s layout.
ReferenceKeywordPage openReferenceKeywordPage(const QString &file, const QString &appId, const VerdictRules &rules,
                                              QWidget *window);

} // namespace quorvel::bench
