/*
 * Writes through QSaveFile, which replaces the target only on commit, so a failed write leaves an
 * earlier file as it was and surfaces as an AiError carrying Qt's error text.
 */
#include "app/ai/agents/agent_files.h"

#include "app/ai/clients/ai_error.h"

#include <QDir>
#include <QSaveFile>

namespace quorvel {

QString writeAgentFile(const QString &folder, const QString &name, const QByteArray &bytes, const QString &program)
{
    const QString path = QDir(folder).filePath(name);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw AiError(AiErrorKind::failed,
                      aiText("errors.ai.cannotStart",
                             {{QStringLiteral("program"), program}, {QStringLiteral("error"), file.errorString()}}));
    return path;
}

} // namespace quorvel
