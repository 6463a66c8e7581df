#pragma once

#include <QString>

namespace quorvel {

// Shows a failure to the user as an error notice of the running services (the
// diagnostics line when no services run).
void showErrorNotice(const QString &text);

} // namespace quorvel
