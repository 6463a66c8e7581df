#pragma once

#include "app/core/records/domain_records.h"

#include <QSet>
#include <QStringList>

#include <optional>

namespace quorvel {

// One copy of each text: records holding the same store id, title, market or day share one
// string instead of each keeping its own. Stored searches draw their rankings and leaders
// from the same few thousand apps, so thousands of decoded readings hold mostly the same
// texts.
class SharedTexts
{
public:
    void share(QString &text);
    void share(std::optional<QString> &text);
    void share(QStringList &texts);
    void share(AppCard &card);
    void share(SearchSnapshot &snapshot);

private:
    QSet<QString> m_texts;
};

} // namespace quorvel
