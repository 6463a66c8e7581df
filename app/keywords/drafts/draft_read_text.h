#pragma once
// Why a stored draft did not read, in the app's language: the place in the document and
// what the reader wanted there, or the failure's own text.
#include <QString>

namespace quorvel {

// Why the stored draft of the page's language did not read: the key path of the document
// and what the reader wanted there when the document was at fault, else the failure's text.
struct DraftReadFailure
{
    QString path; // empty unless the document was at fault
    QString expected;
    QString message;
    bool operator==(const DraftReadFailure &) const = default;
};

QString draftReadFailureText(const DraftReadFailure &failure);
// The notice of a draft that did not read: that it did not, and why; another failure
// of the read as it says itself.
QString draftReadFailureNotice(const DraftReadFailure &failure);

} // namespace quorvel
