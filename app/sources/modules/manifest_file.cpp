/*
 * Turns a module folder into a checked manifest or a one-line reason. The file is read up to a
 * limit, parsed with bounds and passed to readModuleManifest; BoundedJsonError and ManifestError
 * are caught here and become the returned text.
 */
#include "app/sources/modules/manifest_file.h"

#include "platform/json/bounded_json.h"

#include <QDir>
#include <QFile>

namespace quorvel {

std::variant<ModuleManifest, QString> readManifestFile(const QString &folder)
{
    const QString name = QString::fromLatin1(manifestFileName);
    QFile file(QDir(folder).filePath(name));
    if (!file.open(QIODevice::ReadOnly))
        return name + QStringLiteral(": ") + file.errorString();
    // One byte past the limit is enough to know it is too long.
    const QByteArray bytes = file.read(maxManifestBytes + 1);
    // A file of exactly 1,048,576 bytes still passes; one byte more is refused before any parsing.
    if (bytes.size() > maxManifestBytes)
        return name + QStringLiteral(" is larger than 1 MB");
    nlohmann::ordered_json value;
    try {
        value = parseBoundedJson(bytes, maxManifestBytes);
    } catch (const BoundedJsonError &error) {
        return name + QStringLiteral(" is not JSON: ") + error.message();
    }
    try {
        return readModuleManifest(value);
    } catch (const ManifestError &error) {
        return name + QStringLiteral(": ") + error.text();
    }
}

} // namespace quorvel
