#pragma once
// Why a stored draft did not read, in the app's language: the place in the document and
// what the reader wanted there, or the failure's own text.
#include "app/keywords/drafts/drafts_page_controller.h"

#include <QString>

namespace quorvel {

QString draftReadFailureText(const DraftReadFailure &failure);

} // namespace quorvel
