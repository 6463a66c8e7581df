#pragma once

#include "app/core/records/domain_records.h"
#include "app/core/util/enums.h"
#include "app/sources/markets/market.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace quorvel {

// Fixed pieces of the English prompts; a prompt that uses one produces exactly these
// characters.

// The opening line of a prompt about the store's search.
QString storeRoleText(EStore store);
// What a brand is, for the store's prompts; without a store (the chat) it spans them all.
QString brandDefinition(std::optional<EStore> store);
// Three lines on the form of a keyword; without a store they speak of "its store".
QStringList keywordFormRules(std::optional<EStore> store);
// How phrases of the market are written: its main language, the way its people search.
QString marketLanguageRule(const Market &market);
// The rule of the "meaning" field, in the named language.
QString meaningRule(const QString &languageName);
// The English name of one of the thirteen meaning languages; any other code is English.
QString languageName(const QString &code);
// One or two lines describing the app or idea.
QString appPromptLines(const TrackedApp &app);
// Each item on its own line after "- ".
QString bulletLines(const QStringList &items);

} // namespace quorvel
