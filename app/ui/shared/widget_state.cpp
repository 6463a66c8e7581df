/*
 * Lets an arrow key press open a closed list of choices through the caller's flag, answering
 * ignored whenever that flag stays untouched.
 */
#include "app/ui/shared/widget_state.h"

#include <Qt>

namespace quorvel {

KeyAnswer choiceFieldKey(int key, bool isRelease, bool choicesAllowed, ReactiveValue<bool> &open)
{
    if (key != Qt::Key_Down && key != Qt::Key_Up)
        return KeyAnswer::ignored;
    if (isRelease || !choicesAllowed)
        return KeyAnswer::ignored;
    if (open.value())
        return KeyAnswer::ignored;
    open.set(true);
    return KeyAnswer::handled;
}

} // namespace quorvel
