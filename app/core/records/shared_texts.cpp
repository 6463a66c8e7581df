#include "app/core/records/shared_texts.h"

namespace quorvel {

void SharedTexts::share(QString &text)
{
    if (text.isEmpty())
        return;
    const auto kept = m_texts.constFind(text);
    if (kept == m_texts.constEnd())
        m_texts.insert(text);
    else
        text = *kept;
}

void SharedTexts::share(std::optional<QString> &text)
{
    if (text)
        share(*text);
}

void SharedTexts::share(QStringList &texts)
{
    for (QString &text : texts)
        share(text);
}

void SharedTexts::share(AppCard &card)
{
    share(card.id);
    share(card.name);
    share(card.subtitle);
    share(card.developer);
    share(card.iconUrl);
    share(card.storeUrl);
    share(card.genre);
}

void SharedTexts::share(SearchSnapshot &snapshot)
{
    share(snapshot.phrase);
    share(snapshot.marketCode);
    share(snapshot.day);
    share(snapshot.source);
    share(snapshot.ranking);
    for (AppCard &card : snapshot.leaders)
        share(card);
}

} // namespace quorvel
