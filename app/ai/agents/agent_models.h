#pragma once

#include "app/ai/clients/ai_request.h"

#include <QString>
#include <QStringList>

namespace quorvel {

// The lines a program prints for the arguments within 20 s, trimmed, blank ones
// dropped; nothing when it cannot start, fails, or takes longer.
QCoro::Task<QStringList> listCliModels(QString program, QStringList arguments);

// claude names its models by alias; the program is not asked.
std::vector<AiModelEntry> claudeModelAliases();
// "id - name" lines of "cursor-agent models".
std::vector<AiModelEntry> cursorAgentModelEntries(const QStringList &lines);
// "provider/model" lines of "opencode models".
std::vector<AiModelEntry> openCodeModelEntries(const QStringList &lines);

QCoro::Task<std::vector<AiModelEntry>> listCursorAgentModels(QString program);
QCoro::Task<std::vector<AiModelEntry>> listOpenCodeModels(QString program);

// "Found: <path>", with the first line of its "--version" when it prints one.
QCoro::Task<QString> checkAgentProgram(QString program);

} // namespace quorvel
