/*
 * Picks the folders for the app's data and its temporary files through QStandardPaths and returns
 * both paths in QDir::cleanPath form.
 */
#include "app/core/util/support_folder.h"

#include <QDir>
#include <QStandardPaths>

namespace quorvel {

QString supportFolderPath()
{
    QString path = qEnvironmentVariable("QUORVEL_HOME");
    // An empty QUORVEL_HOME counts as unset.
    if (path.isEmpty())
        path = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    QDir().mkpath(path);
    return QDir::cleanPath(path);
}

QString temporaryFolderPath()
{
    return QDir::cleanPath(QStandardPaths::writableLocation(QStandardPaths::TempLocation));
}

} // namespace quorvel
