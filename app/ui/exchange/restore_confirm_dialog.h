#pragma once
// The question before a restore: what the copy holds and, when it carries settings, whether
// they come too. It answers; it restores nothing.
#include <qcoro/qcorotask.h>

#include <QString>

#include <optional>

class QWidget;

namespace quorvel {

struct RestoreQuestion
{
    QString date; // of the copy, as the restore writes it
    qint64 apps = 0;
    qint64 ideas = 0;
    qint64 keywords = 0;
    qint64 answers = 0;
    bool hasSettings = false;
};

// None when cancelled; else whether the settings are restored (false for a copy without).
QCoro::Task<std::optional<bool>> askRestoreConfirmation(QWidget *context, RestoreQuestion question);

} // namespace quorvel
