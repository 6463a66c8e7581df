#pragma once

// Version archives as GitHub serves them, made by the app's zip writer: every file of
// a module folder below one top folder, with extra entries for the faulty cases.

#include <QByteArray>
#include <QString>

#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace quorvel::test {

struct ZipExtra
{
    std::string name; // the whole entry name, top folder included
    QByteArray bytes;
    std::optional<std::string> linkTarget;
};

// The folder's files below "top/", then the extras; a changed file by its path replaces
// the folder's, a removed one is left out.
QByteArray moduleZip(const QString &folder, const std::string &top = "owner-repo-1a2b3c",
                     const std::vector<ZipExtra> &extras = {}, const std::map<QString, QByteArray> &changed = {},
                     const std::vector<QString> &removed = {});

// Each file below the folder by its relative path, with its bytes.
std::map<QString, QByteArray> folderTree(const QString &folder);

// A copy of a fixture module folder at `to`.
void copyFolder(const QString &from, const QString &to);

} // namespace quorvel::test
