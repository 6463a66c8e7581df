#pragma once

#include <qcoro/qcorotask.h>

#include <QString>

#include <functional>

namespace quorvel {

// A yes-or-no question put to the user before something that cannot be undone.
struct ConfirmRequest
{
    QString cancelLabel;
    QString confirmLabel;
    QString content;
    QString instruction;
};

// Puts a question to the user and gives true only when they confirm. The screens
// provide it; the quit flow only knows this port.
using QuitQuestion = std::function<QCoro::Task<bool>(ConfirmRequest)>;

// Where the quit flow asks before ending running tasks. Without one set, a quit with
// running tasks goes ahead without asking (a run with no screens has no one to ask).
void setQuitQuestion(QuitQuestion ask);
const QuitQuestion &quitQuestion();

} // namespace quorvel
