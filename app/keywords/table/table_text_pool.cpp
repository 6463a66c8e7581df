#include "app/keywords/table/table_text_pool.h"

namespace quorvel {

void TableTextPool::share(QString &text)
{
    if (text.isEmpty())
        return;
    const auto kept = m_texts.constFind(text);
    if (kept == m_texts.constEnd())
        m_texts.insert(text);
    else
        text = *kept;
}

void TableTextPool::share(std::optional<QString> &text)
{
    if (text)
        share(*text);
}

void TableTextPool::share(QStringList &texts)
{
    for (QString &text : texts)
        share(text);
}

void TableTextPool::share(AppCard &card)
{
    share(card.id);
    share(card.name);
    share(card.subtitle);
    share(card.developer);
    share(card.iconUrl);
    share(card.storeUrl);
    share(card.genre);
}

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
