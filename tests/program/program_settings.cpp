/*
 * Routes are set in memory first and reach the program only through the JSON written afterwards.
 */
#include "tests/program/program_settings.h"

#include "app/core/settings/settings_json.h"

#include <QDir>
#include <QFile>

namespace quorvel::test {

void routeEveryStore(AppSettings &values)
{
    // Replaces just the results route; a store's other data kinds keep theirs.
    for (EStore store : {EStore::appStore, EStore::googlePlay, EStore::ruStore})
        values.sourceRoles[store][DataKind::results] =
            SourceRoute{QStringLiteral("store-module"), QStringLiteral("2026-12-01")};
}

bool writeHomeSettings(const QString &home, const AppSettings &values)
{
    QFile file(QDir(home).filePath(QStringLiteral("settings.json")));
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const QByteArray text = QByteArray::fromStdString(settingsToJson(values).dump(2) + "\n");
    // QFile buffers writes, so a full count alone proves little; a failed flush also gives false.
    return file.write(text) == text.size() && file.flush();
}

} // namespace quorvel::test
