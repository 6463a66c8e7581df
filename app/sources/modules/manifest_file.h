#pragma once

#include "app/sources/modules/module_manifest.h"

#include <QString>

#include <variant>

namespace quorvel {

inline constexpr const char *manifestFileName = "quorvel-module.json";
inline constexpr qsizetype maxManifestBytes = 1024 * 1024;

// The manifest of a module folder, or the one-line reason it cannot be read,
// which always begins with the file's name.
std::variant<ModuleManifest, QString> readManifestFile(const QString &folder);

} // namespace quorvel
