/*
 * Replaces equal strings with one shared copy by looking each up in a set of texts seen so far.
 * The first arrival becomes the kept copy, and later ones take over its buffer through Qt's
 * implicit sharing. The record overloads pass their members down to the simpler ones. Nothing here
 * removes a text, so the set keeps growing while new texts arrive.
 */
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
    // A list whose texts are already the kept ones stays shared with its copies: writing
    // through it would copy the list for nothing.
    for (qsizetype i = 0; i < texts.size(); ++i) {
        // This reference points into the list and may dangle once texts[i] detaches it, so it must
        // not be read after that write.
        const QString &text = texts.at(i);
        if (text.isEmpty())
            continue;
        const auto kept = m_texts.constFind(text);
        if (kept == m_texts.constEnd())
            m_texts.insert(text);
        else if (kept->constData() != text.constData())
            texts[i] = *kept;
    }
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
