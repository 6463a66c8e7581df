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
        share(number.source);
        share(number.marketCode);
        share(number.phrase);
        share(number.day);
    }
}

} // namespace quorvel
