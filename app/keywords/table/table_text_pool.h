#pragma once

#include "app/keywords/numbers/keyword_row.h"

#include <QSet>

namespace quorvel {

// One copy of each text for a table pass: rows holding the same store id, title, market, day
// or source share one string instead of each keeping its own. A table holds thousands of
// rankings drawn from the same few thousand apps, so this is most of its memory, and copies
// of rows then touch a few hot strings instead of thousands of cold ones.
class TableTextPool
{
public:
    void share(QString &text);
    void share(std::optional<QString> &text);
    void share(QStringList &texts);
    void share(AppCard &card);
    void share(KeywordRow &row);

private:
    QSet<QString> m_texts;
};

} // namespace quorvel
