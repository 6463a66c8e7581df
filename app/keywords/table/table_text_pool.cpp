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
    share(row.day);
    share(row.source);
    share(row.dayBefore);
    share(row.ranking);
    share(row.rankingBefore);
    for (AppCard &card : row.leaders)
        share(card);
    for (auto &[source, number] : row.numbersBySource) {
        share(number.source);
        share(number.marketCode);
        share(number.phrase);
        share(number.day);
    }
}

} // namespace quorvel
