/*
 * Passes the repeated texts of one row to the inherited share overloads, so that equal texts
 * across the rows of a table end up as one string.
 */
#include "app/keywords/table/table_text_pool.h"

namespace quorvel {

void TableTextPool::share(KeywordRow &row)
{
    DBKeywordItem &keyword = row.keyword;
    share(keyword.appId);
    share(keyword.marketCode);
    share(keyword.phrase);
    share(keyword.origin);
    share(keyword.proof);
    share(keyword.meaningLang);
    // A row without a search part skips this block, so editSearch is called only where there is a
    // part to edit.
    if (row.searchPart) {
        KeywordSearchPart &search = row.editSearch();
        share(search.day);
        share(search.source);
        share(search.dayBefore);
        share(search.ranking);
        share(search.rankingBefore);
        for (AppCard &card : search.leaders)
            share(card);
    }
    for (auto &[source, number] : row.numbersBySource) {
        share(source); // an equal text: the map's order stays
        share(number.day);
    }
}

} // namespace quorvel
