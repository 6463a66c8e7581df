/*
 * Picks one of four prebuilt themes from the mode, the glass flag and the desktop's preference,
 * and blends from the colours on screen to the picked ones. The setters store their input and
 * leave the rest to retarget(), which starts a blend only if the pick differs.
 */
#include "app/ui/root/root_theme.h"

namespace quorvel {

namespace {
int indexOf(bool dark, bool glass)
{
    // Must match the order in which the constructor fills m_themes: dark 0, dark glass 1, light 2,
    // light glass 3.
    return (dark ? 0 : 2) + (glass ? 1 : 0);
}
} // namespace

bool resolvesToDark(EThemeMode mode, bool desktopPrefersDark)
{
    switch (mode) {
    case EThemeMode::dark:
        return true;
    case EThemeMode::light:
        return false;
    case EThemeMode::system:
        return desktopPrefersDark;
    }
    return true;
}

// Members are initialised in the header's order: m_from reads m_themes and m_targetIndex, so it
// has to stay declared after both.
RootTheme::RootTheme(EThemeMode mode, bool glass, bool desktopPrefersDark, QObject *parent)
    : QObject(parent)
    , m_themes{buildAppTheme(true, false), buildAppTheme(true, true), buildAppTheme(false, false),
               buildAppTheme(false, true)}
    , m_mode(mode)
    , m_glass(glass)
    , m_desktopDark(desktopPrefersDark)
    , m_targetIndex(indexOf(resolvesToDark(mode, desktopPrefersDark), glass))
    , m_from(m_themes[m_targetIndex])
    , m_progress(switchDuration, CubicCurve::linear(), 1)
{
    m_progress.jumpTo(1);
    connect(&m_progress, &Animation::valueChanged, this, &RootTheme::currentChanged);
}

const AppTheme &RootTheme::theme(bool dark, bool glass) const
{
    return m_themes[indexOf(dark, glass)];
}

const AppTheme &RootTheme::target() const
{
    return m_themes[m_targetIndex];
}

AppTheme RootTheme::current() const
{
    if (m_progress.value() >= 1)
        return target();
    return AppTheme::interpolated(m_from, target(), m_progress.value());
}

void RootTheme::setMode(EThemeMode mode)
{
    m_mode = mode;
    retarget();
}

void RootTheme::setGlass(bool glass)
{
    m_glass = glass;
    retarget();
}

void RootTheme::setDesktopPrefersDark(bool dark)
{
    m_desktopDark = dark;
    retarget();
}

void RootTheme::retarget()
{
    const bool dark = resolvesToDark(m_mode, m_desktopDark);
    const int next = indexOf(dark, m_glass);
    // Going from system to dark on a dark desktop gives the same index, so nothing moves and no
    // signal is sent.
    if (next == m_targetIndex)
        return;
    // Read before m_targetIndex changes, as target() depends on it. Switching glass alone, say 0
    // to 1, keeps the brightness and sends no darkChanged.
    const bool wasDark = target().dark;
    // From what is drawn now, so a switch during a switch does not jump.
    m_from = current();
    m_targetIndex = next;
    m_progress.jumpTo(0);
    m_progress.animateTo(1);
    emit currentChanged();
    if (wasDark != dark)
        emit darkChanged(dark);
}

} // namespace quorvel
