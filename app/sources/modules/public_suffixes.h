#pragma once

#include <QString>

namespace quorvel {

// Whether a host name is a public suffix ("com", "co.uk", "github.io") by the
// system's list (/usr/share/publicsuffix). Without the list only single
// labels count.
bool isPublicSuffix(const QString &host);

} // namespace quorvel
