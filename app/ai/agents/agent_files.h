#pragma once

#include <QByteArray>
#include <QString>

namespace quorvel {

// Writes a file the program reads into its private folder and gives its full
// path; AiError failed when the folder does not take it.
QString writeAgentFile(const QString &folder, const QString &name, const QByteArray &bytes, const QString &program);

} // namespace quorvel
