#pragma once

// The app's module folder as the installer uses it: a downloaded version is
// unpacked beside the installed one and only swapped in on the user's word.

#include "app/files/archive/module_archive.h"

#include <QString>

#include <vector>

namespace quorvel {

// Whether a module id may name a folder: not empty, not ".", no separator, no
// ".." and no control character.
bool isSafeModuleFolderName(const QString &id);

// "Modules/<id>": where a module installed from GitHub lives.
QString moduleInstallFolder(const QString &modulesFolder, const QString &id);
// "Modules/<id>.part": where a downloaded version waits for the confirmation.
QString modulePartFolder(const QString &modulesFolder, const QString &id);
// "Modules/<id>.old": where the installed version stands during the swap.
QString moduleAsideFolder(const QString &modulesFolder, const QString &id);

// Writes the unpacked files below the folder, made anew (an old one is removed
// first). Throws archive::CatalogError naming the file that could not be written;
// the folder is then removed.
void writeModuleFiles(const QString &folder, const std::vector<archive::ModuleArchiveFile> &files);

// Each file below the folder by its path with "/" (links are not followed), sorted.
std::vector<std::pair<QString, QByteArray>> readModuleFiles(const QString &folder);

// Removes the folder with its content; true when nothing of it is left.
bool removeModuleFolder(const QString &folder);

} // namespace quorvel
