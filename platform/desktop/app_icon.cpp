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
    QIcon icon;
    for (int size : {16, 22, 32, 48, 64, 128})
        icon.addFile(QStringLiteral(":/quorvel/desktop/quorvel-%1.png").arg(size), QSize(size, size));
    return icon;
}

} // namespace quorvel::desktop
