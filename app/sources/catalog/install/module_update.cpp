#include "app/sources/catalog/install/module_update.h"

#include "app/sources/calls/module_texts.h"

#include <algorithm>
#include <map>

namespace quorvel {

ModuleFileChanges moduleFileChanges(const std::vector<std::pair<QString, QByteArray>> &installed,
                                    const std::vector<archive::ModuleArchiveFile> &version)
{
    std::map<QString, const QByteArray *> before;
    for (const auto &[path, bytes] : installed)
        before[path] = &bytes;
    ModuleFileChanges changes;
    for (const auto &[bytes, info] : version) {
        const QString path = QString::fromStdString(info.path);
        const auto found = before.find(path);
        if (found == before.end()) {
            changes.added.append(path);
            continue;
        }
        const QByteArray &old = *found->second;
        const bool same = old.size() == bytes.size() &&
            std::equal(bytes.span().begin(), bytes.span().end(),
                       reinterpret_cast<const archive::Byte *>(old.constData()));
        if (!same)
            changes.changed.append(path);
        before.erase(found);
    }
    for (const auto &[path, bytes] : before)
        changes.removed.append(path);
    changes.added.sort();
    changes.changed.sort();
    changes.removed.sort();
    return changes;
}

QString moduleChangesText(const ModuleFileChanges &changes, const QString &installedVersion)
{
    return moduleText("catalog.changes",
                      {{QStringLiteral("version"), installedVersion},
                       {QStringLiteral("added"), QString::number(changes.added.size())},
                       {QStringLiteral("changed"), QString::number(changes.changed.size())},
                       {QStringLiteral("removed"), QString::number(changes.removed.size())}});
}

} // namespace quorvel
