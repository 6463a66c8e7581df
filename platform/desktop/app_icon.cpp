#include "platform/desktop/app_icon.h"

// Resources of a static library are registered by hand, once.
static void initDesktopResources()
{
    Q_INIT_RESOURCE(desktop);
}

namespace quorvel::desktop {

QIcon appIcon()
{
    static const bool registered = (initDesktopResources(), true);
    Q_UNUSED(registered);
    return QIcon(QStringLiteral(":/quorvel/desktop/quorvel.svg"));
}

} // namespace quorvel::desktop
