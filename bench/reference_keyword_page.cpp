/*
 * Copies keyword rows into a chain of model, sorting proxy and table view, and later takes that
 * chain down. The opening function reads all the rows first, closes the database, then fills the
 * model and puts the proxy and view on top. The returned struct holds the rows and the three
 * pointers, and close() has to be called on it because the model and proxy have no parent.
 */
#include "bench/reference_keyword_page.h"

#include "app/keywords/table/keyword_row_order.h"
#include "app/ui/keywords/keyword_table_line.h"
#include "bench/reference_keyword_rows.h"

#include <QHeaderView>
#include <QLayout>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QTableView>

#include <sqlite3.h>

namespace quorvel::bench {

namespace {

// The number is stored as an int, so the proxy compares by value and 9 sorts below 10. Without a
// value the item stays empty instead of showing 0.
QStandardItem *numberItem(std::optional<int> value)
{
    auto *item = new QStandardItem;
    if (value)
        item->setData(*value, Qt::DisplayRole);
    return item;
}

} // namespace

void ReferenceKeywordPage::close()
{
    // Goes from the top of the chain down, so nothing is left pointing at a deleted model. The
    // pointers are nulled afterwards, which makes a second call harmless.
    delete view;
    delete proxy;
    delete model;
    view = nullptr;
    proxy = nullptr;
    model = nullptr;
    rows.clear();
    rows.shrink_to_fit();
}

ReferenceKeywordPage openReferenceKeywordPage(const QString &file, const QString &appId, const VerdictRules &rules,
                                              QWidget *window)
{
    ReferenceKeywordPage opened;
    sqlite3 *db = nullptr;
    sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    opened.rows = readReferenceKeywordRows(db, appId, rules);
    sqlite3_close(db);
    opened.model = new QStandardItemModel(int(opened.rows.size()), 7);
    opened.model->setHorizontalHeaderLabels({"Keyword", "Country", "Rank", "Move", "Volume", "Difficulty", "Verdict"});
    for (int r = 0; r < int(opened.rows.size()); ++r) {
        const KeywordRow &row = opened.rows[size_t(r)];
        opened.model->setItem(r, 0, new QStandardItem(row.keyword.phrase));
        opened.model->setItem(r, 1, new QStandardItem(row.keyword.marketCode));
        opened.model->setItem(r, 2, numberItem(row.rank()));
        // Previous rank minus current rank, so a climb is positive: from 12 to 8 shows 4. If
        // either rank is absent the cell stays blank.
        opened.model->setItem(r, 3,
                              numberItem(row.rank() && row.rankBefore()
                                             ? std::optional<int>(*row.rankBefore() - *row.rank())
                                             : std::nullopt));
        opened.model->setItem(r, 4, numberItem(shownVolume(row)));
        opened.model->setItem(r, 5, numberItem(shownDifficulty(row)));
        opened.model->setItem(r, 6, new QStandardItem(enumName(row.verdict)));
    }
    opened.proxy = new QSortFilterProxyModel;
    opened.proxy->setSourceModel(opened.model);
    opened.proxy->setFilterKeyColumn(0);
    opened.proxy->setFilterCaseSensitivity(Qt::CaseInsensitive);
    opened.proxy->sort(4, Qt::DescendingOrder);
    opened.view = new QTableView(window);
    opened.view->setModel(opened.proxy);
    opened.view->verticalHeader()->setDefaultSectionSize(KeywordTableLine::lineHeight);
    window->layout()->addWidget(opened.view);
    opened.view->show();
    return opened;
}

} // namespace quorvel::bench
