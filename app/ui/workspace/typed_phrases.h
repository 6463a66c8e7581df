#pragma once
// The phrases typed or pasted into the add line, added to markets of the open app.
#include <qcoro/qcorotask.h>

#include <QString>
#include <QStringList>

#include <functional>

namespace quorvel {

class NoticeService;

// Adds phrases as keywords of an app in markets, marked as brand phrases when `brand` is
// set; gives how many rows it wrote.
using AddPhrasesCall =
    std::function<QCoro::Task<int>(QString appId, QStringList phrases, QStringList markets, bool brand)>;

// The parts of the text between line breaks, commas (also the full-width and ideographic
// ones) and semicolons, trimmed, the empty ones dropped, in their order.
QStringList splitTypedPhrases(const QString &text);

// How many of the phrases are too long to be a keyword once their white space is folded.
int overlongPhraseCount(const QStringList &phrases);

struct TypedPhrasesOutcome
{
    bool attempted = false; // some phrase was there to add
    bool failed = false;
    int added = 0;
};

// Adds the text's phrases to the markets and says what came of it: the count written,
// that nothing new was added, or the error; the phrases too long to keep are counted in
// the notice instead of being dropped unsaid. No phrase: nothing and no notice.
QCoro::Task<TypedPhrasesOutcome> addTypedPhrases(AddPhrasesCall add, NoticeService *notices, QString appId,
                                                 QString text, QStringList markets);

} // namespace quorvel
