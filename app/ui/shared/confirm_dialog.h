#pragma once

#include "app/core/lifecycle/quit_question.h"

class QWidget;

namespace quorvel {

// The app's own top-level window ("Quorvel") when it is visible, else null.
QWidget *visibleOwnWindow();

// Asks the user in a dialog titled "Quorvel": the instruction, the content below it, a
// confirm button (the default) and a cancel button. True only for the confirm button;
// cancel, Escape and closing the dialog give false. Owned by the app's window only
// while that window is visible.
QCoro::Task<bool> confirmWithDialog(ConfirmRequest request);

} // namespace quorvel
