#pragma once

#include "app/sources/modules/module_manifest.h"

#include <QString>
#include <QUrl>

namespace quorvel {

// Whether the manifest's "addresses" name the host: a plain pattern names
// itself, "*.base" names base and every host under it (never "xbase", and
// never an IP address).
bool isAllowedHost(const ModuleManifest &manifest, const QString &host);

// Plain http goes only to this computer: "localhost", 127.0.0.0/8 and ::1.
bool isLoopbackHost(const QString &host);

// A host the manifest names, reached over https, or over http on loopback.
bool isAllowedAddress(const ModuleManifest &manifest, const QUrl &address);

} // namespace quorvel
