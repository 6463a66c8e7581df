/*
 * Applies the reader's look at once and again on each lookChanged, reduced motion before dark or
 * light.
 */
#include "app/ui/core/desktop_look_binding.h"

#include "app/ui/core/animation.h"

namespace quorvel {

void followDesktopLook(desktop::DesktopLookReader *reader, std::function<void(bool dark)> applyDark)
{
    auto apply = [applyDark = std::move(applyDark)](const desktop::DesktopLook &look) {
        setReducedMotion(look.reducedMotion);
        // An empty applyDark is allowed; reduced motion still applies.
        if (applyDark)
            applyDark(look.dark);
    };
    apply(reader->look());
    QObject::connect(reader, &desktop::DesktopLookReader::lookChanged, reader, apply);
}

} // namespace quorvel
