#pragma once

#include <QString>

namespace quorvel {

// Whether the text is a JSON array of texts, checked without building it: a stored
// ranking that does not read is told from one that does before it is decoded.
bool readsAsTextList(QStringView text);

} // namespace quorvel
