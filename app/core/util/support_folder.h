#pragma once

#include <QString>

namespace quorvel {

// The folder that holds the database, the lock file and the channel file.
// QUORVEL_HOME overrides the platform's application-data folder.
// The folder is created when it does not exist yet.
QString supportFolderPath();

// The app's folder for temporary files (SQLite's temporary directory too).
QString temporaryFolderPath();

} // namespace quorvel
